// What best information and the simulation work on: the layers below and the running simulation.
#pragma once

#include "lexicon/lexicon_context.h"
#include "sim/best_information.h"
#include "sim/sim_ui.h"
#include "sim/simulation_state.h"

namespace zorad {

struct SimContext : LexiconContext {
  SimContext(SimUi& port, std::filesystem::path installationDirectory)
      : LexiconContext(port, std::move(installationDirectory)), ui(port) {}

  SimUi& ui;  // the port of the layers below, with the simulation's dialogs

  SimulationState simulation;
  BestInfoState bestInfo;
};

}  // namespace zorad
