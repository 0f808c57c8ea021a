// Frame answer generation. The bayesian generator redraws a whole frame (up to ten passes, each
// raising the disease's own ratios by 20 %) until its probability reaches the target; the logic
// generator walks the postfix logic once, turning and/or into "all" and "one of" groups by De
// Morgan for the outcome it must reach, and commits the one node left at the end.
#include "sim/frame_answers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "case/differential.h"
#include "case/finding_phrasing.h"
#include "inference/frame_logic.h"
#include "sim/sim_context.h"
#include "kb/random_source.h"
#include "kb/value_limits.h"
#include "kb/value_range.h"

namespace zorad {

// --- lists ---

int AnswerList::find(std::int16_t codeIndex) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].codeIndex == codeIndex) return static_cast<int>(i);
  return -1;
}

bool AnswerList::add(const GeneratedAnswer& a) {
  if (size() >= capacity_) return false;
  items_.push_back(a);
  return true;
}

void AnswerList::remove(std::int16_t codeIndex) {
  const int i = find(codeIndex);
  if (i >= 0) removeAt(i);
}

bool GenerationLists::visited(std::int16_t frameCode) const {
  return std::find(visitedFrames.begin(), visitedFrames.end(), frameCode) != visitedFrames.end();
}

bool GenerationLists::visit(std::int16_t frameCode) {
  if (visited(frameCode)) return true;
  if (static_cast<int>(visitedFrames.size()) >= kVisitedFrames) return false;
  visitedFrames.push_back(frameCode);
  return true;
}

void GenerationLists::clear() {
  generatedAnswers.clear();
  pendingAnswers.clear();
  visitedFrames.clear();
}

SlotCopy copySlot(const SimContext& s, std::int32_t slot) {
  const KnowledgeBase& kb = s.kb;
  SlotCopy c;
  c.itemNumber = kb.itemNumber(slot);
  c.kind = kb.itemState(slot);
  c.detailIndex = kb.itemDetailIndex(slot);
  c.groupSize = static_cast<std::int8_t>(kb.itemGroupSize(slot));
  c.codeIndex = kb.itemCodeIndex(slot);
  c.tpr = kb.itemTPR(slot);
  c.fpr = kb.itemFPR(slot);
  return c;
}

SlotCopy answerSlot(std::int16_t codeIndex, float tpr, float fpr) {
  SlotCopy c;
  c.kind = slotcopykind::plain;
  c.codeIndex = codeIndex;
  c.tpr = tpr;
  c.fpr = fpr;
  return c;
}

void showHangup(FrameGeneration& g, const char* reason, const std::string& name) {
  if (!g.hangupsShown) return;
  const std::string from = g.disease >= 0 ? frameName(g.s, g.disease) : std::string();
  g.s.messenger.showInfo(std::string("Simulation hangup: ") + reason + "; " + name + "; from: " + from);
}

namespace {

constexpr int kFrameListCapacity = GenerationLists::kAnswers;
constexpr int kBayesPasses = 10;
constexpr float kBoostStep = 1.2f;

bool sameBytes(const std::uint8_t* a, const std::uint8_t* b, int n) { return std::memcmp(a, b, n) == 0; }

bool isDemographic(const KnowledgeBase& kb, std::int16_t c) {
  return c == kb.ageCode || c == kb.sexCode || c == kb.maleCode || c == kb.femaleCode;
}

bool isNestedBayesian(const KnowledgeBase& kb, std::int16_t code) {
  if (!kb.isFrameCode(code)) return false;
  const std::int16_t f = kb.frameOfCode(code);
  return f >= 0 && kb.frameKind(f) == framekind::bayesian;
}

std::string nameOf(SimContext& s, std::int16_t code) { return findingName(s, code); }

// The condition of a slot: one or two thresholds with their operators.
struct Condition {
  std::uint8_t op = 0, op2 = 0;
  float a = 0, a2 = 0;
  bool second = false;  // a2 is in force
};

Condition conditionOf(const KnowledgeBase& kb, const SlotCopy& slot) {
  Condition c;
  const std::int32_t d = slot.detailIndex;
  if (d < 0 || d >= kb.conditionCount()) return c;
  c.op = kb.condOperator(d);
  c.op2 = kb.condOperator2(d);
  c.a = kb.condValue(d);
  c.a2 = kb.condValue2(d);
  c.second = c.op2 != 0 && c.op2 != c.op;
  return c;
}

bool isLower(std::uint8_t op) { return op == pcodeop::atLeast || op == pcodeop::above; }
bool isUpper(std::uint8_t op) { return op == pcodeop::atMost || op == pcodeop::below; }
bool validOp(std::uint8_t op) { return op >= pcodeop::equal && op <= pcodeop::above; }

enum class Shape { bad, equal, notEqual, lower, upper, range };

Shape shapeOf(const Condition& c) {
  if (!validOp(c.op)) return Shape::bad;
  if (c.second) {
    if (!validOp(c.op2)) return Shape::bad;
    if ((isLower(c.op) && isUpper(c.op2)) || (isUpper(c.op) && isLower(c.op2))) return Shape::range;
    return Shape::bad;
  }
  if (c.op == pcodeop::equal) return Shape::equal;
  if (c.op == pcodeop::notEqual) return Shape::notEqual;
  return isLower(c.op) ? Shape::lower : Shape::upper;
}

// A bin's span cut to the values a patient shows in all but extreme illness: the first bin's
// bound (0 for most findings) and the end of the last (its bound and a fifth more) are no
// values a patient has, a sodium of 20 or a Glasgow coma scale of 17. A bin wholly outside
// keeps the end nearest to it.
void keepWithinLimits(SimContext& s, std::int16_t code, float& lower, float& upper) {
  const ValueLimits l = valueLimits(s, code);
  const double lo = std::max(l.possibleLow, l.usualLow), hi = std::min(l.possibleHigh, l.usualHigh);
  if (lo > hi) return;
  auto clamp = [&](float v) { return static_cast<float>(std::min(std::max(static_cast<double>(v), lo), hi)); };
  lower = clamp(lower);
  upper = clamp(upper);
}

}  // namespace

