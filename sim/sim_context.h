// What best information and the simulation work on: the layers below and the running simulation.
#pragma once

#include "lexicon/lexicon_context.h"
#include "sim/best_information.h"
#include "sim/simulation_state.h"

namespace zorad {

struct SimContext : LexiconContext {
  using LexiconContext::LexiconContext;

  SimulationState simulation;
  BestInfoState bestInfo;
};

}  // namespace zorad
