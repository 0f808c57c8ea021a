/*
 * Works out one frame from answers marked on rows. calculatorRows makes a row per slot, the caller
 * fills in choice and value, and the rows go to bayesResult or booleanResult according to the
 * frame's kind. The first folds them into the prior one after another; the second lays them out as
 * an array for the frame's logic. For bayesResult the rows must stay complete and in slot order,
 * because it finds a row by its distance from the first.
 */
#include "inference/calculator.h"

#include <cmath>
#include <cstdlib>

#include "inference/frame_evaluation.h"
#include "inference/frame_logic.h"
#include "inference/inference_context.h"

namespace zorad {

std::vector<CalculatorRow> calculatorRows(const KnowledgeBase& kb, std::int16_t frame) {
  std::vector<CalculatorRow> rows;
  const std::int32_t first = kb.frameFirstSlot(frame);
  const int count = kb.frameItemCount(frame);
  for (int k = 0; k < count; ++k) {
    CalculatorRow r;
    r.slot = first + k;
    rows.push_back(r);
  }
  if (kb.frameKind(frame) != framekind::bayesian) return rows;
  for (int k = 0; k < count; ++k) {
    const std::int32_t slot = first + k;
    if (itemKind(kb, slot) != ItemKind::yesNo) continue;  // binned and threshold items excepted
    // A positive size n flags the head and the n - 2 rows after it (each is followed by an
    // alternative); a negative size flags as many rows as its absolute value.
    const int size = static_cast<std::int8_t>(kb.itemGroupSize(slot));
    // The size byte is read as signed: 3 flags rows k and k + 1, 254 reads as -2 and also flags
    // two, and 0 flags none.
    const int flagged = size > 0 ? size - 1 : -size;
    for (int m = 0; m < flagged && k + m < count; ++m) rows[k + m].orFlag = true;
  }
  return rows;
}

float bayesResult(const KnowledgeBase& kb, float prior, const std::vector<CalculatorRow>& rows) {
  // Each step is worked in extended precision and kept as a float, as frame evaluation does.
  float p = prior;
  auto update = [&p](double a, double b) {
    // With p = 0.01, a = 0.9 and b = 0.1 this gives 0.009 / (0.009 + 0.099), about 0.083, which
    // the next update starts from.
    p = static_cast<float>(p * a / (p * a + (1.0 - p) * b));
  };
  for (const CalculatorRow& r : rows) {
    const float tpr = kb.itemTPR(r.slot), fpr = kb.itemFPR(r.slot);
    const std::uint8_t* code = kb.codeBytes(kb.itemCodeIndex(r.slot));
    const bool nested = code[0] == kFrameCodeByte;
    if (nested && r.value != 0.0f) {
      // A logic frame at 0.75 gives the exponent sqrt(0.5), about 0.71. At 0.5 or below the
      // exponent is 0, both likelihoods become 1 and p stays put.
      const double h = partialExponent(kb, kb.findFrame(code), std::fabs(r.value));
      if (r.value > 0.0f)
        update(std::pow(tpr, h), std::pow(fpr, h));
      else
        update(std::pow(1.0f - tpr, h), std::pow(1.0f - fpr, h));
    }
    if (r.choice <= 0) continue;
    // An absence marked below an absence marked above it in the frame is counted there.
    if (r.choice % 2 == 0 && absenceImpliedAbove(kb, r.slot, rows.front().slot, static_cast<int>(rows.size()),
                                                 [&rows](std::int32_t above) {
                                                   const CalculatorRow& a = rows[static_cast<std::size_t>(above - rows.front().slot)];
                                                   return a.choice > 0 && a.choice % 2 == 0;
                                                 }))
      continue;
    float t = tpr, f = fpr;
    if (itemKind(kb, r.slot) == ItemKind::binned) {
      const int line = (r.choice - 1) / 2;  // the 1-based bin
      const std::int32_t bin = kb.itemDetailIndex(r.slot) + line - 1;
      if (line < 1 || line > kb.itemGroupSize(r.slot) || bin < 0 || bin >= kb.binCount()) continue;
      t = kb.binTPR(bin);
      f = kb.binFPR(bin);
    }
    if (r.choice % 2 == 1)
      update(t, f);
    else
      update(1.0f - t, 1.0f - f);
  }
  return p;
}

BooleanResult booleanResult(InferenceContext& s, std::int16_t frame, const std::vector<CalculatorRow>& rows) {
  const KnowledgeBase& kb = s.kb;
  BooleanResult out;
  const std::int32_t first = kb.frameFirstSlot(frame);
  const int count = kb.frameItemCount(frame);
  // Indexed by position in the frame, not by slot. An unmarked item, or a nested frame with value
  // 0, keeps retract.
  std::vector<float> values(static_cast<std::size_t>(count), codevalue::retract);
  for (const CalculatorRow& r : rows) {
    const int k = r.slot - first;
    if (k < 0 || k >= count) continue;
    const bool nested = kb.codeBytes(kb.itemCodeIndex(r.slot))[0] == kFrameCodeByte;
    if (nested) {
      if (r.value != 0.0f) values[k] = r.value;
    } else if (r.choice == 1) {
      values[k] = codevalue::yes;
    } else if (r.choice == 2) {
      values[k] = codevalue::no;
    }
  }
  float t = 0, f = 0;
  int err = logicerror::none;
  runFrameLogic(s, first, count, kb.framePcodeOffset(frame), t, f, kLogicHypothetical,
                values.data(), &err);
  out.ok = err == logicerror::none;
  if (out.ok) {
    out.closenessTrue = t;
    out.closenessFalse = f;
  }
  return out;
}

}  // namespace zorad
