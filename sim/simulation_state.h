// The running simulation's state.
#pragma once

namespace zorad {

struct SimulationState {};

}  // namespace zorad
