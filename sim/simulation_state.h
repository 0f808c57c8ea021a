// The running simulation's state.
#pragma once

namespace zorad {

struct SimulationState {
  // The two data-request score counters and the running score total, cleared by every reset.
  int requestScoreCounters[2] = {0, 0};
  float runningScoreTotal = 0.0f;
};

}  // namespace zorad
