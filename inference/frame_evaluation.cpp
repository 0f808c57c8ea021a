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

const char* const kUserYesOverturned =
    "\" was previously set to \"yes\" by the user.  This change alters that assumption.";
const char* const kUserNoOverturned =
    "\" was previously set to \"no\" by the user.  This change alters that assumption.";
const char* const kUserValueOverturned =
    "\" was previously set by the user.  This change may alter the entered value.";

namespace {

constexpr float kCertain = 0.9999f;  // closeness treated as certain in partial evidence
constexpr double kCriteriaFloor = 0.5;  // a logic frame's partial closeness counts above it
constexpr float kUserOverride = 0.99f;
constexpr float kCleanUp = 0.999f;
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
  const std::int16_t ci = static_cast<std::int16_t>(s.kb.frameCodeIndex(frame));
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
  if (kb.itemGroupSize(slot) != 0)
    head = slot;
  else if (kb.itemGroupLink(slot) != 0)
    head = slot - kb.itemGroupLink(slot);
  if (head < firstSlot || head >= firstSlot + itemCount) return -1;
  if (kb.itemGroupSize(head) == 0 || itemKind(kb, head) == ItemKind::binned) return -1;
  return head;
}

// A posterior a few float steps from the prior: the residue of applying and removing evidence.
constexpr int kRoundingSteps = 16;
bool withinRounding(float p, float prior) {
  const float step = std::nextafter(prior, 1.0f) - prior;
  return std::fabs(p - prior) <= kRoundingSteps * step;
}

int groupSizeOf(const KnowledgeBase& kb, std::int32_t head) {
  return std::abs(static_cast<int>(static_cast<std::int8_t>(kb.itemGroupSize(head))));
}

}  // namespace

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
    if (e.closenessTrue >= kCertain && e.closenessFalse == 0.0f) {
      state = 1;
      partial = false;
    } else if (e.closenessTrue == 0.0f && e.closenessFalse >= kCertain) {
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
  const double ex = partialExponent(s.kb, nested, e.closenessTrue);
  const double fx = partialExponent(s.kb, nested, e.closenessFalse);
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
  const double ex = partialExponent(s.kb, nested, e.closenessTrue);
  const double fx = partialExponent(s.kb, nested, e.closenessFalse);
  const double g = weighted(b, ex, fx);
  const double h = weighted(a, ex, fx);
  p = static_cast<float>(g / ((1.0 - p) * h / p + g));
}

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
    e.closenessTrue = kb.closenessToTrue(nested);
    e.closenessFalse = kb.closenessToFalse(nested);
    const EvidenceTerms t = evidenceTerms(e);
    if (!t.partial) return t.b > 0 ? t.a / t.b : 1.0;
    const double ex = partialExponent(kb, nested, e.closenessTrue);
    const double fx = partialExponent(kb, nested, e.closenessFalse);
    const double den = weighted(t.b, ex, fx);
    return den > 0 ? weighted(t.a, ex, fx) / den : 1.0;
  }
  if (applied == 1) return fpr > 0 ? tpr / fpr : 1.0;
  return fpr < 1 ? (1 - tpr) / (1 - fpr) : 1.0;
}

