// The commands that lead to a disease profile or start from a picked hypothesis: Disease and
// Disease Profile (402, 501), Select Hypothesis (309) with Hypothesis-based Data Entry's fallback
// to it (308), the start of a critique case, and the profile shown for a frame double-clicked in
// another window (its ICD9 codes instead while Alt is held).
#pragma once

#include <cstdint>

namespace zorad {

class MainFrame;

// Registers 308, 309, 402 and 501 with the frame.
void installBrowseCommands(MainFrame& frame);

// The frame of the disease commands: the one selected in the differential, else the one
// selected in the working-hypotheses window; 0 with neither.
std::int16_t selectedDiseaseFrame(MainFrame& frame);

// The disease profile of a frame (a code index), or its ICD9 codes while Alt is held.
void showDiseaseProfile(MainFrame& frame, std::int16_t frameCodeIndex);

// 402 and 501: the profile of the selected frame, else of one chosen with the picker.
void diseaseProfileCommand(MainFrame& frame);

// 309 and the start of a critique case: a hypothesis picked with the picker and its data entry
// (it becomes the selected hypothesis). False when none was picked; the caller refreshes.
bool selectHypothesis(MainFrame& frame);

}  // namespace zorad
