// One running program: the loaded knowledge base, the case, the simulation and every service
// they use. All state lives here, so a test can hold as many sessions as it likes.
#pragma once

#include <filesystem>

#include "case/case_record.h"
#include "case/differential.h"
#include "case/snapshot.h"
#include "inference/apriori.h"
#include "inference/evaluation_state.h"
#include "inference/preferences.h"
#include "inference/propagation_state.h"
#include "kb/descriptions.h"
#include "kb/install_paths.h"
#include "kb/knowledge_base.h"
#include "kb/messages.h"
#include "kb/registry.h"
#include "kb/work_blocks.h"
#include "lexicon/keyword_dictionary.h"
#include "platform/ui_port.h"
#include "sim/random_source.h"
#include "sim/simulation_state.h"

namespace zorad {

struct Session {
  Session(UiPort& port, std::filesystem::path installationDirectory)
      : ui(port), messenger(port), registry(messenger), paths(std::move(installationDirectory)) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  UiPort& ui;
  Messenger messenger;
  MemoryRegistry registry;  // declared before every holder of its blocks
  InstallPaths paths;

  KnowledgeBase kb;
  WorkBlocks work;
  Descriptions descriptions;
  KeywordDictionary keywords;
  AprioriState apriori;
  Preferences preferences;
  FontTable fonts;
  SnapshotState snapshot;
  RandomSource random;
  CaseRecord caseRecord;
  SimulationState simulation;
  FrameEvaluationState evaluation;
  PropagationState propagation;
  DifferentialState differential;

  bool windows31OrLater = true;
  bool wordRelationsLinked = false;
  bool wordRelationsEnabled = false;
};

}  // namespace zorad
