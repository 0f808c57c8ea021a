/*
 * Runs data entry for a hypothesis that the user picks, as a command of its own and as the
 * fallback of hypothesis-based entry. The case is refreshed only when one of them succeeded.
 */
#include "sim/ui/hypothesis_commands.h"

#include "case/commands.h"
#include "lexicon/ui/browse_window.h"
#include "sim/best_information.h"
#include "sim/ui/sim_frame.h"

namespace zorad {

bool selectHypothesis(SimFrame& frame) {
  const std::int16_t code = pickFrame(frame, PickerMode::hypothesis);
  if (code <= 0) return false;
  SimContext& s = frame.session();
  // Set only after a valid pick and before the collection; a code of 0 or less leaves it
  // unchanged.
  s.propagation.userAction = true;
  collectDataFor(s, code, true);
  return true;
}

void installHypothesisCommands(SimFrame& frame) {
  frame.setCommandHandler(cmd::selectHypothesis, [&frame] {
    if (selectHypothesis(frame)) frame.refreshCase();
  });
  // Hypothesis-based data entry without a hypothesis lets the user pick one.
  frame.setCommandHandler(cmd::hypothesisDataEntry, [&frame] {
    if (hypothesisBasedDataEntry(frame.session()) || selectHypothesis(frame)) frame.refreshCase();
  });
}

}  // namespace zorad
