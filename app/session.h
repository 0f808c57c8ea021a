// One running program: the loaded knowledge base, the case, the simulation and every service
// they use, each layer's state in the context it extends. All state lives here, so a test can
// hold as many sessions as it likes.
#pragma once

#include "sim/sim_context.h"

namespace zorad {

struct Session : SimContext {
  using SimContext::SimContext;
};

}  // namespace zorad
