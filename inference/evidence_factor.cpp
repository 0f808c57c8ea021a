/*
 * Measures what one answer does to one frame and words the result for display. itemEvidenceFactor
 * picks the method by frame kind: a bayesian frame's factor is read from the item's applied state,
 * while a boolean frame's logic is run twice, with and without the answer. The second run briefly
 * changes the finding's status in the shared knowledge base, so nothing else may read or evaluate
 * the case meanwhile. Whatever has no effect worth showing comes back as a default EvidenceFactor,
 * whose kind is none.
 */
#include "inference/evidence_factor.h"

#include <cmath>
#include <cstdio>

#include "inference/frame_evaluation.h"
#include "inference/frame_logic.h"
#include "inference/inference_context.h"

namespace zorad {

namespace {

std::string number(double x) {
  char text[32];
  // Decimals are chosen before rounding, so 9.96 prints as "10.0" while 10 prints as "10".
  std::snprintf(text, sizeof text, "%.*f", x >= 10 ? 0 : x >= 1 ? 1 : x >= 0.1 ? 2 : 3, x);
  return text;
}

std::string percentText(double change) {
  char text[16];
  std::snprintf(text, sizeof text, "%+d%%", static_cast<int>(std::lround(change * 100.0)));
  return text;
}

EvidenceFactor oddsFactor(InferenceContext& s, std::int16_t frame, std::int32_t slot) {
  EvidenceFactor e;
  const KnowledgeBase& kb = s.kb;
  const double factor = appliedLikelihoodRatio(kb, slot, kb.frameFirstSlot(frame), kb.frameItemCount(frame));
  // Written as !(factor > 0) so that NaN is turned away along with zero. The test around 1 also
  // drops items with nothing applied and group members not in force, for which the ratio is
  // exactly 1.
  if (!(factor > 0) || !std::isfinite(factor) || std::abs(factor - 1.0) < 1e-3) return e;
  e.kind = EvidenceFactor::Kind::odds;
  e.value = factor;
  e.text = oddsFactorText(factor, s.preferences.invertedRatios);
  e.meaning = factor > 1 ? "This answer multiplies the odds of the disease by " + number(factor) + "."
                         : "This answer divides the odds of the disease by " + number(1.0 / factor) + " (a factor of " +
                               number(factor) + ").";
  return e;
}

// The closeness the logic gives as the case stands, or with the finding's answer taken away.
bool runLogic(InferenceContext& s, std::int16_t frame, float& t, float& f) {
  const KnowledgeBase& kb = s.kb;
  int err = logicerror::none;
  t = f = 0;
  runFrameLogic(s, kb.frameFirstSlot(frame), kb.frameItemCount(frame), kb.framePcodeOffset(frame), t, f, kLogicNormal,
                nullptr, &err);
  return err == logicerror::none;
}

EvidenceFactor closenessChange(InferenceContext& s, std::int16_t frame, std::int32_t slot) {
  EvidenceFactor e;
  KnowledgeBase& kb = s.kb;
  const std::int16_t code = kb.itemCodeIndex(slot);
  if (code < 0 || code >= kb.codeCount || kb.isFrameCode(code) || !isAnswered(kb, code)) return e;
  float withTrue, withFalse, withoutTrue, withoutFalse;
  if (!runLogic(s, frame, withTrue, withFalse)) return e;
  const std::uint8_t status = kb.codeStatus(code);
  // Only the status is changed; the stored value is left alone. It is put back before ran is
  // tested, so a failed run cannot leave the finding unanswered.
  kb.setCodeStatus(code, status::notSet);
  const bool ran = runLogic(s, frame, withoutTrue, withoutFalse);
  kb.setCodeStatus(code, status);
  if (!ran) return e;
  const double toTrue = withTrue - withoutTrue, toFalse = withFalse - withoutFalse;
  // Closeness to true has priority: changes of +0.01 to true and -0.40 to false show "+1%". Only
  // when true moves by less than 0.005 is false shown, as "F+30%" for +0.30. From 0.005 up
  // percentText rounds to at least 1%, so a shown change does not read as zero.
  const bool falseOnly = std::abs(toTrue) < 0.005 && std::abs(toFalse) >= 0.005;
  if (!falseOnly && std::abs(toTrue) < 0.005) return e;
  e.kind = EvidenceFactor::Kind::closeness;
  e.towardFalse = falseOnly;
  e.value = falseOnly ? toFalse : toTrue;
  e.text = (falseOnly ? "F" : "") + percentText(e.value);
  const double from = falseOnly ? withoutFalse : withoutTrue, to = falseOnly ? withFalse : withTrue;
  e.meaning = std::string("This answer moves the closeness to ") + (falseOnly ? "false" : "true") + " from " +
              std::to_string(std::lround(from * 100.0)) + "% to " + std::to_string(std::lround(to * 100.0)) + "%.";
  return e;
}

}  // namespace

std::string oddsFactorText(double factor, bool inverted) {
  if (inverted && factor < 1 && factor > 0) return "\xF7" + number(1.0 / factor);
  return "\xD7" + number(factor);
}

EvidenceFactor itemEvidenceFactor(InferenceContext& s, std::int16_t frame, std::int32_t slot) {
  if (frame < 0 || frame >= s.kb.frameCount) return {};
  switch (s.kb.frameKind(frame)) {
    case framekind::bayesian: return oddsFactor(s, frame, slot);
    case framekind::boolean: return closenessChange(s, frame, slot);
    default: return {};
  }
}

EvidenceFactor findingEvidenceFactor(InferenceContext& s, std::int16_t frame, std::int16_t findingCodeIndex) {
  if (frame < 0 || frame >= s.kb.frameCount || findingCodeIndex < 0) return {};
  const std::int32_t first = s.kb.frameFirstSlot(frame);
  // The search ends at the first match, even if that item turns out to have nothing to show.
  for (int k = 0; k < s.kb.frameItemCount(frame); ++k)
    if (s.kb.itemCodeIndex(first + k) == findingCodeIndex) return itemEvidenceFactor(s, frame, first + k);
  return {};
}

}  // namespace zorad
