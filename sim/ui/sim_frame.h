// The frame as the simulation's windows see it: the frame of every layer below with the
// session's simulation state.
#pragma once

#include "lexicon/ui/lexicon_frame.h"
#include "sim/sim_context.h"

namespace zorad {

class SimFrame : public LexiconFrame {
public:
  using LexiconFrame::LexiconFrame;

  SimContext& session() override = 0;
};

}  // namespace zorad
