// What the inference engine works on: the layers below, the site prior tables, preferences and
// fonts, and the state of frame evaluation and propagation.
#pragma once

#include "inference/apriori.h"
#include "inference/evaluation_state.h"
#include "inference/fonts_file.h"
#include "inference/preferences.h"
#include "inference/propagation_state.h"
#include "kb/kb_context.h"

namespace zorad {

struct InferenceContext : KbContext {
  using KbContext::KbContext;

  AprioriState apriori;
  Preferences preferences;
  FontTable fonts;
  FrameEvaluationState evaluation;
  PropagationState propagation;
  // The font choice is offered from Windows 3.1 on (every host now).
  bool windows31OrLater = true;
};

}  // namespace zorad
