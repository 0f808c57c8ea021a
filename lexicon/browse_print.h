// The prints that place their text themselves: a frame's disease profile (job "Browse") and
// the Bayes/Boolean calculator on top (job "Bayes"), laid out in columns measured from the page
// edges in average character widths.
#pragma once

#include <cstdint>
#include <vector>

#include "inference/calculator.h"

namespace zorad {

struct LexiconContext;

// Prints the profile of the frame whose code index is given, from the tables' current state.
void printProfile(LexiconContext& s, std::int16_t frameCodeIndex);

// Prints the calculator's frame with the rows as the calculator window has them marked.
void printCalculator(LexiconContext& s, std::int16_t frame, const std::vector<CalculatorRow>& rows);

}  // namespace zorad