int binOfValue(const KnowledgeBase& kb, const SlotCopy& sc, float x) {
  const int bins = std::max<int>(static_cast<std::uint8_t>(sc.groupSize), 1);
  for (int b = 0; b + 1 < bins; ++b)
    if (x < kb.binLowerBound(sc.detailIndex + b + 1)) return b;
  return bins - 1;
}

ConditionValue conditionHoldsFor(const SimContext& s, const SlotCopy& slot, float x) {
  const Condition c = conditionOf(s.kb, slot);
  ConditionValue r;
  r.value = x;
  r.ok = true;
  switch (shapeOf(c)) {
    case Shape::bad: r.ok = false; break;
    case Shape::equal: r.holds = x == c.a; break;
    case Shape::notEqual: r.holds = x != c.a; break;
    case Shape::lower: r.holds = x >= c.a; break;
    case Shape::upper: r.holds = x <= c.a; break;
    case Shape::range: r.holds = x >= std::min(c.a, c.a2) && x <= std::max(c.a, c.a2); break;
  }
  return r;
}

ConditionValue generateConditionValue(FrameGeneration& g, const SlotCopy& slot, bool makeHold) {
  SimContext& s = g.s;
  const Condition c = conditionOf(s.kb, slot);
  const Shape shape = shapeOf(c);
  ConditionValue r;
  if (shape == Shape::bad) return r;  // value -1.0: not interpretable
  r.ok = true;
  r.holds = makeHold;

  float w = 0.0f, drawn = 0.0f;
  if (parseValueRange(s, slot.codeIndex, drawn, w, false, s.caseRecord.simulation) == valuerange::kNoPlaceholder) w = 0.0f;
  const bool nested = isNestedBayesian(s.kb, slot.codeIndex);
  auto o = [&](double y) { return static_cast<float>(randomReal(s, 0.1 * y, 0.2 * y)); };
  auto ow = [&] { return static_cast<float>(randomReal(s, 0.1 * w, 0.5 * w)); };
  auto below = [&] { return randomInteger(s, 0, 100) <= 50; };
  const float a = c.a;

  switch (shape) {
    case Shape::equal:
    case Shape::notEqual: {
      const bool exact = (shape == Shape::equal) == makeHold;
      if (exact) {
        r.value = a;
      } else {
        const float off = (w > 0 && w < a) ? ow() : o(a);
        r.value = below() ? a - off : a + off;
      }
      break;
    }
    case Shape::lower:
      if (nested || w <= 0) r.value = makeHold ? (nested ? 0.8f : a + o(a)) : (nested ? 0.1f : a - o(a));
      else r.value = makeHold ? a + ow() : (w < a ? a - ow() : a - o(a));
      break;
    case Shape::upper:
      if (nested || w <= 0 || w >= a) r.value = makeHold ? (nested ? 0.1f : a - o(a)) : (nested ? 0.8f : a + o(a));
      else r.value = makeHold ? a - ow() : a + ow();
      break;
    case Shape::range: {
      const float lo = std::min(c.a, c.a2), hi = std::max(c.a, c.a2);
      float L = lo + 0.1f * lo, H = hi - 0.1f * hi;
      // A range too narrow for both ends to move inward would have them cross and put the value
      // outside it: keep its middle instead.
      if (L > H) L = H = (lo + hi) / 2;
      if (makeHold) {
        r.value = static_cast<float>(randomReal(s, L, H));
      } else if (below()) {
        // Measured from the range's own bound, so that a failing value does lie outside it.
        r.value = (w > 0 && w < lo) ? lo - ow() : lo - o(lo);
      } else {
        r.value = w > 0 ? hi + ow() : hi + o(hi);
      }
      break;
    }
    case Shape::bad: break;
  }
  // An offset from a threshold can pass what a patient shows (a Glasgow coma scale of 15.3 to
  // miss "< 13"): the value is cut to the limits when that keeps the condition's outcome.
  if (!nested) {
    float lower = r.value, upper = r.value;
    keepWithinLimits(s, slot.codeIndex, lower, upper);
    if (lower != r.value && conditionHoldsFor(s, slot, lower).holds == r.holds) r.value = lower;
  }
  return r;
}

