#include "inference/frame_evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kb/case_state.h"
#include "inference/frame_logic.h"
#include "kb/descriptions.h"
#include "inference/inference_context.h"

namespace zorad {

// These tails begin with a closing quote because overturnUserSetting puts an opening quote and the
// frame's description in front.
const char* const kUserYesOverturned =
    "\" was previously set to \"yes\" by the user.  This change alters that assumption.";
const char* const kUserNoOverturned =
    "\" was previously set to \"no\" by the user.  This change alters that assumption.";
const char* const kUserValueOverturned =
    "\" was previously set by the user.  This change may alter the entered value.";

namespace {

constexpr float kCertain = 0.9999f;  // closeness treated as certain in partial evidence
constexpr double kCriteriaFloor = 0.5;  // a logic frame's partial closeness counts above it
// Closeness has to be above this to overturn or confirm the user's answer; at or below it the
// answer stands.
constexpr float kUserOverride = 0.99f;
// Above this, evaluateFrameForItem clears the weaker opposite closeness of a boolean frame.
constexpr float kCleanUp = 0.999f;
// What-if result for a logic or value frame whose closeness to true fell with no gain to false; it
// differs from 0, which stands for no change.
constexpr float kSmallestDecrease = 1.0e-8f;

bool masked(const InferenceContext& s, std::int16_t frame) {
  return s.evaluation.skipMask != nullptr && s.evaluation.skipMask[frame] != 0;
}

bool isFrameCode(const KnowledgeBase& kb, std::int16_t codeIndex) {
  return kb.codeBytes(codeIndex)[0] == kFrameCodeByte;
}

// The nested frame in a slot, or -1.
std::int16_t nestedFrameOf(const KnowledgeBase& kb, std::int32_t slot) {
  const std::int16_t ci = kb.itemCodeIndex(slot);
  if (!isFrameCode(kb, ci)) return -1;
  return kb.findFrame(kb.codeBytes(ci));
}

// Tells the user that the evidence overturned the frame's asserted answer and drops the
// assertion from the case's finding list.
void overturnUserSetting(InferenceContext& s, std::int16_t frame, const char* tail) {
  const std::int16_t ci = s.kb.frameCodeIndex(frame);
  char name[256];
  getDescription(s, name, ci, 255);
  std::string text = "\"";
  text += name;
  text += tail;
  s.messenger.showInfo(text);
  s.kb.setFrameUserSetting(frame, 0);
  markRemoved(s, ci);
}

// The posterior formulas; likelihoods a (disease) and b (no disease). The values are floats;
// each formula is worked in extended precision and rounded once when it is stored, so that a
// removal gives back the very float the application started from.
float applyFull(double p, double a, double b) { return static_cast<float>(a * p / (a * p + (1.0 - p) * b)); }
// Exact inverse of applyFull: 0.5 with a 0.8 and b 0.2 becomes 0.8, and from there 0.2 / (0.2 +
// 0.2 * 0.8 / 0.8) gives 0.5 again. It divides by p, so p must not be 0.
float removeFull(double p, double a, double b) { return static_cast<float>(b / (b + (1.0 - p) * a / p)); }
// Likelihood a raised to the closeness exponents e (to true) and f (to false).
double weighted(double a, double e, double f) { return std::pow(a, e) * std::pow(1.0 - a, f); }

// Applied state of a yes/no or threshold slot as the evidence state it stands for: 1 presence,
// 2 absence, 0 nothing applied.
int appliedEvidenceState(std::uint8_t itemState) {
  switch (itemKindOfState(itemState)) {
    case ItemKind::threshold:
      return itemState == itemstate::conditionTrueApplied ? 1
             : itemState == itemstate::conditionFalseApplied ? 2 : 0;
    case ItemKind::binned:
      return itemState >= itemstate::firstBinApplied ? 1 : 0;
    case ItemKind::yesNo:
      if (itemState == itemstate::presenceApplied) return 1;
      // 12, and the not-applicable answer (15), were applied with the absent likelihoods.
      if (itemState > itemstate::presenceApplied && itemState <= 29) return 2;
      return 0;
  }
  return 0;
}

// The group a slot belongs to: its head, or -1 outside a group (binned items never group).
std::int32_t groupHeadOf(const KnowledgeBase& kb, std::int32_t slot, std::int32_t firstSlot, int itemCount) {
  if (itemKind(kb, slot) == ItemKind::binned) return -1;
  std::int32_t head = -1;
  // A nonzero size marks the head. Another member holds its distance back to the head in its link,
  // so link 2 in slot 107 leads to head 105. The head's own link means something else, the offset
  // of the member in force, which is why the size is tested first.
  if (kb.itemGroupSize(slot) != 0)
    head = slot;
  else if (kb.itemGroupLink(slot) != 0)
    head = slot - kb.itemGroupLink(slot);
  // A link that leads out of the frame's slots counts as no group, and the item is then updated on
  // its own.
  if (head < firstSlot || head >= firstSlot + itemCount) return -1;
  if (kb.itemGroupSize(head) == 0 || itemKind(kb, head) == ItemKind::binned) return -1;
  return head;
}

// A posterior a few float steps from the prior: the residue of applying and removing evidence.
constexpr int kRoundingSteps = 16;
bool withinRounding(float p, float prior) {
  // The step is the gap to the next float above the prior, so the tolerance scales with it: for a
  // prior of 0.5 it is about 6e-8, and sixteen steps are about 1e-6.
  const float step = std::nextafter(prior, 1.0f) - prior;
  return std::fabs(p - prior) <= kRoundingSteps * step;
}

int groupSizeOf(const KnowledgeBase& kb, std::int32_t head) {
  // The size byte is read as signed: 253 is -3 and stands for three members.
  return std::abs(static_cast<int>(static_cast<std::int8_t>(kb.itemGroupSize(head))));
}

}  // namespace

// The kind is read from the state byte alone, so code that writes states has to keep to these
// ranges. Applied yes/no answers are stored as 10 plus the evidence state, threshold results as 12
// plus it (13 met, 14 not met), and bins as 23 plus the 1-based bin, from 24 up.
ItemKind itemKindOfState(std::uint8_t state) {
  if (state == 3 || state == 13 || state == 14) return ItemKind::threshold;
  if (state == 4 || state >= 24) return ItemKind::binned;
  return ItemKind::yesNo;
}

ItemKind itemKind(const KnowledgeBase& kb, std::int32_t slot) { return itemKindOfState(kb.itemState(slot)); }

namespace {

// The item scores a finding answered yes or no (not a frame, a value or a bin).
bool yesNoFindingItem(const KnowledgeBase& kb, std::int32_t slot) {
  const std::int16_t c = kb.itemCodeIndex(slot);
  return !isFrameCode(kb, c) && kb.valueKind(c) != 1 && itemKind(kb, slot) == ItemKind::yesNo;
}

}  // namespace

bool scoredAbove(const KnowledgeBase& kb, std::int32_t above, std::int32_t slot) {
  if (above == slot || !yesNoFindingItem(kb, above) || !yesNoFindingItem(kb, slot)) return false;
  const std::uint8_t* a = kb.codeBytes(kb.itemCodeIndex(above));
  const std::uint8_t* b = kb.codeBytes(kb.itemCodeIndex(slot));
  const int la = codeLevels(a);
  return la < codeLevels(b) && std::memcmp(a, b, static_cast<std::size_t>(la)) == 0;
}

bool absenceImpliedAbove(const KnowledgeBase& kb, std::int32_t slot, std::int32_t firstSlot, int itemCount,
                         const std::function<bool(std::int32_t)>& absent) {
  if (!yesNoFindingItem(kb, slot)) return false;
  for (int k = 0; k < itemCount; ++k)
    if (scoredAbove(kb, firstSlot + k, slot) && absent(firstSlot + k)) return true;
  return false;
}

bool absenceImpliedInCase(const KnowledgeBase& kb, std::int32_t slot, std::int32_t firstSlot, int itemCount) {
  return absenceImpliedAbove(kb, slot, firstSlot, itemCount, [&kb](std::int32_t above) {
    return status::reduced(kb.codeStatus(kb.itemCodeIndex(above))) == status::no;
  });
}

namespace {

// The ratios an evidence record applies: partial evidence that is certain counts as full, and
// absence (full evidence not present) applies the complements.
struct EvidenceTerms {
  bool partial;
  float a, b;
};

EvidenceTerms evidenceTerms(const Evidence& e) {
  bool partial = e.partial;
  int state = e.state;
  if (partial) {
    if (e.closeness.toTrue >= kCertain && e.closeness.toFalse == 0.0f) {
      state = 1;
      partial = false;
    } else if (e.closeness.toTrue == 0.0f && e.closeness.toFalse >= kCertain) {
      state = 2;
      partial = false;
    }
  }
  if (state == 1 || partial) return {partial, e.tpr, e.fpr};
  return {partial, 1.0f - e.tpr, 1.0f - e.fpr};
}

}  // namespace

double partialExponent(const KnowledgeBase& kb, std::int16_t nestedFrame, float closeness) {
  const double c = std::clamp(static_cast<double>(closeness), 0.0, 1.0);
  if (nestedFrame < 0 || kb.frameKind(nestedFrame) == framekind::bayesian) return std::sqrt(c);
  if (c <= kCriteriaFloor) return 0.0;
  return std::sqrt((c - kCriteriaFloor) / (1.0 - kCriteriaFloor));
}

void applyEvidence(InferenceContext& s, const Evidence& e, float& posterior) {
  const auto [partial, a, b] = evidenceTerms(e);
  float& p = posterior;
  if (!partial) {
    p = applyFull(p, a, b);
    return;
  }
  const std::int16_t nested = e.slot >= 0 ? nestedFrameOf(s.kb, e.slot) : -1;
  const double ex = partialExponent(s.kb, nested, e.closeness.toTrue);
  const double fx = partialExponent(s.kb, nested, e.closeness.toFalse);
  const double num = p * weighted(a, ex, fx);
  p = static_cast<float>(num / (num + (1.0 - p) * weighted(b, ex, fx)));
}

void removeEvidence(InferenceContext& s, const Evidence& e, float& posterior) {
  if (e.slot >= 0 && !e.whatIf && s.kb.itemOnceFlag(e.slot) != 0) {
    s.kb.setItemOnceFlag(e.slot, 0);
    return;
  }
  const auto [partial, a, b] = evidenceTerms(e);
  float& p = posterior;
  if (p == 0.0f) return;
  if (!partial) {
    p = removeFull(p, a, b);
    return;
  }
  const std::int16_t nested = e.slot >= 0 ? nestedFrameOf(s.kb, e.slot) : -1;
  const double ex = partialExponent(s.kb, nested, e.closeness.toTrue);
  const double fx = partialExponent(s.kb, nested, e.closeness.toFalse);
  const double g = weighted(b, ex, fx);
  const double h = weighted(a, ex, fx);
  p = static_cast<float>(g / ((1.0 - p) * h / p + g));
}

// Items belong together when the first two bytes of their codes agree with the first item's. A
// leading 1 or a nested frame as first item rules it out, a single ordinary item passes, and an
// empty frame does not.
bool itemsUnderOneQuestion(const KnowledgeBase& kb, std::int32_t firstSlot, int itemCount) {
  if (itemCount < 1) return false;
  const std::uint8_t* first = kb.codeBytes(kb.itemCodeIndex(firstSlot));
  if (first[0] == 1 || first[0] == kFrameCodeByte) return false;
  for (int k = 1; k < itemCount; ++k) {
    const std::uint8_t* c = kb.codeBytes(kb.itemCodeIndex(firstSlot + k));
    if (c[0] != first[0] || c[1] != first[1]) return false;
  }
  return true;
}

double appliedLikelihoodRatio(const KnowledgeBase& kb, std::int32_t slot, std::int32_t firstSlot, int itemCount) {
  const std::uint8_t st = kb.itemState(slot);
  const std::int32_t head = groupHeadOf(kb, slot, firstSlot, itemCount);
  if (head >= 0 && head + kb.itemGroupLink(head) != slot) return 1.0;
  double tpr = kb.itemTPR(slot), fpr = kb.itemFPR(slot);
  if (itemKindOfState(st) == ItemKind::binned) {
    if (st < itemstate::firstBinApplied) return 1.0;
    const std::int32_t b = kb.itemDetailIndex(slot) + st - itemstate::firstBinApplied;
    if (b < 0 || b >= kb.binCount()) return 1.0;
    tpr = kb.binTPR(b);
    fpr = kb.binFPR(b);
    return fpr > 0 ? tpr / fpr : 1.0;
  }
  const int applied = appliedEvidenceState(st);
  if (applied == 0) return 1.0;
  const std::int16_t nested = nestedFrameOf(kb, slot);
  if (nested >= 0 && itemKindOfState(st) == ItemKind::yesNo) {
    // Partial evidence: likelihoods raised to the nested frame's closeness, as applied.
    Evidence e;
    e.partial = true;
    e.tpr = static_cast<float>(tpr);
    e.fpr = static_cast<float>(fpr);
    e.closeness = {kb.closenessToTrue(nested), kb.closenessToFalse(nested)};
    const EvidenceTerms t = evidenceTerms(e);
    if (!t.partial) return t.b > 0 ? t.a / t.b : 1.0;
    const double ex = partialExponent(kb, nested, e.closeness.toTrue);
    const double fx = partialExponent(kb, nested, e.closeness.toFalse);
    const double den = weighted(t.b, ex, fx);
    return den > 0 ? weighted(t.a, ex, fx) / den : 1.0;
  }
  if (applied == 1) return fpr > 0 ? tpr / fpr : 1.0;
  return fpr < 1 ? (1 - tpr) / (1 - fpr) : 1.0;
}

// Gives 1 when the condition holds, 2 when it does not and 0 when it cannot be tested.
int testCondition(const KnowledgeBase& kb, std::int32_t slot) {
  const float x = kb.codeValue(kb.itemCodeIndex(slot));
  // Negative values are coded answers, not measurements: normal counts as condition not met, the
  // others as unknown.
  if (x < 0.0f) return x == codevalue::normal ? 2 : 0;
  const std::int32_t c = kb.itemDetailIndex(slot);
  if (c < 0 || c >= kb.conditionCount()) return 0;
  const std::uint8_t op = kb.condOperator(c);
  std::uint8_t op2 = kb.condOperator2(c);
  // A repeated operator adds no second bound. Left in place, it would match neither partner below
  // and make the whole condition unknown.
  if (op2 == op) op2 = 0;
  const float c1 = kb.condValue(c), c2 = kb.condValue2(c);
  bool holds;
  // Each first operator admits the second operators that close a range on the other side.
  auto second = [&](std::uint8_t a, bool ifA, std::uint8_t b, bool ifB, bool& out) {
    if (op2 == 0) return true;
    if (op2 == a) {
      out = out && ifA;
      return true;
    }
    if (op2 == b) {
      out = out && ifB;
      return true;
    }
    return false;
  };
  switch (op) {
    case pcodeop::equal:
      holds = x == c1;
      // Equality and inequality take no second bound, so one that differs from the first operator
      // makes the result unknown.
      if (op2 != 0) return 0;
      break;
    case pcodeop::notEqual:
      holds = x != c1;
      if (op2 != 0) return 0;
      break;
    // At least 10 with below 20 gives 1 for 15 and 2 for 20. A second operator that bounds the
    // same side, such as above, gives 0.
    case pcodeop::atLeast:
      holds = x >= c1;
      if (!second(pcodeop::atMost, x <= c2, pcodeop::below, x < c2, holds)) return 0;
      break;
    case pcodeop::atMost:
      holds = x <= c1;
      if (!second(pcodeop::atLeast, x >= c2, pcodeop::above, x > c2, holds)) return 0;
      break;
    case pcodeop::below:
      holds = x < c1;
      if (!second(pcodeop::atLeast, x >= c2, pcodeop::above, x > c2, holds)) return 0;
      break;
    case pcodeop::above:
      holds = x > c1;
      if (!second(pcodeop::atMost, x <= c2, pcodeop::below, x < c2, holds)) return 0;
      break;
    default:
      return 0;
  }
  return holds ? 1 : 2;
}

namespace {

// The bins of a slot, or 0 when it has none that the knowledge base holds.
int binsOf(const KnowledgeBase& kb, std::int32_t slot) {
  const std::int32_t first = kb.itemDetailIndex(slot);
  const int bins = kb.itemGroupSize(slot);
  return first < 0 || bins < 1 || first + bins > kb.binCount() ? 0 : bins;
}

BinChoice takeBin(KnowledgeBase& kb, std::int32_t slot, int bin) {
  const std::int32_t first = kb.itemDetailIndex(slot);
  kb.setItemTPR(slot, kb.binTPR(first + bin - 1));
  kb.setItemFPR(slot, kb.binFPR(first + bin - 1));
  return {1, bin};
}

}  // namespace

BinChoice selectBinOfValue(KnowledgeBase& kb, std::int32_t slot) {
  const int bins = binsOf(kb, slot);
  const float x = kb.codeValue(kb.itemCodeIndex(slot));
  if (bins == 0 || x < 0.0f) return {};
  const std::int32_t first = kb.itemDetailIndex(slot);
  int bin = bins;
  for (int i = 1; i < bins; ++i)
    if (x < kb.binLowerBound(first + i)) {
      bin = i;
      break;
    }
  return takeBin(kb, slot, bin);
}

BinChoice selectStrongestBin(KnowledgeBase& kb, std::int32_t slot) {
  const int bins = binsOf(kb, slot);
  if (bins == 0) return {};
  const std::int32_t first = kb.itemDetailIndex(slot);
  int bin = 1;
  float best = -1.0f;
  for (int i = 0; i < bins; ++i) {
    const float ratio = kb.binTPR(first + i) / kb.binFPR(first + i);
    if (ratio > best) {
      best = ratio;
      bin = i + 1;
    }
  }
  return takeBin(kb, slot, bin);
}

EvidenceStrength evidenceStrength(KnowledgeBase& kb, std::int32_t slot) {
  EvidenceStrength out;
  if (itemKind(kb, slot) == ItemKind::binned) {
    if (kb.itemState(slot) == itemstate::binned) selectStrongestBin(kb, slot);
    const float t = kb.itemTPR(slot), f = kb.itemFPR(slot);
    out.presence = std::max(t / f, f / t);
    out.absence = 0.0f;
  } else {
    const float t = kb.itemTPR(slot), f = kb.itemFPR(slot);
    if (t >= f) {
      out.presence = t / f;
      out.absence = (1.0f - f) / (1.0f - t);
    } else {
      out.presence = f / t;
      out.absence = (1.0f - t) / (1.0f - f);
    }
  }
  const std::int16_t nested = nestedFrameOf(kb, slot);
  if (nested >= 0) {
    const float c = kb.closenessToTrue(nested), d = kb.closenessToFalse(nested);
    if (c != 1.0f) out.presence = std::pow(out.presence, c);
    if (d != 1.0f) out.absence = std::pow(out.absence, d);
  }
  return out;
}

namespace {

[[gnu::always_inline]] inline Closeness closenessOf(const KnowledgeBase& kb, std::int16_t frame) {
  return {kb.closenessToTrue(frame), kb.closenessToFalse(frame)};
}

// What the frame's callers hold of it: its closeness when it was last passed on.
[[gnu::always_inline]] inline Closeness heldClosenessOf(const KnowledgeBase& kb, std::int16_t frame) {
  return {kb.previousClosenessToTrue(frame), kb.previousClosenessToFalse(frame)};
}

// Evidence of one slot, before its state and closeness are known.
[[gnu::always_inline]] inline Evidence slotEvidence(const KnowledgeBase& kb, std::int32_t slot, const WhatIf& whatIf) {
  Evidence e;
  e.slot = slot;
  e.whatIf = whatIf.has_value();
  e.tpr = kb.itemTPR(slot);
  e.fpr = kb.itemFPR(slot);
  return e;
}

// Applies the strongest member of the group headed by headSlot and records it in the head's
// itemGroupLink (0 when no member qualifies). changedOffset is the changed member's distance
// from the head (-1 for none); in what-if its nested-frame closeness is the supposed one.
void reselectGroup(InferenceContext& s, std::int32_t headSlot, std::int16_t frame, float& posterior,
                   const WhatIf& whatIf, int changedOffset) {
  KnowledgeBase& kb = s.kb;
  const int size = groupSizeOf(kb, headSlot);
  const std::int32_t frameEnd = kb.frameFirstSlot(frame) + kb.frameItemCount(frame);
  int best = -1;
  float bestStrength = -1.0f;
  Evidence chosen;
  for (int k = 0; k < size && headSlot + k < frameEnd; ++k) {
    const std::int32_t m = headSlot + k;
    const std::uint8_t st = kb.itemState(m);
    if (st < 11 || st > 29) continue;
    const std::int16_t nested = nestedFrameOf(kb, m);
    Evidence e = slotEvidence(kb, m, whatIf);
    bool countsPresence, countsAbsence;
    if (nested < 0 || st == 13 || st == 14 || st > 23) {
      const bool present = st == 11 || st == 13 || st >= 24;
      e.state = present ? 1 : 2;
      e.closeness = present ? Closeness::yes() : Closeness::no();
      countsPresence = present;
      countsAbsence = !present;
    } else {
      e.partial = true;
      e.state = 1;
      if (k == changedOffset)
        e.closeness = whatIf ? *whatIf : closenessOf(kb, nested);
      else
        e.closeness = heldClosenessOf(kb, nested);
      countsPresence = countsAbsence = true;
    }
    const EvidenceStrength strength = evidenceStrength(kb, m);
    float value = -1.0f;
    if (countsPresence) value = strength.presence;
    if (countsAbsence && strength.absence > value) value = strength.absence;
    if (value > bestStrength) {
      bestStrength = value;
      best = k;
      chosen = e;
    }
  }
  if (best >= 0) applyEvidence(s, chosen, posterior);
  kb.setItemGroupLink(headSlot, static_cast<std::uint8_t>(best >= 0 ? best : 0));
}

void storeUnderUserSetting(InferenceContext& s, std::int16_t frame, Closeness c, const WhatIf& whatIf);

// Closeness of a bayesian frame from its posterior p.
void storeBayesianCloseness(InferenceContext& s, std::int16_t frame, float p, const WhatIf& whatIf) {
  const double prior = s.kb.framePrior(frame);
  Closeness c;
  if (withinRounding(p, s.kb.framePrior(frame))) {
    // What applications and their exact removals leave of the prior is no evidence: callers
    // raise closeness to the power 0.5, which would blow such a residue up into one.
  } else if (p >= prior) {
    c.toTrue = static_cast<float>((p - prior) / (1.0 - prior));
  } else {
    c.toFalse = static_cast<float>((prior - p) / prior);
  }
  // A bayesian frame the user answered keeps the answer as a logic frame does, until the
  // evidence decides it: otherwise the next item to change would drop it unseen.
  storeUnderUserSetting(s, frame, c, whatIf);
}

}  // namespace

void restoreBayesianCloseness(InferenceContext& s, std::int16_t frame) {
  const float v = s.kb.codeValue(s.kb.frameCodeIndex(frame));
  storeBayesianCloseness(s, frame, v == 0.0f ? s.kb.framePrior(frame) : v, std::nullopt);
}

namespace {

// Removes the absence evidence of every item the frame scores below the item `above` (now
// absent) and leaves them unapplied; a group whose member in force was one of them chooses again.
void withdrawImpliedAbsences(InferenceContext& s, std::int32_t above, std::int32_t firstSlot, int itemCount,
                             std::int16_t frame, float& p, const WhatIf& whatIf) {
  KnowledgeBase& kb = s.kb;
  for (int k = 0; k < itemCount; ++k) {
    const std::int32_t m = firstSlot + k;
    if (!scoredAbove(kb, above, m) || kb.itemState(m) != itemstate::absenceApplied) continue;
    const std::int32_t head = groupHeadOf(kb, m, firstSlot, itemCount);
    const bool inForce = head < 0 || head + kb.itemGroupLink(head) == m;
    if (inForce) {
      Evidence old = slotEvidence(kb, m, whatIf);
      old.state = 2;
      removeEvidence(s, old, p);
    }
    kb.setItemState(m, itemstate::yesNo);
    if (head >= 0 && inForce) reselectGroup(s, head, frame, p, whatIf, -1);
  }
}

// The item of a bayesian frame that changed.
struct ChangedItem {
  std::int32_t slot = -1;
  std::uint8_t savedState = 0;  // its state before the update
  ItemKind kind = ItemKind::yesNo;
  std::int16_t codeIndex = -1;
  bool isFrame = false;  // a nested frame
};

ChangedItem changedItem(const KnowledgeBase& kb, const std::uint8_t* itemRef, std::int32_t firstSlot, int itemCount) {
  ChangedItem g;
  for (int k = 0; k < itemCount; ++k)
    if (kb.itemNumber(firstSlot + k) == itemRef[3]) g.slot = firstSlot + k;
  if (g.slot < 0) return g;
  g.savedState = kb.itemState(g.slot);
  g.kind = itemKindOfState(g.savedState);
  g.codeIndex = kb.itemCodeIndex(g.slot);
  g.isFrame = isFrameCode(kb, g.codeIndex);
  return g;
}

// A nested frame's evidence: its closeness now and what the frame had applied of it.
struct NestedCloseness {
  Closeness now, applied;
  bool partial = false;  // a yes/no item: the closeness weighs the evidence
};

NestedCloseness nestedCloseness(const KnowledgeBase& kb, const ChangedItem& g, std::int16_t nested,
                                const WhatIf& whatIf) {
  NestedCloseness n;
  if (!g.isFrame) return n;
  if (nested >= 0) {
    if (whatIf) {
      n.now = *whatIf;
      n.applied = closenessOf(kb, nested);
    } else {
      n.now = closenessOf(kb, nested);
      n.applied = heldClosenessOf(kb, nested);
    }
  }
  n.partial = g.kind == ItemKind::yesNo;
  return n;
}

// The evidence state the changed item now gives: 1 present, 2 absent, 0 nothing (bin: the bin
// chosen).
int newItemState(KnowledgeBase& kb, const ChangedItem& g, const WhatIf& whatIf, BinChoice& bin) {
  const std::uint8_t st = status::reduced(kb.codeStatus(g.codeIndex));
  const bool supposedNo = !g.isFrame && whatIf && whatIf->toTrue != 1.0f;
  switch (g.kind) {
    case ItemKind::threshold:
      // Not set is no measurement in any mode: a value left behind (a value frame gone back to
      // undetermined keeps its last value) must not be tested.
      if (st == status::unknown || st == status::notSet) return 0;
      if (whatIf) return supposedNo ? 2 : 1;
      return testCondition(kb, g.slot);
    case ItemKind::binned:
      if (st == status::unknown || st == status::notSet) return 0;
      bin = whatIf ? selectStrongestBin(kb, g.slot) : selectBinOfValue(kb, g.slot);
      return bin.state;
    case ItemKind::yesNo:
      if (st == status::unknown) return 0;
      if (whatIf) return supposedNo ? 2 : 1;
      if (st == status::value) return g.isFrame ? 1 : 0;  // a computed value frame counts as evaluated
      if (st > status::notApplicable) return 0;  // a hidden simulated answer applies nothing until it is asked
      return st;
  }
  return 0;
}

// The changed item belongs to the group headed by head: the member in force comes out, the
// changed member's answer is recorded, and the strongest member applies.
void updateGroupMember(InferenceContext& s, const ChangedItem& g, std::int32_t head, std::int32_t firstSlot,
                       int itemCount, std::int16_t frame, int newState, const NestedCloseness& nested,
                       const WhatIf& whatIf, float& p) {
  KnowledgeBase& kb = s.kb;
  const std::int32_t applied = head + kb.itemGroupLink(head);
  const std::uint8_t appliedState = kb.itemState(applied);
  if (applied < firstSlot + itemCount && appliedState > 4) {
    Evidence old = slotEvidence(kb, applied, whatIf);
    const ItemKind ak = itemKindOfState(appliedState);
    if (ak == ItemKind::binned) {
      const std::int32_t b = kb.itemDetailIndex(applied) + appliedState - 24;
      if (b >= 0 && b < kb.binCount()) {
        old.tpr = kb.binTPR(b);
        old.fpr = kb.binFPR(b);
      }
    }
    old.state = appliedEvidenceState(appliedState);
    const std::int16_t anf = nestedFrameOf(kb, applied);
    if (anf >= 0 && ak == ItemKind::yesNo) {
      old.partial = true;
      old.closeness = applied == g.slot ? nested.applied : heldClosenessOf(kb, anf);
    }
    if (old.state != 0) removeEvidence(s, old, p);
  }
  if (g.kind == ItemKind::threshold)
    kb.setItemState(g.slot, static_cast<std::uint8_t>(newState == 0 ? itemstate::threshold : 12 + newState));
  else
    kb.setItemState(g.slot, static_cast<std::uint8_t>(newState == 0 ? itemstate::yesNo : 10 + newState));
  const std::uint8_t savedLink = kb.itemGroupLink(head);
  reselectGroup(s, head, frame, p, whatIf, static_cast<int>(g.slot - head));
  if (whatIf) kb.setItemGroupLink(head, savedLink);
}

// An item on its own: the evidence it applied comes out and its new evidence goes in, unless
// both are the same.
void updateSingleItem(InferenceContext& s, const ChangedItem& g, int newState, const BinChoice& bin,
                      const NestedCloseness& nested, const WhatIf& whatIf, float& p) {
  KnowledgeBase& kb = s.kb;
  bool changed = true;
  Evidence old = slotEvidence(kb, g.slot, whatIf);
  switch (g.kind) {
    case ItemKind::yesNo:
    case ItemKind::threshold: {
      const int applied = appliedEvidenceState(g.savedState);
      const int base = g.kind == ItemKind::yesNo ? 10 : 12;
      if (applied != 0 && g.savedState == base + newState && !nested.partial) {
        changed = false;
      } else {
        if (applied != 0) {
          old.state = applied;
          old.partial = nested.partial;
          old.closeness = nested.applied;
          removeEvidence(s, old, p);
        }
        const std::uint8_t resting = g.kind == ItemKind::yesNo ? itemstate::yesNo : itemstate::threshold;
        kb.setItemState(g.slot, static_cast<std::uint8_t>(newState == 0 ? resting : base + newState));
      }
      break;
    }
    case ItemKind::binned: {
      const int appliedBin = g.savedState >= itemstate::firstBinApplied ? g.savedState - 23 : 0;
      if (appliedBin == bin.bin && newState != 0) {
        changed = false;
      } else {
        if (appliedBin != 0) {
          const std::int32_t b = kb.itemDetailIndex(g.slot) + appliedBin - 1;
          if (b >= 0 && b < kb.binCount()) {
            old.tpr = kb.binTPR(b);
            old.fpr = kb.binFPR(b);
            old.state = 1;
            removeEvidence(s, old, p);
          }
        }
        kb.setItemState(g.slot, static_cast<std::uint8_t>(newState == 0 ? itemstate::binned : 23 + bin.bin));
      }
      break;
    }
  }
  if (changed && newState != 0) {
    Evidence now = slotEvidence(kb, g.slot, whatIf);
    now.state = newState;
    now.partial = nested.partial;
    now.closeness = nested.now;
    applyEvidence(s, now, p);
  }
}

// A bayesian frame after one of its items changed: the item's old evidence is divided out of the
// running posterior and its new evidence multiplied in.
void updateBayesianFrame(InferenceContext& s, const std::uint8_t* itemRef, std::int32_t firstSlot, int itemCount,
                         std::int16_t frame, const WhatIf& whatIf) {
  KnowledgeBase& kb = s.kb;
  if (masked(s, frame)) return;
  const std::int16_t ci = kb.frameCodeIndex(frame);
  if (whatIf && itemsUnderOneQuestion(kb, firstSlot, itemCount)) kb.setCodeValue(ci, 1.0f);

  const ChangedItem g = changedItem(kb, itemRef, firstSlot, itemCount);
  if (g.slot < 0) return;  // the frame has no such item: nothing to update
  const std::int16_t nf = g.isFrame ? kb.findFrame(kb.codeBytes(g.codeIndex)) : -1;
  const NestedCloseness nested = nestedCloseness(kb, g, nf, whatIf);
  // A threshold or binned item on a logic frame tests the frame's closeness to true.
  const bool testsCloseness = nf >= 0 && g.kind != ItemKind::yesNo && kb.frameKind(nf) != framekind::value;
  const float nestedValue = testsCloseness ? kb.codeValue(g.codeIndex) : 0.0f;
  if (testsCloseness) kb.setCodeValue(g.codeIndex, nested.now.toTrue);

  float p = kb.codeValue(ci);
  if (p == 0.0f) p = kb.framePrior(frame);

  BinChoice bin;
  int newState = newItemState(kb, g, whatIf, bin);
  if (testsCloseness) kb.setCodeValue(g.codeIndex, nestedValue);
  // A detail's absence that only repeats the no of an item above it in this frame (its symptom,
  // its question) is counted there, once.
  if (g.kind == ItemKind::yesNo && !g.isFrame && newState == 2 &&
      absenceImpliedInCase(kb, g.slot, firstSlot, itemCount))
    newState = 0;

  const std::int32_t head = groupHeadOf(kb, g.slot, firstSlot, itemCount);
  if (head >= 0)
    updateGroupMember(s, g, head, firstSlot, itemCount, frame, newState, nested, whatIf, p);
  else
    updateSingleItem(s, g, newState, bin, nested, whatIf, p);
  // The item's no now stands for the details below it that the frame scores: their absences,
  // applied before it (a family is processed from its details up), are taken back.
  if (g.kind == ItemKind::yesNo && !g.isFrame && newState == 2)
    withdrawImpliedAbsences(s, g.slot, firstSlot, itemCount, frame, p, whatIf);
  if (whatIf) kb.setItemState(g.slot, g.savedState);

  kb.setCodeValue(ci, p);
  storeBayesianCloseness(s, frame, p, whatIf);
  if (!whatIf && kb.codeStatus(ci) != status::notApplicable) kb.setCodeStatus(ci, status::yes);
}

// The evidence confirms the user's answer to the frame: the evidence takes over, and the answer
// leaves the case as an overturned one does. Kept in the case it would be asserted again when the
// case is reopened, although later evidence may have taken the frame elsewhere since.
void takeOverConfirmedAnswer(InferenceContext& s, std::int16_t frame, const WhatIf& whatIf) {
  s.kb.setFrameUserSetting(frame, 0);
  if (!whatIf && !s.propagation.replaying) markRemoved(s, s.kb.frameCodeIndex(frame));
}

// Evidence overturns the user's answer: the user is told, and the answer leaves the case. In
// what-if nothing is said and the case is not touched (the tables are restored afterwards).
void overturn(InferenceContext& s, std::int16_t frame, const char* tail, const WhatIf& whatIf) {
  if (whatIf)
    s.kb.setFrameUserSetting(frame, 0);
  else
    overturnUserSetting(s, frame, tail);
}

// Stores the logic's outcome under the user's assertion.
void storeUnderUserSetting(InferenceContext& s, std::int16_t frame, Closeness c, const WhatIf& whatIf) {
  KnowledgeBase& kb = s.kb;
  const float t = c.toTrue, f = c.toFalse;
  const std::uint8_t setting = kb.frameUserSetting(frame);
  if (setting == 1) {
    if (f > kUserOverride) {
      overturn(s, frame, kUserYesOverturned, whatIf);
      kb.setClosenessToTrue(frame, t);
      kb.setClosenessToFalse(frame, f);
    } else {
      kb.setClosenessToFalse(frame, f);
      if (t > kUserOverride) {
        takeOverConfirmedAnswer(s, frame, whatIf);
        kb.setClosenessToTrue(frame, t);
      }
    }
  } else if (setting == 2) {
    if (t > kUserOverride) {
      overturn(s, frame, kUserNoOverturned, whatIf);
      kb.setClosenessToTrue(frame, t);
      kb.setClosenessToFalse(frame, f);
    } else {
      kb.setClosenessToTrue(frame, t);
      if (f > kUserOverride) {
        takeOverConfirmedAnswer(s, frame, whatIf);
        kb.setClosenessToFalse(frame, f);
      }
    }
  } else {
    kb.setClosenessToTrue(frame, t);
    kb.setClosenessToFalse(frame, f);
  }
}

// A boolean frame runs its logic; in what-if the changed item (itemNumber) takes the supposed
// closeness.
void updateBooleanFrame(InferenceContext& s, std::int32_t firstSlot, int itemCount, std::int32_t pcodeOffset,
                        std::int16_t frame, std::uint8_t itemNumber, const WhatIf& whatIf) {
  KnowledgeBase& kb = s.kb;
  if (masked(s, frame)) return;
  Closeness c = whatIf.value_or(Closeness{});
  if (whatIf && itemsUnderOneQuestion(kb, firstSlot, itemCount)) {
    kb.setClosenessToTrue(frame, 1.0f);
    kb.setClosenessToFalse(frame, 1.0f);
  }
  int err = logicerror::none;
  const int mode = whatIf ? itemNumber : kLogicNormal;
  runFrameLogic(s, firstSlot, itemCount, pcodeOffset, c.toTrue, c.toFalse, mode, nullptr, &err);
  if (err != logicerror::none) return;  // damaged logic: the frame stays as it was
  storeUnderUserSetting(s, frame, c, whatIf);
  const std::int16_t ci = kb.frameCodeIndex(frame);
  if (!whatIf) kb.setCodeStatus(ci, status::yes);
  kb.setCodeValue(ci, std::max(c.toTrue, c.toFalse));
}

// A boolean frame all but decided is decided: the smaller closeness goes.
void settleBooleanFrame(KnowledgeBase& kb, std::int16_t frame) {
  const float t = kb.closenessToTrue(frame), f = kb.closenessToFalse(frame);
  if (t > kCleanUp && t > f)
    kb.setClosenessToFalse(frame, 0.0f);
  else if (f > kCleanUp && f > t)
    kb.setClosenessToTrue(frame, 0.0f);
}

void updateValueFrame(InferenceContext& s, std::int32_t firstSlot, int itemCount, std::int32_t pcodeOffset,
                      std::int16_t frame, const WhatIf& whatIf) {
  KnowledgeBase& kb = s.kb;
  const ValueFrameRun run = runValueFrame(s, firstSlot, itemCount, pcodeOffset);
  if (!run.ok) return;  // damaged logic: the frame stays as it was
  const float t = run.closenessTrue, f = run.closenessFalse;
  const std::uint8_t setting = kb.frameUserSetting(frame);
  const bool yesNo = setting != 0 && isYesNoValueFrame(kb, frame);
  if (yesNo && setting == 1) {
    if (f > kUserOverride) {
      overturn(s, frame, kUserYesOverturned, whatIf);
    } else {
      kb.setClosenessToFalse(frame, f);
      if (!(t > kUserOverride)) return;
      takeOverConfirmedAnswer(s, frame, whatIf);
    }
  } else if (yesNo && setting == 2) {
    if (t > kUserOverride) {
      overturn(s, frame, kUserNoOverturned, whatIf);
    } else {
      kb.setClosenessToTrue(frame, t);
      if (!(f > kUserOverride)) return;
      takeOverConfirmedAnswer(s, frame, whatIf);
    }
  } else if (setting == 1) {
    if (!(t > kUserOverride || f > kUserOverride)) return;
    overturn(s, frame, kUserValueOverturned, whatIf);
  }
  const std::int16_t ci = kb.frameCodeIndex(frame);
  kb.setClosenessToTrue(frame, t);
  kb.setClosenessToFalse(frame, f);
  kb.setCodeStatus(ci, run.determined ? status::value : status::notSet);
  kb.setCodeValue(ci, run.value);
}

// The bytes a what-if may touch: the frame's record, its code's dvalue record and its slots.
struct FrameImage {
  std::uint8_t framekey[rec::framekey];
  std::uint8_t dvalue[rec::dvalue];
  std::vector<std::uint8_t> itemflag, itemsens, itemspec;

