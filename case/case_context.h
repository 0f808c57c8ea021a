// What the case layer works on: the inference engine's context, the minimal differential's
// snapshots, the differential's state, the case files' update table and simulation log, and the
// simulation's request score counters, which every knowledge-base reset clears.
#pragma once

#include "case/case_ui.h"
#include "case/code_update.h"
#include "case/differential.h"
#include "case/menus.h"
#include "case/minimal_differential.h"
#include "case/simulation_file.h"
#include "case/snapshot.h"
#include "inference/inference_context.h"

namespace zorad {

struct CaseContext : InferenceContext {
  CaseContext(CaseUi& port, std::filesystem::path installationDirectory)
      : InferenceContext(port, std::move(installationDirectory)), ui(port) {}

  CaseUi& ui;  // the port of the layers below, with the case's dialogs

  SnapshotState snapshot;
  DifferentialState differential;
  MinimalDifferentialState minimal;
  CodeUpdateState codeUpdates;   // the code update table and the undefined codes of case files
  SimulationLog simulationLog;   // the running log of a simulation
  // The two data-request score counters and the running score total of a simulation.
  int requestScoreCounters[2] = {0, 0};
  float runningScoreTotal = 0.0f;
  ModeState mode;  // the menu state and the commands it enables
};

}  // namespace zorad