// --- implied answers ---

void commitAnswer(FrameGeneration& g, const SlotCopy& slot, float value, AnswerList& target, AnswerList* pending) {
  const KnowledgeBase& kb = g.s.kb;
  if (pending == nullptr && &target == &g.lists.generatedAnswers) pending = &g.lists.pendingAnswers;
  const std::int16_t k0 = slot.codeIndex;
  if (k0 < 0 || k0 >= kb.codeCount) return;

  std::vector<std::int16_t> codes;
  const int depth = kb.codeDepth(k0);
  if (value <= 1.0f) {
    if (depth >= 1 && depth <= 3) {
      codes.push_back(k0);
      const int shared = depth + 2;
      for (std::int32_t j = k0 + 1; j < kb.codeCount; ++j) {
        if (!sameBytes(kb.codeBytes(static_cast<std::int16_t>(j)), kb.codeBytes(k0), shared)) break;
        codes.push_back(static_cast<std::int16_t>(j));
      }
    } else if (depth == 0) {
      for (std::int32_t j = k0 + 1; j < kb.codeCount; ++j) {
        if (!sameBytes(kb.codeBytes(static_cast<std::int16_t>(j)), kb.codeBytes(k0), 2)) break;
        codes.push_back(static_cast<std::int16_t>(j));
      }
    } else {
      codes.push_back(k0);
    }
  } else {
    codes.push_back(k0);
    std::uint8_t code[kCodeSize];
    std::memcpy(code, kb.codeBytes(k0), kCodeSize);
    auto cutAt = [&](int byte) {
      code[byte] = 0;
      const std::int16_t a = kb.findCode(code, kCodeSize);
      if (a >= 0) codes.push_back(a);
    };
    if (depth == 4) cutAt(5);
    if (depth >= 3 && depth <= 4) cutAt(4);
    if (depth >= 2 && depth <= 4) cutAt(3);
  }

  auto add = [&](const GeneratedAnswer& a) {
    if (!target.contains(a.codeIndex) && !target.add(a)) g.overflow = true;
  };
  for (std::int16_t k : codes) {
    if (pending) pending->remove(k);
    add({k, slot.tpr, slot.fpr, value});
    std::int32_t r = kb.findRelationKey(k);
    if (r < 0) continue;
    for (; r < kb.relationKeyCount && kb.relationKey(r) == k; ++r) {
      const std::uint8_t type = kb.relationType(r);
      float related;
      if ((type == 1 || type == 2) && value == 5.0f) related = 1.0f;
      else if (type == 3 && value > 0.0f) related = value;
      else continue;
      const std::int32_t first = kb.relationFirst(r);
      for (int n = 0; n < kb.relationCount(r); ++n) {
        const std::int16_t c = kb.relatedCode(first + n);
        if (c < 0 || c >= kb.codeCount || kb.isFrameCode(c)) continue;
        add({c, 0.0f, 0.0f, related});
      }
    }
  }
}

// --- bayesian frames ---