int testCondition(const KnowledgeBase& kb, std::int32_t slot) {
  const float x = kb.codeValue(kb.itemCodeIndex(slot));
  if (x < 0.0f) return x == codevalue::normal ? 2 : 0;
  const std::int32_t c = kb.itemDetailIndex(slot);
  if (c < 0 || c >= kb.conditionCount()) return 0;
  const std::uint8_t op = kb.condOperator(c);
  std::uint8_t op2 = kb.condOperator2(c);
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
      if (op2 != 0) return 0;
      break;
    case pcodeop::notEqual:
      holds = x != c1;
      if (op2 != 0) return 0;
      break;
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

BinChoice selectBin(KnowledgeBase& kb, std::int32_t slot, bool whatIf) {
  BinChoice choice;
  const float x = kb.codeValue(kb.itemCodeIndex(slot));
  const std::int32_t first = kb.itemDetailIndex(slot);
  const int bins = kb.itemGroupSize(slot);
  if (first < 0 || bins < 1 || first + bins > kb.binCount()) return choice;  // no bins: unknown
  if (!whatIf && x < 0.0f) return choice;
  choice.state = 1;
  if (whatIf) {
    float best = -1.0f;
    for (int i = 0; i < bins; ++i) {
      const float ratio = kb.binTPR(first + i) / kb.binFPR(first + i);
      if (ratio > best) {
        best = ratio;
        choice.bin = i + 1;
      }
    }
  } else {
    choice.bin = bins;
    for (int i = 1; i < bins; ++i)
      if (x < kb.binLowerBound(first + i)) {
        choice.bin = i;
        break;
      }
  }
  kb.setItemTPR(slot, kb.binTPR(first + choice.bin - 1));
  kb.setItemFPR(slot, kb.binFPR(first + choice.bin - 1));
  return choice;
}

EvidenceStrength evidenceStrength(KnowledgeBase& kb, std::int32_t slot) {
  EvidenceStrength out;
  if (itemKind(kb, slot) == ItemKind::binned) {
    if (kb.itemState(slot) == itemstate::binned) selectBin(kb, slot, true);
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

void reselectGroup(InferenceContext& s, std::int32_t headSlot, std::int16_t frame, float& posterior,
                   bool whatIf, int changedOffset, float input1, float input2) {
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
    Evidence e;
    e.slot = m;
    e.whatIf = whatIf;
    e.tpr = kb.itemTPR(m);
    e.fpr = kb.itemFPR(m);
    bool countsPresence, countsAbsence;
    if (nested < 0 || st == 13 || st == 14 || st > 23) {
      const bool present = st == 11 || st == 13 || st >= 24;
      e.state = present ? 1 : 2;
      e.closenessTrue = present ? 1.0f : 0.0f;
      e.closenessFalse = present ? 0.0f : 1.0f;
      countsPresence = present;
      countsAbsence = !present;
    } else {
      e.partial = true;
      e.state = 1;
      if (k == changedOffset) {
        e.closenessTrue = whatIf ? input1 : kb.closenessToTrue(nested);
        e.closenessFalse = whatIf ? input2 : kb.closenessToFalse(nested);
      } else {
        e.closenessTrue = kb.previousClosenessToTrue(nested);
        e.closenessFalse = kb.previousClosenessToFalse(nested);
      }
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

namespace {
void storeUnderUserSetting(InferenceContext& s, std::int16_t frame, float t, float f, bool whatIf);

// Closeness of a bayesian frame from its posterior p.
void storeBayesianCloseness(InferenceContext& s, std::int16_t frame, float p, bool whatIf) {
  const double prior = s.kb.framePrior(frame);
  float closeTrue = 0.0f, closeFalse = 0.0f;
  if (withinRounding(p, s.kb.framePrior(frame))) {
    // What applications and their exact removals leave of the prior is no evidence: callers
    // raise closeness to the power 0.5, which would blow such a residue up into one.
  } else if (p >= prior) {
    closeTrue = static_cast<float>((p - prior) / (1.0 - prior));
  } else {
    closeFalse = static_cast<float>((prior - p) / prior);
  }
  // A bayesian frame the user answered keeps the answer as a logic frame does, until the
  // evidence decides it: otherwise the next item to change would drop it unseen.
  storeUnderUserSetting(s, frame, closeTrue, closeFalse, whatIf);
}
}  // namespace

void restoreBayesianCloseness(InferenceContext& s, std::int16_t frame) {
  const float v = s.kb.codeValue(static_cast<std::int16_t>(s.kb.frameCodeIndex(frame)));
  storeBayesianCloseness(s, frame, v == 0.0f ? s.kb.framePrior(frame) : v, false);
}

namespace {

// Removes the absence evidence of every item the frame scores below the item `above` (now
// absent) and leaves them unapplied; a group whose member in force was one of them chooses again.
void withdrawImpliedAbsences(InferenceContext& s, std::int32_t above, std::int32_t firstSlot, int itemCount,
                             std::int16_t frame, float& p, bool whatIf) {
  KnowledgeBase& kb = s.kb;
  for (int k = 0; k < itemCount; ++k) {
    const std::int32_t m = firstSlot + k;
    if (!scoredAbove(kb, above, m) || kb.itemState(m) != itemstate::absenceApplied) continue;
    const std::int32_t head = groupHeadOf(kb, m, firstSlot, itemCount);
    const bool inForce = head < 0 || head + kb.itemGroupLink(head) == m;
    if (inForce) {
      Evidence old;
      old.slot = m;
      old.whatIf = whatIf;
      old.tpr = kb.itemTPR(m);
      old.fpr = kb.itemFPR(m);
      old.state = 2;
      removeEvidence(s, old, p);
    }
    kb.setItemState(m, itemstate::yesNo);
    if (head >= 0 && inForce) reselectGroup(s, head, frame, p, whatIf, -1, 0.0f, 0.0f);
  }
}

}  // namespace

void updateBayesianFrame(InferenceContext& s, const std::uint8_t* itemRef, std::int32_t firstSlot,
                         int itemCount, std::int16_t frame, bool whatIf, float input1,
                         float input2) {
  KnowledgeBase& kb = s.kb;
  if (masked(s, frame)) return;
  const std::int16_t ci = static_cast<std::int16_t>(kb.frameCodeIndex(frame));
  if (whatIf && itemsUnderOneQuestion(kb, firstSlot, itemCount)) kb.setCodeValue(ci, 1.0f);

  std::int32_t g = -1;
  for (int k = 0; k < itemCount; ++k)
    if (kb.itemNumber(firstSlot + k) == itemRef[3]) g = firstSlot + k;
  if (g < 0) return;  // the frame has no such item: nothing to update
  const std::uint8_t savedState = kb.itemState(g);
  const ItemKind kind = itemKindOfState(savedState);
  const std::int16_t gci = kb.itemCodeIndex(g);
  const bool gIsFrame = isFrameCode(kb, gci);

  // Nested frame: new and old closeness.
  float c = 0, d = 0, oldC = 0, oldD = 0;
  bool partial = false;
  bool restoreNestedValue = false;
  float nestedValue = 0;
  if (gIsFrame) {
    const std::int16_t nf = kb.findFrame(kb.codeBytes(gci));
    if (nf >= 0) {
      if (whatIf) {
        c = input1;
        d = input2;
        oldC = kb.closenessToTrue(nf);
        oldD = kb.closenessToFalse(nf);
      } else {
        c = kb.closenessToTrue(nf);
        d = kb.closenessToFalse(nf);
        oldC = kb.previousClosenessToTrue(nf);
        oldD = kb.previousClosenessToFalse(nf);
      }
      if (kind != ItemKind::yesNo && kb.frameKind(nf) != framekind::value) {
        nestedValue = kb.codeValue(gci);
        kb.setCodeValue(gci, c);  // so that the condition can be tested on the closeness
        restoreNestedValue = true;
      }
    }
    partial = kind == ItemKind::yesNo;
  }

  float p = kb.codeValue(ci);
  if (p == 0.0f) p = kb.framePrior(frame);

  // New state of the changed item.
  const std::uint8_t st = status::reduced(kb.codeStatus(gci));
  int newState = 0;
  BinChoice bin;
  const bool whatIfAnswer = !gIsFrame && input1 != 1.0f;  // in what-if: the answer is no
  switch (kind) {
    case ItemKind::threshold:
      // Not set is no measurement in any mode: a value left behind (a value frame gone back to
      // undetermined keeps its last value) must not be tested.
      if (st == status::unknown || st == status::notSet)
        newState = 0;
      else if (whatIf)
        newState = whatIfAnswer ? 2 : 1;
      else
        newState = testCondition(kb, g);
      break;
    case ItemKind::binned:
      if (st != status::unknown && st != status::notSet) {
        bin = selectBin(kb, g, whatIf);
        newState = bin.state;
      }
      break;
    case ItemKind::yesNo:
      if (st == status::unknown)
        newState = 0;
      else if (whatIf)
        newState = whatIfAnswer ? 2 : 1;
      else if (st == status::value)
        newState = gIsFrame ? 1 : 0;  // a computed value frame counts as evaluated
      else if (st > status::notApplicable)
        newState = 0;  // a hidden simulated answer applies nothing until it is asked
      else
        newState = st;
      break;
  }
  if (restoreNestedValue) kb.setCodeValue(gci, nestedValue);
  // A detail's absence that only repeats the no of an item above it in this frame (its symptom,
  // its question) is counted there, once.
  if (kind == ItemKind::yesNo && !gIsFrame && newState == 2 && absenceImpliedInCase(kb, g, firstSlot, itemCount))
    newState = 0;

  // Group of alternatives: the member now in force is the one to remove.
  const std::int32_t head = groupHeadOf(kb, g, firstSlot, itemCount);
  if (head >= 0) {
    const std::int32_t applied = head + kb.itemGroupLink(head);
    const std::uint8_t appliedState = kb.itemState(applied);
    if (applied < firstSlot + itemCount && appliedState > 4) {
      Evidence old;
      old.slot = applied;
      old.whatIf = whatIf;
      old.tpr = kb.itemTPR(applied);
      old.fpr = kb.itemFPR(applied);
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
        old.closenessTrue = applied == g ? oldC : kb.previousClosenessToTrue(anf);
        old.closenessFalse = applied == g ? oldD : kb.previousClosenessToFalse(anf);
      }
      if (old.state != 0) removeEvidence(s, old, p);
    }
    // Record the changed member's answer, then let the strongest member apply.
    if (kind == ItemKind::threshold)
      kb.setItemState(g, static_cast<std::uint8_t>(newState == 0 ? itemstate::threshold : 12 + newState));
    else
      kb.setItemState(g, static_cast<std::uint8_t>(newState == 0 ? itemstate::yesNo : 10 + newState));
    const std::uint8_t savedLink = kb.itemGroupLink(head);
    reselectGroup(s, head, frame, p, whatIf, static_cast<int>(g - head), input1, input2);
    if (whatIf) kb.setItemGroupLink(head, savedLink);
  } else {
    bool changed = true;
    Evidence old;
    old.slot = g;
    old.whatIf = whatIf;
    old.tpr = kb.itemTPR(g);
    old.fpr = kb.itemFPR(g);
    switch (kind) {
      case ItemKind::yesNo:
      case ItemKind::threshold: {
        const int applied = appliedEvidenceState(savedState);
        const int base = kind == ItemKind::yesNo ? 10 : 12;
        if (applied != 0 && savedState == base + newState && !partial) {
          changed = false;
        } else {
          if (applied != 0) {
            old.state = applied;
            old.partial = partial;
            old.closenessTrue = oldC;
            old.closenessFalse = oldD;
            removeEvidence(s, old, p);
          }
          const std::uint8_t resting = kind == ItemKind::yesNo ? itemstate::yesNo : itemstate::threshold;
          kb.setItemState(g, static_cast<std::uint8_t>(newState == 0 ? resting : base + newState));
        }
        break;
      }
      case ItemKind::binned: {
        const int appliedBin = savedState >= itemstate::firstBinApplied ? savedState - 23 : 0;
        if (appliedBin == bin.bin && newState != 0) {
          changed = false;
        } else {
          if (appliedBin != 0) {
            const std::int32_t b = kb.itemDetailIndex(g) + appliedBin - 1;
            if (b >= 0 && b < kb.binCount()) {
              old.tpr = kb.binTPR(b);
              old.fpr = kb.binFPR(b);
              old.state = 1;
              removeEvidence(s, old, p);
            }
          }
          kb.setItemState(g, static_cast<std::uint8_t>(newState == 0 ? itemstate::binned : 23 + bin.bin));
        }
        break;
      }
    }
    if (changed && newState != 0) {
      Evidence now;
      now.slot = g;
      now.whatIf = whatIf;
      now.tpr = kb.itemTPR(g);
      now.fpr = kb.itemFPR(g);
      now.state = newState;
      now.partial = partial;
      now.closenessTrue = c;
      now.closenessFalse = d;
      applyEvidence(s, now, p);
    }
  }
  // The item's no now stands for the details below it that the frame scores: their absences,
  // applied before it (a family is processed from its details up), are taken back.
  if (kind == ItemKind::yesNo && !gIsFrame && newState == 2) withdrawImpliedAbsences(s, g, firstSlot, itemCount, frame, p, whatIf);
  if (whatIf) kb.setItemState(g, savedState);

  kb.setCodeValue(ci, p);
  storeBayesianCloseness(s, frame, p, whatIf);
  if (!whatIf && kb.codeStatus(ci) != status::notApplicable) kb.setCodeStatus(ci, status::yes);
}

namespace {

// The evidence confirms the user's answer to the frame: the evidence takes over, and the answer
// leaves the case as an overturned one does. Kept in the case it would be asserted again when the
// case is reopened, although later evidence may have taken the frame elsewhere since.
void takeOverConfirmedAnswer(InferenceContext& s, std::int16_t frame, bool whatIf) {
  s.kb.setFrameUserSetting(frame, 0);
  if (!whatIf && !s.propagation.replaying) markRemoved(s, static_cast<std::int16_t>(s.kb.frameCodeIndex(frame)));
}

// Stores the logic's outcome under the user's assertion; in what-if nothing is said to the
// user and the case's finding list is not touched (the tables are restored afterwards).
void storeUnderUserSetting(InferenceContext& s, std::int16_t frame, float t, float f, bool whatIf) {
  KnowledgeBase& kb = s.kb;
  const std::uint8_t setting = kb.frameUserSetting(frame);
  auto overturn = [&](const char* tail) {
    if (whatIf)
      kb.setFrameUserSetting(frame, 0);
    else
      overturnUserSetting(s, frame, tail);
  };
  if (setting == 1) {
    if (f > kUserOverride) {
      overturn(kUserYesOverturned);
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
      overturn(kUserNoOverturned);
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

void updateBooleanFrameImpl(InferenceContext& s, std::int32_t firstSlot, int itemCount,
                            std::int32_t pcodeOffset, std::int16_t frame, int mode, float input1,
                            float input2, bool whatIf) {
  KnowledgeBase& kb = s.kb;
  if (masked(s, frame)) return;
  float t = input1, f = input2;
  if (whatIf && itemsUnderOneQuestion(kb, firstSlot, itemCount)) {
    kb.setClosenessToTrue(frame, 1.0f);
    kb.setClosenessToFalse(frame, 1.0f);
  }
  int err = logicerror::none;
  runFrameLogic(s, firstSlot, itemCount, pcodeOffset, t, f, mode, nullptr, &err);
  if (err != logicerror::none) return;  // damaged logic: the frame stays as it was
  storeUnderUserSetting(s, frame, t, f, whatIf);
  const std::int16_t ci = static_cast<std::int16_t>(kb.frameCodeIndex(frame));
  if (!whatIf) kb.setCodeStatus(ci, status::yes);
  kb.setCodeValue(ci, std::max(t, f));
}

void updateValueFrameImpl(InferenceContext& s, std::int32_t firstSlot, int itemCount,
                          std::int32_t pcodeOffset, std::int16_t frame, bool whatIf) {
  KnowledgeBase& kb = s.kb;
  const ValueFrameRun run = runValueFrame(s, firstSlot, itemCount, pcodeOffset);
  if (!run.ok) return;  // damaged logic: the frame stays as it was
  const float t = run.closenessTrue, f = run.closenessFalse;
  const std::uint8_t setting = kb.frameUserSetting(frame);
  auto overturn = [&](const char* tail) {
    if (whatIf)
      kb.setFrameUserSetting(frame, 0);
    else
      overturnUserSetting(s, frame, tail);
  };
  const bool yesNo = setting != 0 && isYesNoValueFrame(kb, frame);
  if (yesNo && setting == 1) {
    if (f > kUserOverride) {
      overturn(kUserYesOverturned);
    } else {
      kb.setClosenessToFalse(frame, f);
      if (!(t > kUserOverride)) return;
      takeOverConfirmedAnswer(s, frame, whatIf);
    }
  } else if (yesNo && setting == 2) {
    if (t > kUserOverride) {
      overturn(kUserNoOverturned);
    } else {
      kb.setClosenessToTrue(frame, t);
      if (!(f > kUserOverride)) return;
      takeOverConfirmedAnswer(s, frame, whatIf);
    }
  } else if (setting == 1) {
    if (!(t > kUserOverride || f > kUserOverride)) return;
    overturn(kUserValueOverturned);
  }
  const std::int16_t ci = static_cast<std::int16_t>(kb.frameCodeIndex(frame));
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
    const std::int16_t ci = static_cast<std::int16_t>(kb.frameCodeIndex(frame));
    const std::int32_t first = kb.frameFirstSlot(frame);
    const int n = kb.frameItemCount(frame);
    std::memcpy(framekey, kb.framekey.data + frame * rec::framekey, rec::framekey);
    std::memcpy(dvalue, kb.dvalue.data + ci * rec::dvalue, rec::dvalue);
    itemflag.assign(kb.itemflag.data + first * rec::itemflag, kb.itemflag.data + (first + n) * rec::itemflag);
    itemsens.assign(kb.itemsens.data + first * rec::itemsens, kb.itemsens.data + (first + n) * rec::itemsens);
    itemspec.assign(kb.itemspec.data + first * rec::itemspec, kb.itemspec.data + (first + n) * rec::itemspec);
  }
  void restore(KnowledgeBase& kb, std::int16_t frame) const {
    const std::int16_t ci = static_cast<std::int16_t>(kb.frameCodeIndex(frame));
    const std::int32_t first = kb.frameFirstSlot(frame);
    std::memcpy(kb.framekey.data + frame * rec::framekey, framekey, rec::framekey);
    std::memcpy(kb.dvalue.data + ci * rec::dvalue, dvalue, rec::dvalue);
    std::memcpy(kb.itemflag.data + first * rec::itemflag, itemflag.data(), itemflag.size());
    std::memcpy(kb.itemsens.data + first * rec::itemsens, itemsens.data(), itemsens.size());
    std::memcpy(kb.itemspec.data + first * rec::itemspec, itemspec.data(), itemspec.size());
  }
};

}  // namespace

void updateBooleanFrame(InferenceContext& s, std::int32_t firstSlot, int itemCount,
                        std::int32_t pcodeOffset, std::int16_t frame, int mode, float input1,
                        float input2) {
  updateBooleanFrameImpl(s, firstSlot, itemCount, pcodeOffset, frame, mode, input1, input2, mode != 0);
}

void updateValueFrame(InferenceContext& s, std::int32_t firstSlot, int itemCount, std::int32_t pcodeOffset,
                      std::int16_t frame) {
  updateValueFrameImpl(s, firstSlot, itemCount, pcodeOffset, frame, false);
}

void evaluateFrameForItem(InferenceContext& s, const std::uint8_t* itemRef, float& result, bool whatIf,
                          float& closeness1, float& closeness2) {
  KnowledgeBase& kb = s.kb;
  const std::int16_t frame = kb.findFrame(itemRef);
  if (frame < 0) {
    result = 0.0f;
    if (whatIf) closeness1 = closeness2 = 0.0f;
    return;
  }
  const std::int16_t ci = static_cast<std::int16_t>(kb.frameCodeIndex(frame));
  const std::uint8_t kind = kb.frameKind(frame);
  const std::int32_t first = kb.frameFirstSlot(frame);
  const int count = kb.frameItemCount(frame);

  FrameImage image;
  float rememberedTrue = 0, rememberedFalse = 0, rememberedPosterior = 0;
  if (whatIf) {
    image.take(kb, frame);
    rememberedTrue = kb.closenessToTrue(frame);
    rememberedFalse = kb.closenessToFalse(frame);
    rememberedPosterior = kb.codeValue(ci);
    if (rememberedPosterior == 0.0f) rememberedPosterior = kb.framePrior(frame);
  }

  switch (kind) {
    case framekind::bayesian:
      updateBayesianFrame(s, itemRef, first, count, frame, whatIf, closeness1, closeness2);
      break;
    case framekind::boolean: {
      updateBooleanFrameImpl(s, first, count, kb.framePcodeOffset(frame), frame, whatIf ? itemRef[3] : 0,
                             closeness1, closeness2, whatIf);
      const float t = kb.closenessToTrue(frame), f = kb.closenessToFalse(frame);
      if (t > kCleanUp && t > f)
        kb.setClosenessToFalse(frame, 0.0f);
      else if (f > kCleanUp && f > t)
        kb.setClosenessToTrue(frame, 0.0f);
      break;
    }
    case framekind::value:
      updateValueFrameImpl(s, first, count, kb.framePcodeOffset(frame), frame, whatIf);
      break;
  }

  if (!whatIf) {
    result = kb.codeValue(ci);
    return;
  }
  const float v = kb.closenessToTrue(frame), w = kb.closenessToFalse(frame);
  if (kind == framekind::bayesian) {
    const float now = kb.codeValue(ci), before = rememberedPosterior;
    if (now > before)
      result = (now - before) / (1.0f - before);
    else if (now == before)
      result = 0.0f;
    else
      result = (before - now) / before;
  } else {
    const float a = rememberedTrue, b = rememberedFalse;
    if (v > a)
      result = (v - a) / (1.0f - a);
    else if (w > b)
      result = (w - b) / (1.0f - b);
    else if (v >= a)
      result = 0.0f;
    else
      result = kSmallestDecrease;
  }
  closeness1 = v;
  closeness2 = w;
  image.restore(kb, frame);
}

}  // namespace zorad
