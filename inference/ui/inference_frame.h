// The frame as the inference layer's windows (the preferences, the apriori tables) see it: the
// window frame and the session's inference state.
#pragma once

#include "inference/inference_context.h"
#include "platform/ui/window_frame.h"

namespace zorad {

class InferenceFrame : public WindowFrame {
public:
  using WindowFrame::WindowFrame;

  virtual InferenceContext& session() = 0;
};

}  // namespace zorad