namespace {

struct SlotOutcome {
  bool ok = true;
  const char* reason = nullptr;
  bool known = false;
  bool yes = false;  // state yes, or the condition holds, or a value
  float value = 0;
};

enum class Forced { none, certain, impossible };

// The answer already decided for a code: generatedAnswers first, then the frame's own lists.
const GeneratedAnswer* knownAnswer(FrameGeneration& g, std::int16_t code, const AnswerList& own,
                                   const AnswerList& tentative) {
  for (const AnswerList* l : {static_cast<const AnswerList*>(&g.lists.generatedAnswers), &own, &tentative}) {
    const int i = l->find(code);
    if (i >= 0) return &(*l)[i];
  }
  return nullptr;
}


bool binsInTable(const KnowledgeBase& kb, const SlotCopy& sc) {
  const int bins = static_cast<std::uint8_t>(sc.groupSize);
  return bins > 0 && sc.detailIndex >= 0 && sc.detailIndex + bins <= kb.binCount();
}

SlotOutcome answerBayesSlot(FrameGeneration& g, SlotCopy& sc, bool present, float q, Forced forced,
                            int sharedDraw, bool useShared, const AnswerList& own, const AnswerList& tentative) {
  SimContext& s = g.s;
  const KnowledgeBase& kb = s.kb;
  SlotOutcome out;
  const bool sexHead = sc.kind == slotcopykind::condition && !g.lists.generatedAnswers.empty() &&
                       g.lists.generatedAnswers[0].codeIndex == sc.codeIndex;
  const GeneratedAnswer* known = sexHead ? nullptr : knownAnswer(g, sc.codeIndex, own, tentative);
  auto draw = [&] {
    if (forced == Forced::certain) return true;
    if (forced == Forced::impossible) return false;
    const long d = useShared ? sharedDraw : randomInteger(s, 0, 1000);
    return q * 1000.0f >= static_cast<float>(d);
  };

  switch (sc.kind) {
    case slotcopykind::plain:
      if (known) {
        out.known = true;
        out.value = known->value;
        out.yes = known->value > 1.0f;
      } else {
        out.yes = draw();
        out.value = out.yes ? 5.0f : 1.0f;
      }
      break;
    case slotcopykind::negated:
      // The slot's evidence is the finding's absence: a no answer puts it in force.
      if (known) {
        out.known = true;
        out.value = known->value;
        out.yes = known->value <= 1.0f;
      } else {
        out.yes = draw();
        out.value = out.yes ? 1.0f : 5.0f;
      }
      break;
    case slotcopykind::condition: {
      ConditionValue c;
      if (known) {
        out.known = true;
        c = conditionHoldsFor(s, sc, known->value);
      } else {
        c = generateConditionValue(g, sc, sexHead || draw());
        if (sexHead) g.lists.generatedAnswers[0].value = c.value;
      }
      if (!c.ok) {
        out.ok = false;
        out.reason = hangup::nonInterpretable;
        return out;
      }
      out.value = c.value;
      out.yes = c.holds;
      break;
    }
    case slotcopykind::binned: {
      if (!binsInTable(kb, sc)) {
        out.ok = false;
        out.reason = hangup::noRange;
        return out;
      }
      const int bins = static_cast<std::uint8_t>(sc.groupSize);
      int bin;
      if (known) {
        out.known = true;
        out.value = known->value;
        bin = binOfValue(kb, sc, known->value);
      } else {
        const long d = useShared ? sharedDraw : randomInteger(s, 0, 1000);
        float sum = 0;
        bin = bins - 1;
        for (int b = 0; b < bins; ++b) {
          sum += (present ? kb.binTPR(sc.detailIndex + b) : kb.binFPR(sc.detailIndex + b)) * 1000.0f;
          if (sum >= static_cast<float>(d)) {
            bin = b;
            break;
          }
        }
        float lower = kb.binLowerBound(sc.detailIndex + bin);
        float upper = bin + 1 < bins ? kb.binLowerBound(sc.detailIndex + bin + 1) : lower + 0.2f * lower;
        keepWithinLimits(s, sc.codeIndex, lower, upper);
        out.value = static_cast<float>(randomReal(s, lower, upper));
      }
      sc.tpr = kb.binTPR(sc.detailIndex + bin);
      sc.fpr = kb.binFPR(sc.detailIndex + bin);
      out.yes = true;
      break;
    }
    default:
      out.ok = false;
      out.reason = hangup::noRange;
      return out;
  }
  return out;
}

float bayesUpdate(float p, const SlotCopy& sc, bool yes) {
  const float a = yes ? sc.tpr : 1.0f - sc.tpr;
  const float b = yes ? sc.fpr : 1.0f - sc.fpr;
  const float den = a * p + (1.0f - p) * b;
  return den > 0.0f ? a * p / den : p;
}

}  // namespace

