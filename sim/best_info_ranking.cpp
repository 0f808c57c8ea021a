#include "sim/best_info_ranking.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "case/case_record.h"
#include "inference/frame_evaluation.h"
#include "sim/sim_context.h"

namespace zorad {
namespace {

constexpr std::uint8_t kHistoryClass = 1;
constexpr std::uint8_t kExamClass = 6;
constexpr std::uint8_t kEqualsByte = '=';
constexpr float kNearEqualFactor = 2.0f;

bool decided(const KnowledgeBase& kb, std::int16_t frame) {
  return kb.closenessToTrue(frame) > kDecidedAbove || kb.closenessToFalse(frame) > kDecidedAbove;
}

bool isAnswered(std::uint8_t st) { return !isUnanswered(st); }

// The nested frame of a code, or -1.
std::int16_t frameOfFrameCode(const KnowledgeBase& kb, std::int16_t codeIndex) {
  if (!kb.isFrameCode(codeIndex)) return -1;
  return kb.findFrame(kb.codeBytes(codeIndex));
}

// A quotient that is 0 rather than undefined when both parts are 0.
float quotient(float n, float d) { return n == 0.0f && d == 0.0f ? 0.0f : n / d; }

// Scores are compared and sorted: a score that is not a number counts as nothing.
float clean(float x) { return std::isnan(x) ? 0.0f : x; }

// A value frame may be proposed for the category when its slots, walked in order, leave the
// verdict true; nested frames give their own verdict.
bool valueFrameQualifies(const KnowledgeBase& kb, std::int16_t frame, InfoCategory category, int level) {
  bool verdict = false;
  if (level >= kReferenceLevels) return verdict;
  const std::int32_t first = kb.frameFirstSlot(frame);
  const int n = kb.frameItemCount(frame);
  for (int k = 0; k < n; ++k) {
    const std::int16_t ci = kb.itemCodeIndex(first + k);
    if (kb.isFrameCode(ci)) {
      const std::int16_t nested = kb.findFrame(kb.codeBytes(ci));
      if (nested >= 0) verdict = valueFrameQualifies(kb, nested, category, level + 1);
      continue;
    }
    if (isAnswered(kb.codeStatus(ci))) continue;
    const std::uint8_t cls = kb.codeBytes(ci)[0];
    if (category == InfoCategory::test) {
      if (cls != kHistoryClass && cls != kExamClass) verdict = true;
    } else {
      verdict = categoryMatch(kb, category, ci);
    }
  }
  return verdict;
}

// One weighed slot with what the second pass needs about it.
struct Weighed {
  ItemCandidate c;
  int subKind = slotkind::finding;
  std::int16_t nested = -1;
};

// The winner followed by the later plain findings that are nearly as useful: half its ranking
// score or more at no more than twice its cost.
void winnerWithNearEqual(const Weighed* list, int count, int winner, std::uint8_t kind, RankResult& out) {
  out.count = 0;
  const ItemCandidate& w = list[winner].c;
  const float score = rankingScore(w, kind);
  out.items[out.count++] = w;
  for (int i = winner + 1; i < count && out.count < kRankResults; ++i) {
    const Weighed& x = list[i];
    if (x.subKind != slotkind::finding) continue;
    if (rankingScore(x.c, kind) * kNearEqualFactor >= score && x.c.cost <= kNearEqualFactor * w.cost)
      out.items[out.count++] = x.c;
  }
}

}  // namespace

bool isUnanswered(std::uint8_t st) { return st == status::notSet || (st >= 6 && st <= 29); }

float rankingScore(const ItemCandidate& c, std::uint8_t rankedFrameKind) {
  return rankedFrameKind == framekind::bayesian ? c.gainScore : c.itemScore;
}

bool categoryMatch(const KnowledgeBase& kb, InfoCategory category, std::int16_t codeIndex) {
  if (!isUnanswered(kb.codeStatus(codeIndex))) return false;
  const std::uint8_t cls = kb.codeBytes(codeIndex)[0];
  switch (category) {
    case InfoCategory::any:
      return true;
    case InfoCategory::history:
      return cls == kHistoryClass;
    case InfoCategory::physicalExam:
      return cls == kExamClass;
    case InfoCategory::test:
      return cls != kHistoryClass && cls != kExamClass;
    case InfoCategory::historyOrExam:
      return cls == kHistoryClass || cls == kExamClass;
  }
  return false;
}

float dollarCharge(SimContext& s, std::int16_t codeIndex) {
  const KnowledgeBase& kb = s.kb;
  const std::uint8_t* code = kb.codeBytes(codeIndex);
  // A negative charge would make the cost's square root undefined: it counts as none.
  auto charge = [&](std::int16_t ci) { return static_cast<float>(std::max<std::int16_t>(kb.testCost(ci), 0)); };
  float d = charge(codeIndex);
  if ((code[0] == kHistoryClass && code[1] != kEqualsByte) || code[0] == kExamClass) return d;
  // A test: the charges of the orders above it that the case has not obtained yet.
  for (int k = kb.codeDepth(codeIndex) - 1; k >= 0; --k) {
    std::uint8_t ancestor[kCodeSize];
    std::memcpy(ancestor, code, kCodeSize);
    for (int b = k + 2; b < kCodeSize; ++b) ancestor[b] = 0;
    const std::int16_t a = kb.findCode(ancestor, kCodeSize);
    if (a < 0) continue;
    if (k > 0) {
      const std::uint8_t st = kb.codeStatus(a);
      if (isAnswered(st) && st != status::unknown) break;
    } else if (hasAnsweredSibling(s, codeIndex)) {
      break;
    }
    d += charge(a);
  }
  return d;
}

float itemCost(SimContext& s, std::int16_t codeIndex) {
  if (s.kb.isFrameCode(codeIndex)) return 1.0f;
  float d = dollarCharge(s, codeIndex);
  if (d == 0.0f) d = 1.0f;
  return d == 1.0f ? 1.0f : std::sqrt(d);
}

ItemRatios itemRatios(SimContext& s, std::int32_t slot, float assumedTrue, float assumedFalse) {
  KnowledgeBase& kb = s.kb;
  ItemRatios r;
  const std::uint8_t st = kb.itemState(slot);
  if (st == itemstate::binned || st >= itemstate::firstBinApplied) {
    // The strongest bin is put in force first, and stays.
    if (st == itemstate::binned) selectStrongestBin(kb, slot);
    const float tpr = kb.itemTPR(slot), fpr = kb.itemFPR(slot);
    r.supports = tpr >= fpr;
    r.ratio1 = r.supports ? quotient(tpr, fpr) : quotient(fpr, tpr);
    r.ratio2 = 0.0f;
  } else {
    const float tpr = kb.itemTPR(slot), fpr = kb.itemFPR(slot);
    if (tpr >= fpr) {
      r.supports = true;
      r.ratio1 = quotient(tpr, fpr);
      r.ratio2 = quotient(1.0f - fpr, 1.0f - tpr);
    } else {
      r.ratio1 = quotient(fpr, tpr);
      r.ratio2 = quotient(1.0f - tpr, 1.0f - fpr);
    }
  }
  const std::int16_t nested = frameOfFrameCode(kb, kb.itemCodeIndex(slot));
  if (nested >= 0) {
    const float t = kb.closenessToTrue(nested), f = kb.closenessToFalse(nested);
    const float a = assumedTrue, b = assumedFalse;
    if (t < 1.0f) {
      if (r.supports)
        r.ratio1 = a > t ? r.ratio1 * ((a - t) / (1.0f - t)) : 0.0f;
      else
        r.ratio2 = b > f ? r.ratio2 * ((b - f) / (1.0f - f)) : 0.0f;
    }
    if (f < 1.0f) r.ratio2 = b > f ? r.ratio2 * ((b - f) / (1.0f - f)) : 0.0f;
  }
  return r;
}

void groupCheck(SimContext& s, std::int32_t slot, float& ratio) {
  KnowledgeBase& kb = s.kb;
  const std::uint8_t st = kb.itemState(slot);
  if (st == itemstate::binned || st >= itemstate::firstBinApplied) return;
  if (kb.itemGroupSize(slot) == 0 && kb.itemGroupLink(slot) == 0) return;
  const std::int32_t head = kb.itemGroupSize(slot) != 0 ? slot : slot - kb.itemGroupLink(slot);
  if (head < 0) return;
  const std::int32_t member = head + kb.itemGroupLink(head);
  if (member >= kb.slotCount) return;
  const std::uint8_t memberState = kb.itemState(member);
  if (memberState <= itemstate::binned) return;
  float a = 1.0f, b = 1.0f;
  const std::int16_t nested = frameOfFrameCode(kb, kb.itemCodeIndex(member));
  if (nested >= 0) {
    a = kb.closenessToTrue(nested);
    b = kb.closenessToFalse(nested);
  }
  const ItemRatios m = itemRatios(s, member, a, b);
  const bool absentInForce =
      memberState == itemstate::absenceApplied || memberState == itemstate::conditionFalseApplied;
  const float reference = absentInForce ? m.ratio2 : m.ratio1;
  if (!(ratio > reference)) ratio = 0.0f;
}

float trialGain(SimContext& s, ItemReference& ref, std::int32_t slot, float& cost, float& assumedTrue,
                float& assumedFalse) {
  ref[3] = s.kb.itemNumber(slot);
  cost = itemCost(s, s.kb.itemCodeIndex(slot));
  const WhatIfOutcome trial = whatIfFrameForItem(s, ref.data(), {assumedTrue, assumedFalse});
  assumedTrue = trial.closeness.toTrue;
  assumedFalse = trial.closeness.toFalse;
  return trial.movement / cost;
}

void scoreBayesianSlot(SimContext& s, ItemReference& ref, std::int16_t& answer, int subKind, std::int32_t slot,
                       bool recalc, float& itemScore, float& gainScore, float& cost, float& assumedTrue,
                       float& assumedFalse) {
  const ItemRatios r = recalc ? itemRatios(s, slot, assumedTrue, assumedFalse) : itemRatios(s, slot, 1.0f, 1.0f);
  std::int16_t chosen;
  float ratio;
  switch (static_cast<SearchGoal>(answer)) {
    case SearchGoal::confirm:
      chosen = r.supports ? trialanswer::yes : trialanswer::no;
      break;
    case SearchGoal::ruleOut:
      chosen = r.supports ? trialanswer::no : trialanswer::yes;
      break;
    default:
      chosen = r.ratio1 >= r.ratio2 ? trialanswer::yes : trialanswer::no;
      break;
  }
  ratio = chosen == trialanswer::yes ? r.ratio1 : r.ratio2;
  groupCheck(s, slot, ratio);
  if ((subKind == slotkind::finding || subKind == slotkind::valueFrame) && !recalc) {
    assumedTrue = chosen == trialanswer::yes ? 1.0f : 0.0f;
    assumedFalse = chosen == trialanswer::yes ? 0.0f : 1.0f;
    itemScore = trialGain(s, ref, slot, cost, assumedTrue, assumedFalse);
  } else {
    cost = 1.0f;
    itemScore = 0.0f;
  }
  gainScore = ratio / cost;
  answer = chosen;
}

float valueFrameCost(SimContext& s, std::int16_t valueFrame) {
  const KnowledgeBase& kb = s.kb;
  float largest = 0.0f;
  const std::int32_t first = kb.frameFirstSlot(valueFrame);
  const int n = kb.frameItemCount(valueFrame);
  for (int k = 0; k < n; ++k) {
    const std::int16_t ci = kb.itemCodeIndex(first + k);
    if (!kb.isFrameCode(ci)) {
      if (isUnanswered(kb.codeStatus(ci))) largest = std::max(largest, itemCost(s, ci));
      continue;
    }
    const std::int16_t nested = kb.findFrame(kb.codeBytes(ci));
    if (nested < 0 || decided(kb, nested)) continue;
    // One level down only: a frame there costs 1.0.
    const std::int32_t nestedFirst = kb.frameFirstSlot(nested);
    const int nestedCount = kb.frameItemCount(nested);
    for (int j = 0; j < nestedCount; ++j) {
      const std::int16_t cj = kb.itemCodeIndex(nestedFirst + j);
      if (kb.isFrameCode(cj))
        largest = std::max(largest, 1.0f);
      else if (isUnanswered(kb.codeStatus(cj)))
        largest = std::max(largest, itemCost(s, cj));
    }
  }
  return largest;
}

void rankFrameItems(SimContext& s, ReferenceStack& refs, InfoCategory category, SearchGoal goal, int& depth,
                    RankResult& results, FramePath& path) {
  KnowledgeBase& kb = s.kb;
  results.count = 0;
  ItemReference& ref = refs.levels[static_cast<std::size_t>(depth)];
  const std::int16_t frame = kb.findFrame(ref.data());
  if (depth < kFramePathLength) path.frames[static_cast<std::size_t>(depth)] = frame;
  if (frame < 0) return;
  const std::uint8_t kind = kb.frameKind(frame);
  const bool bayesian = kind == framekind::bayesian;
  const std::int32_t first = kb.frameFirstSlot(frame);
  const int slots = kb.frameItemCount(frame);

  // First pass: weigh every open slot.
  Weighed list[kFrameCandidates];
  int count = 0;
  for (int k = 0; k < slots && count < kFrameCandidates; ++k) {
    const std::int32_t slot = first + k;
    const std::int16_t ci = kb.itemCodeIndex(slot);
    Weighed w;
    bool weigh;
    if (kb.isFrameCode(ci)) {
      w.nested = kb.findFrame(kb.codeBytes(ci));
      if (w.nested < 0 || decided(kb, w.nested)) continue;
      w.subKind = kb.frameKind(w.nested);
      if (w.subKind == slotkind::valueFrame)
        weigh = valueFrameQualifies(kb, w.nested, category, 0);
      else
        weigh = (w.subKind == slotkind::bayesianFrame || w.subKind == slotkind::booleanFrame) &&
                kb.codeStatus(ci) != status::notApplicable;
    } else {
      weigh = categoryMatch(kb, category, ci);
    }
    if (!weigh) continue;

    ItemCandidate& c = w.c;
    c.slot = slot;
    c.frame = frame;
    if (bayesian) {
      std::int16_t answer = static_cast<std::int16_t>(goal);
      float a = 1.0f, b = 1.0f;
      scoreBayesianSlot(s, ref, answer, w.subKind, slot, false, c.itemScore, c.gainScore, c.cost, a, b);
      c.answer = answer;
      c.trialTrue = a;
      c.trialFalse = b;
    } else {
      const bool plain = w.subKind == slotkind::finding;
      float yesTrue = 1.0f, yesFalse = plain ? 0.0f : kb.closenessToFalse(w.nested);
      float noTrue = plain ? 0.0f : kb.closenessToTrue(w.nested), noFalse = 1.0f;
      float yesScore = 0.0f, noScore = 0.0f;
      c.cost = itemCost(s, ci);
      if (goal == SearchGoal::either || goal == SearchGoal::confirm)
        yesScore = trialGain(s, ref, slot, c.cost, yesTrue, yesFalse);
      if (goal == SearchGoal::either || goal == SearchGoal::ruleOut)
        noScore = trialGain(s, ref, slot, c.cost, noTrue, noFalse);
      const bool yes = yesScore >= noScore;
      c.answer = yes ? trialanswer::yes : trialanswer::no;
      c.itemScore = yes ? yesScore : noScore;
      c.trialTrue = yes ? yesTrue : noTrue;
      c.trialFalse = yes ? yesFalse : noFalse;
      c.gainScore = 0.0f;
    }
    c.itemScore = clean(c.itemScore);
    c.gainScore = clean(c.gainScore);
    list[count++] = w;
  }
  if (count == 0) return;
  // Equal scores keep slot order, so a search gives the same answer every time.
  std::stable_sort(list, list + count, [&](const Weighed& x, const Weighed& y) {
    return rankingScore(x.c, kind) > rankingScore(y.c, kind);
  });

  // The first positive plain finding bounds the second pass.
  int bound = -1;
  for (int i = 0; i < count; ++i)
    if (list[i].subKind == slotkind::finding && rankingScore(list[i].c, kind) > 0.0f) {
      bound = i;
      break;
    }
  if (bound == 0) {
    winnerWithNearEqual(list, count, 0, kind, results);
    return;
  }
  float best = bound > 0 ? rankingScore(list[bound].c, kind) : 0.0f;
  const int last = bound > 0 ? bound : count - 1;

  RankResult& chosen = results;  // the best result so far
  for (int i = 0; i <= last; ++i) {
    const Weighed& w = list[i];
    if (w.subKind == slotkind::valueFrame) {
      const float j = valueFrameCost(s, w.nested);
      ItemCandidate c = w.c;
      c.itemScore = j <= 0.0f ? 0.0f : c.itemScore / j;
      c.gainScore = j <= 0.0f ? 0.0f : c.gainScore / j;
      const float score = rankingScore(c, kind);
      if (score > best) {
        if (depth + 1 < kFramePathLength) path.frames[static_cast<std::size_t>(depth + 1)] = w.nested;
        best = score;
        c.frame = w.nested;
        c.cost = j;
        chosen.count = 0;
        chosen.items[chosen.count++] = c;
      }
    } else if (w.subKind == slotkind::bayesianFrame || w.subKind == slotkind::booleanFrame) {
      // Descend: both answers from the hypothesis, the candidate's own one deeper down.
      const std::int16_t answers[2] = {depth == 0 ? trialanswer::yes : w.c.answer, trialanswer::no};
      const int tries = depth == 0 ? 2 : 1;
      for (int t = 0; t < tries; ++t) {
        const std::int16_t answer = answers[t];
        ++depth;
        if (depth >= kReferenceLevels) {
          s.messenger.showInfo(kStackOverflow);
          --depth;
          break;
        }
        const std::uint8_t* key = kb.frameKey(w.nested);
        refs.levels[static_cast<std::size_t>(depth)] = {key[0], key[1], key[2], kNoItemNumber};
        FramePath deeperPath = path;
        if (!(rankingScore(w.c, kind) > best)) {
          --depth;
          break;
        }
        RankResult sub;
        rankFrameItems(s, refs, category, static_cast<SearchGoal>(answer), depth, sub, deeperPath);
        --depth;
        if (sub.empty()) continue;
        // The worth of the deeper winner for this frame.
        const float subTrue = sub.first().trialTrue, subFalse = sub.first().trialFalse;
        const float subCost = sub.first().cost;
        float a = subTrue, b = subFalse, nestedCost = 1.0f;
        const float gain = trialGain(s, ref, w.c.slot, nestedCost, a, b);
        float gainScore;
        if (bayesian) {
          const ItemRatios r = itemRatios(s, w.c.slot, subTrue, subFalse);
          float ratio = answer == trialanswer::yes ? r.ratio1 : r.ratio2;
          groupCheck(s, w.c.slot, ratio);
          gainScore = clean(ratio / subCost);
        } else {
          gainScore = clean(gain / subCost);
        }
        const float itemScore = clean(gain / subCost);
        const float score = bayesian ? gainScore : itemScore;
        if (score > best) {
          path = deeperPath;
          best = score;
          chosen = sub;
          for (int k = 0; k < chosen.count; ++k) {
            ItemCandidate& c = chosen.items[static_cast<std::size_t>(k)];
            c.itemScore = itemScore;
            c.gainScore = gainScore;
            c.trialTrue = a;
            c.trialFalse = b;
          }
        }
      }
    } else if (rankingScore(w.c, kind) > 0.0f && rankingScore(w.c, kind) >= best) {
      winnerWithNearEqual(list, count, i, kind, chosen);
      break;
    }
  }
}

void rankHypothesis(SimContext& s, std::int16_t frame, InfoCategory category, SearchGoal goal, RankResult& results,
                    FramePath& path) {
  ReferenceStack refs;
  const std::uint8_t* key = s.kb.frameKey(frame);
  refs.levels[0] = {key[0], key[1], key[2], kNoItemNumber};
  int depth = 0;
  rankFrameItems(s, refs, category, goal, depth, results, path);
}

}  // namespace zorad
