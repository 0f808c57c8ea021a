// What best information and the simulation work on: the case layer and the running simulation.
#pragma once

#include "case/case_context.h"
#include "sim/simulation_state.h"

namespace zorad {

struct SimContext : CaseContext {
  using CaseContext::CaseContext;

  SimulationState simulation;
};

}  // namespace zorad