bool generateBayesianFrame(FrameGeneration& g, std::int16_t frame, float target, float extra, bool nested) {
  SimContext& s = g.s;
  const KnowledgeBase& kb = s.kb;
  if (nested) {
    if (target == 5.0f) target = 0.8f;
    else if (target == 1.0f) target = 0.2f;
  }
  const bool present = target > 0.21f;
  const int count = kb.frameItemCount(frame);
  const std::int32_t first = kb.frameFirstSlot(frame);
  if (count == 0) return false;

  const float p0 = kb.framePrior(frame);
  float boost = 1.0f;
  const int passes = nested ? 1 : kBayesPasses;
  const int base = g.lists.generatedAnswers.size();
  AnswerList own(kFrameListCapacity), tentative(kFrameListCapacity);
  bool reached = false;

  for (int pass = 0; pass < passes && !reached; ++pass) {
    float p = p0;
    own.clear();
    tentative.clear();
    if (!nested) g.lists.generatedAnswers.truncate(base);
    std::vector<SlotCopy> slots;
    slots.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) slots.push_back(copySlot(s, first + i));

    for (int i = 0; i < count;) {
      const SlotCopy& head = slots[static_cast<std::size_t>(i)];
      int members = 1;
      bool alternatives = false, shared = false;
      if (head.groupSize != 0 && head.kind != slotcopykind::binned) {
        alternatives = head.groupSize > 0;
        shared = !alternatives;
        members = std::min(alternatives ? head.groupSize : -head.groupSize, count - i);
      }
      const bool grouped = alternatives || shared;
      std::vector<Forced> forced(static_cast<std::size_t>(members), Forced::none);
      if (alternatives) {
        bool decidedYes = false;
        std::vector<int> open;
        for (int j = 0; j < members; ++j) {
          SlotCopy& m = slots[static_cast<std::size_t>(i + j)];
          const GeneratedAnswer* k = knownAnswer(g, m.codeIndex, own, tentative);
          if (!k) {
            open.push_back(j);
            continue;
          }
          if (m.kind == slotcopykind::condition) decidedYes |= conditionHoldsFor(s, m, k->value).holds;
          else if (m.kind == slotcopykind::negated) decidedYes |= k->value <= 1.0f;
          else decidedYes |= k->value > 1.0f;
        }
        int chosen = -1;
        if (!decidedYes && present && !open.empty()) {
          if (open.size() == 1) {
            chosen = open[0];
          } else {
            float total = 0;
            for (int j : open) total += slots[static_cast<std::size_t>(i + j)].tpr * 1000.0f;
            const float w = static_cast<float>(randomReal(s, 0, total));
            float sum = 0;
            chosen = open.back();
            for (int j : open) {
              sum += slots[static_cast<std::size_t>(i + j)].tpr * 1000.0f;
              if (sum >= w) {
                chosen = j;
                break;
              }
            }
          }
        }
        for (int j : open) forced[static_cast<std::size_t>(j)] = j == chosen ? Forced::certain : Forced::impossible;
      }
      const int sharedDraw = shared ? static_cast<int>(randomInteger(s, 0, 1000)) : 0;

      int evidenceMember = -1;  // the group member whose evidence counts
      std::vector<SlotOutcome> outcomes(static_cast<std::size_t>(members));
      for (int j = 0; j < members; ++j) {
        SlotCopy& sc = slots[static_cast<std::size_t>(i + j)];
        const float q = present ? sc.tpr * (isDemographic(kb, sc.codeIndex) ? 1.0f : boost) : sc.fpr;
        SlotOutcome out = answerBayesSlot(g, sc, present, q, forced[static_cast<std::size_t>(j)], sharedDraw, shared,
                                          own, tentative);
        if (!out.ok) {
          showHangup(g, out.reason, nameOf(s, sc.codeIndex));
          return false;
        }
        outcomes[static_cast<std::size_t>(j)] = out;
        if (!grouped) p = bayesUpdate(p, sc, out.yes);
        else if (evidenceMember < 0 && out.yes) evidenceMember = j;
        if (!out.known) {
          if (!nested) {
            commitAnswer(g, sc, out.value, g.lists.generatedAnswers);
          } else {
            sc.tpr *= extra;
            if (out.yes) commitAnswer(g, sc, out.value, own, &tentative);
            else if (!tentative.contains(sc.codeIndex) && !tentative.add({sc.codeIndex, sc.tpr, sc.fpr, out.value}))
              g.overflow = true;
          }
        }
        if (g.overflow) return false;
      }
      if (grouped) {
        if (evidenceMember < 0) evidenceMember = members - 1;
        const SlotCopy& sc = slots[static_cast<std::size_t>(i + evidenceMember)];
        p = bayesUpdate(p, sc, outcomes[static_cast<std::size_t>(evidenceMember)].yes);
      }
      i += members;
    }
    if (nested || p >= target) reached = true;
    else boost *= kBoostStep;
  }
  if (!reached) return false;
  if (nested) {
    for (const GeneratedAnswer& a : own.items())
      if (!g.lists.generatedAnswers.contains(a.codeIndex) && !g.lists.generatedAnswers.add(a)) g.overflow = true;
    for (const GeneratedAnswer& a : tentative.items())
      if (!g.lists.pendingAnswers.contains(a.codeIndex) && !g.lists.pendingAnswers.add(a)) g.overflow = true;
  }
  return !g.overflow;
}

namespace {

// A binned slot, whether or not a case has answered it (answered, its state is 24 or above).
bool binnedSlot(const KnowledgeBase& kb, std::int32_t slot) {
  const std::uint8_t st = kb.itemState(slot);
  return st == slotcopykind::binned || st >= 24;
}

// The largest likelihood ratio a slot can bring, as the generator counts its evidence: a binned
// slot by its best bin, any other by the better of its yes and no. Infinite when a ratio's
// false rate is 0 (the frame is then certain); negative when the slot brings nothing.
double bestRatio(const KnowledgeBase& kb, std::int32_t slot, bool yesOnly) {
  auto ratio = [](double a, double b) {
    if (b > 0) return a / b;
    return a > 0 ? std::numeric_limits<double>::infinity() : -1.0;
  };
  if (binnedSlot(kb, slot)) {
    double best = -1.0;
    const int bins = kb.itemGroupSize(slot);
    const std::int32_t from = kb.itemDetailIndex(slot);
    for (int b = 0; b < bins && from + b < kb.binCount(); ++b)
      best = std::max(best, ratio(kb.binTPR(from + b), kb.binFPR(from + b)));
    return best;
  }
  const double tpr = kb.itemTPR(slot), fpr = kb.itemFPR(slot);
  const double yes = ratio(tpr, fpr);
  return yesOnly ? yes : std::max(yes, ratio(1.0 - tpr, 1.0 - fpr));
}

}  // namespace

