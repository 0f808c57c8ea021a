// What the knowledge-base layer works on: the screen port, messages, the memory registry, the
// installation paths, the loaded tables with the working blocks and texts, the case record they
// describe, and the program's random source. Every higher layer's context extends this one, and
// the session of app/session.h is the last of them.
#pragma once

#include <filesystem>
#include <utility>

#include "kb/case_state.h"
#include "kb/descriptions.h"
#include "kb/install_paths.h"
#include "kb/kb_ui.h"
#include "kb/knowledge_base.h"
#include "kb/messages.h"
#include "kb/random_source.h"
#include "kb/registry.h"
#include "kb/value_limits.h"
#include "kb/work_blocks.h"

namespace zorad {

struct KbContext {
  KbContext(KbUi& port, std::filesystem::path installationDirectory)
      : ui(port), messenger(port), registry(messenger), paths(std::move(installationDirectory)) {}
  KbContext(const KbContext&) = delete;
  KbContext& operator=(const KbContext&) = delete;

  // The screen port; each context above holds the same port as its own layer's interface.
  KbUi& ui;
  Messenger messenger;
  MemoryRegistry registry;  // declared before every holder of its blocks
  InstallPaths paths;

  KnowledgeBase kb;
  WorkBlocks work;
  Descriptions descriptions;
  CaseRecord caseRecord;
  RandomSource random;
  ValueLimitTable valueLimits;  // ZRDFILES/limits.txt, read at start-up
};

}  // namespace zorad
