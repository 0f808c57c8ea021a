// Scoring of requests and hypotheses. A requested finding is found wherever it occurs in the
// hypothesis's frames; the effect of answering it yes or no is carried up through the nested
// frames by trial evaluations, and the top slot's likelihood ratio (bayesian hypothesis) or
// trial gain (logic hypothesis) per cost is its score.
#include "sim/request_scoring.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "case/differential.h"
#include "inference/frame_evaluation.h"
#include "sim/sim_context.h"

namespace zorad {

namespace {

constexpr int kMaxOccurrences = 20;
constexpr int kMaxChain = 16;

struct Level {
  std::int32_t slot;
  std::int16_t frame;
};
using Chain = std::vector<Level>;  // from the matching slot up to the hypothesis

bool matches(const KnowledgeBase& kb, std::int16_t slotCode, std::int16_t x, bool recalc) {
  if (recalc) return slotCode == x;
  if (kb.isFrameCode(slotCode)) return false;
  const int n = kb.codeBytes(x)[0] == 1 ? std::min<int>(kb.codeDepth(x) + 2, kCodeSize) : 2;
  return std::memcmp(kb.codeBytes(slotCode), kb.codeBytes(x), static_cast<std::size_t>(n)) == 0;
}

void findOccurrences(SimContext& s, std::int16_t frame, std::int16_t x, bool recalc, Chain& path,
                     std::vector<Chain>& out, bool& warned) {
  const KnowledgeBase& kb = s.kb;
  const std::int32_t first = kb.frameFirstSlot(frame);
  for (int i = 0; i < kb.frameItemCount(frame) && static_cast<int>(out.size()) < kMaxOccurrences; ++i) {
    const std::int32_t slot = first + i;
    const std::int16_t c = kb.itemCodeIndex(slot);
    path.push_back({slot, frame});
    if (matches(kb, c, x, recalc)) {
      Chain chain(path.rbegin(), path.rend());
      out.push_back(chain);
    } else if (kb.isFrameCode(c)) {
      const std::int16_t nested = kb.frameOfCode(c);
      if (nested >= 0 && nested != frame && !(recalc && kb.frameKind(nested) == framekind::value)) {
        if (static_cast<int>(path.size()) >= kMaxChain) {
          if (!warned) s.messenger.showInfo(kNestedTooDeep);
          warned = true;
        } else {
          findOccurrences(s, nested, x, recalc, path, out, warned);
        }
      }
    }
    path.pop_back();
  }
}

ItemReference referenceOf(const KnowledgeBase& kb, std::int16_t frame, std::int32_t slot) {
  const std::uint8_t* key = kb.frameKey(frame);
  return {key[0], key[1], key[2], kb.itemNumber(slot)};
}

int subKindOf(const KnowledgeBase& kb, std::int16_t code) {
  if (!kb.isFrameCode(code)) return slotkind::finding;
  const std::int16_t f = kb.frameOfCode(code);
  if (f < 0) return slotkind::finding;
  switch (kb.frameKind(f)) {
    case framekind::bayesian: return slotkind::bayesianFrame;
    case framekind::boolean: return slotkind::booleanFrame;
    default: return slotkind::valueFrame;
  }
}

}  // namespace

std::int16_t frameOfKey(const SimContext& s, const std::uint8_t* key) {
  std::uint8_t code[kCodeSize] = {key[0], key[1], key[2], 0, 0, 0};
  return s.kb.findFrame(code);
}

int requestCategory(const SimContext& s, std::int16_t codeIndex) {
  const std::uint8_t cls = s.kb.codeBytes(codeIndex)[0];
  return cls == 1 ? 0 : cls == 6 ? 1 : 2;
}

float requestRankingScore(const SimContext& s, std::int16_t hypothesis, const ScoredRequest& r) {
  return s.kb.frameKind(hypothesis) == framekind::bayesian ? r.gainScore : r.itemScore;
}

std::vector<ScoredRequest> scoreRequests(SimContext& s, std::int16_t hypothesis,
                                         const std::vector<std::int16_t>& candidates, bool recalc) {
  KnowledgeBase& kb = s.kb;
  const bool bayesian = kb.frameKind(hypothesis) == framekind::bayesian;
  std::vector<ScoredRequest> out;
  bool warned = false;
  for (std::int16_t x : candidates) {
    ScoredRequest r;
    r.codeIndex = x;
    std::vector<Chain> occurrences;
    Chain path;
    findOccurrences(s, hypothesis, x, recalc, path, occurrences, warned);
    float best = -1.0f, bestGain = 0.0f;
    for (const Chain& chain : occurrences) {
      Closeness yes = Closeness::yes(), no = Closeness::no();
      float gainYes = 0, gainNo = 0, cost = -1.0f;
      for (std::size_t k = 0; k < chain.size(); ++k) {
        const Level& lv = chain[k];
        const bool top = k + 1 == chain.size();
        if (kb.frameKind(lv.frame) == framekind::value) {
          yes = Closeness::yes();
          no = Closeness::no();
          cost = std::max(cost, valueFrameCost(s, lv.frame));
          continue;
        }
        if (top && bayesian) break;
        const ItemReference ref = referenceOf(kb, lv.frame, lv.slot);
        const WhatIfOutcome ifYes = whatIfFrameForItem(s, ref.data(), yes);
        const WhatIfOutcome ifNo = whatIfFrameForItem(s, ref.data(), no);
        gainYes = ifYes.movement;
        yes = ifYes.closeness;
        gainNo = ifNo.movement;
        no = ifNo.closeness;
      }
      if (cost < 0) cost = itemCost(s, x);
      if (!(cost > 0)) cost = 1.0f;
      float yesScore, noScore, yesGainScore, noGainScore;
      if (bayesian) {
        const Level& topLevel = chain.back();
        ItemReference ref = referenceOf(kb, hypothesis, topLevel.slot);
        const int sub = subKindOf(kb, kb.itemCodeIndex(topLevel.slot));
        auto ratioFor = [&](std::int16_t goal, Closeness pair, float chainGain, float& gainValue) {
          std::int16_t answer = goal;
          float item = 0, ratioPerCost = 0, slotCost = 1.0f;
          scoreBayesianSlot(s, ref, answer, sub, topLevel.slot, recalc, item, ratioPerCost, slotCost, pair.toTrue, pair.toFalse);
          gainValue = chain.size() == 1 && !recalc ? item * slotCost : chainGain;
          return ratioPerCost * slotCost;
        };
        float g1 = 0, g2 = 0;
        const float r1 = ratioFor(trialanswer::yes, yes, gainYes, g1);
        const float r2 = recalc ? 0.0f : ratioFor(trialanswer::no, no, gainNo, g2);
        yesScore = r1 / cost;
        noScore = r2 / cost;
        yesGainScore = g1 / cost;
        noGainScore = g2 / cost;
      } else {
        yesScore = yesGainScore = gainYes / cost;
        noScore = noGainScore = gainNo / cost;
      }
      if (yesScore > best) {
        best = yesScore;
        bestGain = yesGainScore;
        r.answer = trialanswer::yes;
      }
      if (noScore > best) {
        best = noScore;
        bestGain = noGainScore;
        r.answer = trialanswer::no;
      }
    }
    if (!occurrences.empty()) {
      r.occurs = true;
      r.gainScore = best;
      r.itemScore = bayesian ? bestGain : best;
    }
    out.push_back(r);
  }
  return out;
}

RequestReferences computeReferences(SimContext& s, std::int16_t hypothesis, const std::vector<std::int16_t>& requests) {
  KnowledgeBase& kb = s.kb;
  RequestReferences refs;
  refs.evidenceBefore = kb.closenessToTrue(hypothesis);
  refs.scored = scoreRequests(s, hypothesis, requests, false);
  const std::uint8_t kind = kb.frameKind(hypothesis);

  bool pairs[3][2] = {};
  bool anyTest = false, anyExam = false;
  for (const ScoredRequest& r : refs.scored) {
    const int cat = requestCategory(s, r.codeIndex);
    anyTest |= cat == 2;
    anyExam |= cat == 1;
    if (r.answer == trialanswer::yes || r.answer == trialanswer::no) pairs[cat][r.answer - 1] = true;
  }
  static constexpr InfoCategory kCategories[3] = {InfoCategory::history, InfoCategory::physicalExam,
                                                  InfoCategory::test};
  for (int cat = 0; cat < 3; ++cat)
    for (int a = 0; a < 2; ++a) {
      if (!pairs[cat][a]) continue;
      RankResult res;
      FramePath path;
      rankHypothesis(s, hypothesis, kCategories[cat], a == 0 ? SearchGoal::confirm : SearchGoal::ruleOut, res, path);
      if (!res.empty()) refs.category[cat][a] = rankingScore(res.first(), kind);
    }
  FramePath path;
  const InfoCategory overall =
      anyTest ? InfoCategory::any : anyExam ? InfoCategory::historyOrExam : InfoCategory::history;
  rankHypothesis(s, hypothesis, overall, SearchGoal::either, refs.candidates, path);
  if (!refs.candidates.empty()) {
    const ItemCandidate& c = refs.candidates.first();
    refs.overall = rankingScore(c, kind);
    refs.programCode = kb.itemCodeIndex(c.slot);
    refs.programAnswer = c.answer;
    refs.programScore = refs.overall;
    refs.programCost = static_cast<int>(c.cost);
  }
  float bestScore = -1.0f;
  for (const ScoredRequest& r : refs.scored) {
    const float score = requestRankingScore(s, hypothesis, r);
    if (score > bestScore) {
      bestScore = score;
      refs.studentCode = r.codeIndex;
      refs.studentAnswer = r.answer;
      refs.studentScore = score;
      refs.studentCost = static_cast<int>(itemCost(s, r.codeIndex));
    }
  }
  return refs;
}

RequestPercent requestPercent(const SimContext& s, std::int16_t hypothesis, const RequestReferences& refs,
                              std::int16_t codeIndex) {
  RequestPercent p;
  auto it = std::find_if(refs.scored.begin(), refs.scored.end(),
                         [&](const ScoredRequest& r) { return r.codeIndex == codeIndex; });
  if (it == refs.scored.end()) return p;
  p.occurs = it->occurs;
  const float r = requestRankingScore(s, hypothesis, *it);
  const float big = refs.category[requestCategory(s, codeIndex)][it->answer == trialanswer::no ? 1 : 0];
  if (big <= 0 || r <= 0) return p;
  p.score = std::min(1.0f, std::sqrt((r + 1.0f) / (big + 1.0f)));
  return p;
}

void accumulateRequestScore(SimContext& s, std::int16_t codeIndex, float shown) {
  ScoreBlock& b = s.simulation.scoreBlock;
  b.add(ScoreSeries::requests, shown);
  static constexpr ScoreSeries kSeries[3] = {ScoreSeries::history, ScoreSeries::physicalExam, ScoreSeries::tests};
  b.add(kSeries[requestCategory(s, codeIndex)], shown);
}

float computeHypothesisScore(SimContext& s) {
  SimulationState& sim = s.simulation;
  const KnowledgeBase& kb = s.kb;
  if (!sim.scoringActive) return sim.hypothesisScore;
  const std::int16_t best = frameOfKey(s, sim.bestHypothesis().key.data());
  if (best < 0) return sim.hypothesisScore;
  const std::uint8_t kind = kb.frameKind(best);
  if (kind != framekind::bayesian && kind != framekind::boolean) return sim.hypothesisScore;
  float e = kb.closenessToTrue(best);
  if (kind == framekind::boolean && kb.closenessToTrue(best) < 0.9f && kb.closenessToFalse(best) > 0.98f) e = 0.0f;
  sim.scoreBlock.setCloseness(static_cast<std::int32_t>(e * 10000.0f));
  const float g = frameListCount(s) > 0 ? frameListEntry(s, 0).probability : 0.0f;
  sim.hypothesisScore = (e > 0 && g > 0 && e <= g) ? 100.0f * std::sqrt(e / g) : 0.0f;
  return sim.hypothesisScore;
}

void accumulateHypothesisScore(SimContext& s) {
  SimulationState& sim = s.simulation;
  if (!sim.scoringActive || sim.hypothesisCount == 0) return;
  const float current = computeHypothesisScore(s);
  ScoreBlock& b = sim.scoreBlock;
  const float total = b.total(ScoreSeries::hypothesis) + current;
  const int count = b.count(ScoreSeries::hypothesis) + 1;
  b.setTotal(ScoreSeries::hypothesis, total);
  b.setCount(ScoreSeries::hypothesis, count);
  b.setAverage(ScoreSeries::hypothesis, (total + current) / static_cast<float>(count + 1));
}

}  // namespace zorad