double highestDrawableProbability(const SimContext& s, std::int16_t frame) {
  const KnowledgeBase& kb = s.kb;
  if (kb.frameKind(frame) != framekind::bayesian) return 1.0;
  const int count = kb.frameItemCount(frame);
  const std::int32_t first = kb.frameFirstSlot(frame);
  const double p0 = kb.framePrior(frame);
  if (p0 >= 1.0) return 1.0;
  double odds = p0 / (1.0 - p0);
  for (int i = 0; i < count;) {
    const std::int32_t head = first + i;
    int members = 1;
    if (kb.itemGroupSize(head) != 0 && !binnedSlot(kb, head))
      members = std::min(std::abs(static_cast<int>(static_cast<std::int8_t>(kb.itemGroupSize(head)))), count - i);
    double best = -1.0;
    if (members == 1) {
      best = bestRatio(kb, head, false);
    } else {
      // Only one member's evidence counts: the first yes, or the last member's no.
      for (int j = 0; j < members; ++j) best = std::max(best, bestRatio(kb, head + j, true));
      const std::int32_t last = head + members - 1;
      const double tpr = kb.itemTPR(last), fpr = kb.itemFPR(last);
      if (fpr < 1.0) best = std::max(best, (1.0 - tpr) / (1.0 - fpr));
    }
    if (best == std::numeric_limits<double>::infinity()) return 1.0;
    if (best >= 0) odds *= best;
    i += members;
  }
  return odds / (1.0 + odds);
}

// --- logic frames ---

namespace {

struct PlannedAnswer {
  SlotCopy slot;
  float value = 0;
};

struct Node {
  std::vector<PlannedAnswer> answers;
  bool contradicts = false;       // some answer fails the outcome the frame needs
  bool firstContradicts = false;  // the first answer does
  std::int16_t leafCode = -1;     // a single test: its code
};

enum class Group { none, all, oneOf, list };

struct StackEntry {
  Group open = Group::none;  // an unresolved group
  Node node;                 // when open is none
  std::vector<Node> members;
};

class LogicWalker {
public:
  LogicWalker(FrameGeneration& g, std::int16_t frame, bool mustBeTrue, float extra, bool nested)
      : g_(g), s_(g.s), kb_(g.s.kb), frame_(frame), mustBeTrue_(mustBeTrue), extra_(extra), nested_(nested) {}

  // Builds the assignment; false on any failure (reason_ names a hang-up reason when there is one).
  bool run() {
    std::int32_t pos = kb_.framePcodeOffset(frame_);
    const std::int32_t last = kb_.pcodeLastOffset;
    if (pos < 0 || pos > last) return false;
    while (pos <= last) {
      const std::uint8_t b = kb_.pcodeAt(pos)[0];
      if (b == pcodeop::endPart || b == pcodeop::endLogic) return finish();
      if (b == pcodeop::operand) {
        if (pos + 2 > last || kb_.pcodeAt(pos)[1] != pcodeop::item || !test(pos)) return false;
      } else if (b == pcodeop::logicAnd || b == pcodeop::logicOr) {
        const bool isAnd = b == pcodeop::logicAnd;
        if (!join(isAnd == mustBeTrue_ ? Group::all : Group::oneOf)) return false;
        ++pos;
      } else if (b == pcodeop::listOrAdd) {
        if (!listSeparator(pos)) return false;
      } else {
        return false;
      }
    }
    return false;  // no end byte
  }

  const char* reason = nullptr;
  std::int16_t reasonCode = -1;

private:
  bool test(std::int32_t& pos) {
    const std::int32_t last = kb_.pcodeLastOffset;
    const std::uint8_t n = kb_.pcodeAt(pos + 2)[0];
    float k = 0;
    std::uint8_t op = 0;
    const int length = pos + 3 <= last ? decodeOperand(kb_.pcodeAt(pos + 3), last - (pos + 3) + 1, k, op) : 0;
    if (length == 0) return false;
    pos += 3 + length;
    const std::int32_t slot = kb_.slotOfItem(frame_, n);
    if (slot < 0) return false;
    SlotCopy sc = copySlot(s_, slot);
    if (nested_) sc.tpr = extra_;

    Node leaf;
    leaf.leafCode = sc.codeIndex;
    const int i = g_.lists.generatedAnswers.find(sc.codeIndex);
    PlannedAnswer a{sc, 0.0f};
    bool contradicts = false;
    switch (sc.kind) {
      case slotcopykind::plain:
      case slotcopykind::negated: {
        const bool wantYes = (sc.kind == slotcopykind::plain) == mustBeTrue_;
        if (i >= 0) {
          a.value = g_.lists.generatedAnswers[i].value;
          contradicts = (a.value > 1.0f) != wantYes;
        } else {
          a.value = wantYes ? 5.0f : 1.0f;
        }
        break;
      }
      case slotcopykind::condition: {
        const ConditionValue c = i >= 0 ? conditionHoldsFor(s_, sc, g_.lists.generatedAnswers[i].value)
                                        : generateConditionValue(g_, sc, mustBeTrue_);
        if (!c.ok) return fail(hangup::nonInterpretable, sc.codeIndex);
        a.value = c.value;
        contradicts = c.holds != mustBeTrue_;
        break;
      }
      default:
        return fail(hangup::noRange, sc.codeIndex);
    }
    leaf.answers.push_back(a);
    leaf.contradicts = leaf.firstContradicts = contradicts;
    StackEntry e;
    e.node = std::move(leaf);
    stack_.push_back(std::move(e));
    return true;
  }

