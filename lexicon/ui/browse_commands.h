// The commands that lead to a disease profile: Disease and Disease Profile (402, 501), ICD9
// Code(s) (503), and the profile shown for a frame double-clicked in another window (its ICD9
// codes instead while Alt is held).
#pragma once

#include <cstdint>

namespace zorad {

class LexiconFrame;

// Registers 402, 501 and 503 with the frame.
void installBrowseCommands(LexiconFrame& frame);

// The frame of the disease commands: the one selected in the differential, else the one
// selected in the working-hypotheses window; 0 with neither.
std::int16_t selectedDiseaseFrame(LexiconFrame& frame);

// The disease profile of a frame (a code index), or its ICD9 codes while Alt is held.
void showDiseaseProfile(LexiconFrame& frame, std::int16_t frameCodeIndex);

// 402 and 501: the profile of the selected frame, else of one chosen with the picker.
void diseaseProfileCommand(LexiconFrame& frame);

// Command 503: the ICD9 codes of the frame selected in the differential or the working
// hypotheses, else of one chosen with the disease picker; the disease profile when the
// equivalence table is missing.
void icd9Command(LexiconFrame& frame);

}  // namespace zorad
