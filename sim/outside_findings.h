// Findings outside the simulated disease's frames, drawn at their base rates among patients
// without the disease. A generated patient otherwise carries none of them (every finding no
// frame of the disease decides is left at its default, absent or normal), so a frame that never
// asks for a rival's definitive test is never shown one present. The self-test draws them to
// catch such frames; the student's simulation keeps the default patient.
#pragma once

#include <cstdint>
#include <vector>

namespace zorad {

struct SimContext;
struct FrameGeneration;

// The rate at which each yes/no finding is present in the clinic population, by code index
// (-1: no bayesian frame scores it): the median over the bayesian frames' slots that score the
// finding of the slot's false positive ratio, the rate among patients without that frame's
// disease (a negated slot's rate is one minus it). The median keeps one odd frame from setting
// the rate; a detail's rate, like its ratios, holds below a present parent.
std::vector<float> outsideBaseRates(const SimContext& s);

// Draws every yes/no finding the generation left unanswered at its base rate, into the answers
// with what each present finding implies (its parents present). A group of alternatives gets at
// most one present member, chosen by the members' rates; a detail is drawn only below a parent
// that is present or, being scored nowhere, is a bare heading (a present detail makes it
// present). Measured values keep their default, a normal value. Uses the session's random
// source, so the patient stays the same for the same seed.
void drawOutsideFindings(FrameGeneration& g, const std::vector<float>& baseRates);

}  // namespace zorad