  bool fail(const char* why, std::int16_t code) {
    reason = why;
    reasonCode = code;
    return false;
  }

  // The node an entry stands for, resolving an open all or one-of group.
  bool resolve(StackEntry& e, Node& out) {
    switch (e.open) {
      case Group::none: out = std::move(e.node); return true;
      case Group::all: out = allOf(e.members); return true;
      case Group::oneOf: return oneOf(e.members, out);
      case Group::list: return false;  // a list without its count
    }
    return false;
  }

  static Node allOf(std::vector<Node>& members) {
    Node n;
    for (std::size_t m = 0; m < members.size(); ++m) {
      for (const PlannedAnswer& a : members[m].answers) {
        auto same = std::find_if(n.answers.begin(), n.answers.end(),
                                 [&](const PlannedAnswer& b) { return b.slot.codeIndex == a.slot.codeIndex; });
        if (same == n.answers.end()) n.answers.push_back(a);
        else if (a.slot.kind != slotcopykind::condition && (same->value > 1.0f) != (a.value > 1.0f))
          n.contradicts = true;  // one code asked both ways
      }
      n.contradicts |= members[m].contradicts;
      if (m == 0) n.firstContradicts = members[m].firstContradicts;
    }
    return n;
  }

  bool oneOf(std::vector<Node>& members, Node& out) {
    std::vector<std::size_t> left(members.size());
    std::iota(left.begin(), left.end(), 0);
    while (!left.empty()) {
      const auto pick = static_cast<std::size_t>(randomInteger(s_, 0, static_cast<long>(left.size())));
      const std::size_t m = left[pick];
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
      if (!members[m].contradicts) {
        out = std::move(members[m]);
        return true;
      }
    }
    return false;
  }

  bool pop(Node& out) {
    if (stack_.empty()) return false;
    StackEntry e = std::move(stack_.back());
    stack_.pop_back();
    return resolve(e, out);
  }

  bool join(Group type) {
    if (stack_.size() < 2) return false;
    StackEntry right = std::move(stack_.back());
    stack_.pop_back();
    StackEntry& left = stack_.back();
    std::vector<Node> incoming;
    if (right.open == type) {
      incoming = std::move(right.members);
    } else {
      Node n;
      if (!resolve(right, n)) return false;
      incoming.push_back(std::move(n));
    }
    if (left.open != type) {
      Node n;
      if (!resolve(left, n)) return false;
      left = StackEntry{};
      left.open = type;
      left.members.push_back(std::move(n));
    }
    for (Node& n : incoming) {
      const Node& prev = left.members.back();
      // Two tests of one item joined directly: the first stands for both.
      if (n.leafCode >= 0 && prev.leafCode == n.leafCode) continue;
      left.members.push_back(std::move(n));
    }
    if (left.members.size() == 1) {
      Node only = std::move(left.members.front());
      left = StackEntry{};
      left.node = std::move(only);
    }
    return true;
  }

  bool listSeparator(std::int32_t& pos) {
    const std::int32_t last = kb_.pcodeLastOffset;
    if (stack_.size() < 2) return false;
    Node right;
    if (!pop(right)) return false;
    StackEntry& left = stack_.back();
    if (left.open != Group::list) {
      Node n;
      if (!resolve(left, n)) return false;
      left = StackEntry{};
      left.open = Group::list;
      left.members.push_back(std::move(n));
    }
    left.members.push_back(std::move(right));
    const std::int32_t next = pos + 1;
    if (next + 1 <= last && kb_.pcodeAt(next)[0] == pcodeop::operand && kb_.pcodeAt(next)[1] == pcodeop::item) {
      pos = next;
      return true;
    }
    float c = 0;
    std::uint8_t op = 0;
    const int length = next <= last ? decodeOperand(kb_.pcodeAt(next), last - next + 1, c, op) : 0;
    if (length == 0) return false;
    if (op == pcodeop::above) c += 1.0f;
    else if (op != pcodeop::atLeast) return false;
    pos = next + length;
    return closeList(left, c);
  }

