// The logic of the Bayes/Boolean calculator: one frame apart from the patient, its items marked
// present or absent (nested frames given a closeness) to show the posterior of a bayesian frame
// or the closeness to true and false of a boolean frame.
#pragma once

#include <cstdint>
#include <vector>

namespace zorad {

struct InferenceContext;
struct KnowledgeBase;

struct CalculatorRow {
  std::int32_t slot = 0;
  // 0 not set; 2k + 1 line k marked present; 2k + 2 line k marked absent (k = 0 for ordinary
  // items, the 1-based bin for binned items).
  std::int16_t choice = 0;
  // A nested frame's hypothetical closeness: positive to true, negative minus the closeness to
  // false, 0 not set.
  float value = 0;
  bool orFlag = false;  // an alternative of the same group follows
};

// One row per slot of the frame, in slot order, with the group or-flags set.
std::vector<CalculatorRow> calculatorRows(const KnowledgeBase& kb, std::int16_t frame);

// The posterior of a bayesian frame from the prior and the rows.
float bayesResult(const KnowledgeBase& kb, float prior, const std::vector<CalculatorRow>& rows);

struct BooleanResult {
  bool ok = false;  // false: the frame's logic is damaged
  float closenessTrue = 0;
  float closenessFalse = 0;
};
// The closeness a boolean frame's logic gives for the rows (hypothetical mode).
BooleanResult booleanResult(InferenceContext& s, std::int16_t frame, const std::vector<CalculatorRow>& rows);

}  // namespace zorad