  void take(const KnowledgeBase& kb, std::int16_t frame) {
    const std::int16_t ci = kb.frameCodeIndex(frame);
    const std::int32_t first = kb.frameFirstSlot(frame);
    const int n = kb.frameItemCount(frame);
    std::memcpy(framekey, kb.framekey.data + frame * rec::framekey, rec::framekey);
    std::memcpy(dvalue, kb.dvalue.data + ci * rec::dvalue, rec::dvalue);
    itemflag.assign(kb.itemflag.data + first * rec::itemflag, kb.itemflag.data + (first + n) * rec::itemflag);
    itemsens.assign(kb.itemsens.data + first * rec::itemsens, kb.itemsens.data + (first + n) * rec::itemsens);
    itemspec.assign(kb.itemspec.data + first * rec::itemspec, kb.itemspec.data + (first + n) * rec::itemspec);
  }
  void restore(KnowledgeBase& kb, std::int16_t frame) const {
    const std::int16_t ci = kb.frameCodeIndex(frame);
    const std::int32_t first = kb.frameFirstSlot(frame);
    std::memcpy(kb.framekey.data + frame * rec::framekey, framekey, rec::framekey);
    std::memcpy(kb.dvalue.data + ci * rec::dvalue, dvalue, rec::dvalue);
    std::memcpy(kb.itemflag.data + first * rec::itemflag, itemflag.data(), itemflag.size());
    std::memcpy(kb.itemsens.data + first * rec::itemsens, itemsens.data(), itemsens.size());
    std::memcpy(kb.itemspec.data + first * rec::itemspec, itemspec.data(), itemspec.size());
  }
};

// Updates the frame by its kind.
void updateFrame(InferenceContext& s, const std::uint8_t* itemRef, std::int16_t frame, const WhatIf& whatIf) {
  KnowledgeBase& kb = s.kb;
  const std::int32_t first = kb.frameFirstSlot(frame);
  const int count = kb.frameItemCount(frame);
  switch (kb.frameKind(frame)) {
    case framekind::bayesian:
      updateBayesianFrame(s, itemRef, first, count, frame, whatIf);
      break;
    case framekind::boolean:
      updateBooleanFrame(s, first, count, kb.framePcodeOffset(frame), frame, itemRef[3], whatIf);
      settleBooleanFrame(kb, frame);
      break;
    case framekind::value:
      updateValueFrame(s, first, count, kb.framePcodeOffset(frame), frame, whatIf);
      break;
  }
}

// How far a frame moved from before to now, 0 .. 1: a bayesian frame by its posterior, a logic
// frame by its closeness (a logic frame moving away from true gives the token 1e-8).
float movement(const KnowledgeBase& kb, std::int16_t frame, float posteriorBefore, Closeness before) {
  if (kb.frameKind(frame) == framekind::bayesian) {
    const float now = kb.codeValue(kb.frameCodeIndex(frame));
    if (now > posteriorBefore) return (now - posteriorBefore) / (1.0f - posteriorBefore);
    if (now == posteriorBefore) return 0.0f;
    return (posteriorBefore - now) / posteriorBefore;
  }
  const Closeness now = closenessOf(kb, frame);
  if (now.toTrue > before.toTrue) return (now.toTrue - before.toTrue) / (1.0f - before.toTrue);
  if (now.toFalse > before.toFalse) return (now.toFalse - before.toFalse) / (1.0f - before.toFalse);
  if (now.toTrue >= before.toTrue) return 0.0f;
  return kSmallestDecrease;
}

}  // namespace

float evaluateFrameForItem(InferenceContext& s, const std::uint8_t* itemRef) {
  const std::int16_t frame = s.kb.findFrame(itemRef);
  if (frame < 0) return 0.0f;
  updateFrame(s, itemRef, frame, std::nullopt);
  return s.kb.codeValue(s.kb.frameCodeIndex(frame));
}

WhatIfOutcome whatIfFrameForItem(InferenceContext& s, const std::uint8_t* itemRef, Closeness supposed) {
  KnowledgeBase& kb = s.kb;
  const std::int16_t frame = kb.findFrame(itemRef);
  if (frame < 0) return {};
  FrameImage image;
  image.take(kb, frame);
  const Closeness before = closenessOf(kb, frame);
  float posteriorBefore = kb.codeValue(kb.frameCodeIndex(frame));
  if (posteriorBefore == 0.0f) posteriorBefore = kb.framePrior(frame);

  updateFrame(s, itemRef, frame, supposed);

  WhatIfOutcome out;
  out.movement = movement(kb, frame, posteriorBefore, before);
  out.closeness = closenessOf(kb, frame);
  image.restore(kb, frame);
  return out;
}

}  // namespace zorad