  // Whether the member's answers leave the tests of the members already taken as they need.
  bool agreesWith(const std::vector<Node>& taken, const Node& member) const {
    for (const PlannedAnswer& a : member.answers)
      for (const Node& n : taken)
        for (const PlannedAnswer& b : n.answers) {
          if (b.slot.codeIndex != a.slot.codeIndex) continue;
          const bool agrees = a.slot.kind == slotcopykind::condition
                                  ? conditionHoldsFor(s_, a.slot, b.value).holds == mustBeTrue_
                                  : (a.value > 1.0f) == (b.value > 1.0f);
          if (!agrees) return false;
        }
    return true;
  }

  bool closeList(StackEntry& e, float c) {
    std::vector<Node>& members = e.members;
    const int m = static_cast<int>(members.size());
    if (!(c >= 0.0f) || c > static_cast<float>(m) + 1.0f) return false;
    const int needed = mustBeTrue_ ? static_cast<int>(c) : m - static_cast<int>(c) + 1;
    if (needed > m) return false;
    std::vector<int> pool(static_cast<std::size_t>(m));
    std::iota(pool.begin(), pool.end(), 0);
    std::vector<std::pair<int, int>> ranked;  // rank, member
    int late = 100;
    for (int k = 0; k < m; ++k) {
      if (members[static_cast<std::size_t>(k)].firstContradicts) {
        ranked.push_back({late++, k});
        continue;
      }
      const auto pick = static_cast<std::size_t>(randomInteger(s_, 0, static_cast<long>(pool.size())));
      ranked.push_back({pool[pick], k});
      pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    std::stable_sort(ranked.begin(), ranked.end());
    // Two members that test one finding ("temperature > 38", "temperature < 36") cannot both
    // be given their outcome: a member whose answers the members already taken contradict is
    // passed over while others remain.
    std::vector<Node> chosen;
    std::vector<int> passed;
    for (const auto& [rank, k] : ranked) {
      if (static_cast<int>(chosen.size()) >= needed) break;
      Node& member = members[static_cast<std::size_t>(k)];
      if (agreesWith(chosen, member)) chosen.push_back(std::move(member));
      else passed.push_back(k);
    }
    for (std::size_t k = 0; k < passed.size() && static_cast<int>(chosen.size()) < needed; ++k)
      chosen.push_back(std::move(members[static_cast<std::size_t>(passed[k])]));
    Node n = chosen.size() == 1 ? std::move(chosen.front()) : allOf(chosen);
    e = StackEntry{};
    e.node = std::move(n);
    return true;
  }

  bool finish() {
    if (stack_.size() != 1) return false;
    Node n;
    if (!pop(n)) return false;
    // A node that cannot give the logic its outcome would leave a patient the frame does not
    // permit: the frame fails and the try starts again.
    if (n.contradicts) return false;
    for (const PlannedAnswer& a : n.answers) commitAnswer(g_, a.slot, a.value, g_.lists.generatedAnswers);
    return !g_.overflow;
  }

  FrameGeneration& g_;
  SimContext& s_;
  const KnowledgeBase& kb_;
  std::int16_t frame_;
  bool mustBeTrue_;
  float extra_;
  bool nested_;
  std::vector<StackEntry> stack_;
};

}  // namespace

bool generateLogicFrame(FrameGeneration& g, std::int16_t frame, float target, float extra, bool nested) {
  const bool mustBeTrue = target == 5.0f || (target != 1.0f && target > 0.5f);
  LogicWalker w(g, frame, mustBeTrue, extra, nested);
  if (w.run()) return true;
  if (w.reason) showHangup(g, w.reason, nameOf(g.s, w.reasonCode));
  return false;
}

int generateFrameAnswers(FrameGeneration& g, std::int16_t frameCode, float target, float extra, bool nested) {
  const KnowledgeBase& kb = g.s.kb;
  const std::int16_t frame = kb.frameOfCode(frameCode);
  if (frame < 0) return 1;  // a frame-class code without a frame: nothing to answer
  bool ok = true;
  switch (kb.frameKind(frame)) {
    case framekind::bayesian: ok = generateBayesianFrame(g, frame, target, extra, nested); break;
    case framekind::boolean: ok = generateLogicFrame(g, frame, nested ? target : 5.0f, extra, nested); break;
    case framekind::value:
      // A yes/no value frame ("... then 5 else 1") drawn for its caller is answered as boolean
      // logic, any other as the number drawn, so that the findings it is computed from bear
      // out the answer drawn.
      if (nested && isYesNoValueFrame(kb, frame)) ok = generateLogicFrame(g, frame, target, extra, nested);
      else if (nested) generateValueFrame(g, frame, target, extra);
      break;
    default: break;
  }
  if (ok) return 1;
  showHangup(g, hangup::frameAnswers, nameOf(g.s, frameCode));
  return 0;
}

}  // namespace zorad
