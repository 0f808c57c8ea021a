// The commands that start from a picked hypothesis: Select Hypothesis (309), Hypothesis-based
// Data Entry with its fallback to it (308), and the start of a critique case.
#pragma once

namespace zorad {

class SimFrame;

// Registers 308 and 309 with the frame.
void installHypothesisCommands(SimFrame& frame);

// 309 and the start of a critique case: a hypothesis picked with the picker and its data entry
// (it becomes the selected hypothesis). False when none was picked; the caller refreshes.
bool selectHypothesis(SimFrame& frame);

}  // namespace zorad
