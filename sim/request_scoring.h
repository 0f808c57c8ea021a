// Simulation scoring: how useful each requested finding is for the hypothesis the student
// pursued, measured against the best finding best information would have asked for, and how the
// student's best hypothesis compares with the top of the program's differential. The scores
// accumulate in the score block.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/best_info_ranking.h"

namespace zorad {

struct SimContext;

// The score codes of an entry's scoreValue (and scoreCategory 252 for a group member).
namespace scorecode {
constexpr std::uint8_t noScore = 252;
constexpr std::uint8_t hint = 253;
constexpr std::uint8_t suggested = 254;
constexpr std::uint8_t confirmatory = 255;  // or redundant
}  // namespace scorecode

constexpr const char* kNestedTooDeep = "This frame is nested greater than 16 levels, program may bomb.";

// One scored request: answer 1 yes / 2 no / 0 (the finding does not occur), the two scores and
// occurs (the finding occurs in the hypothesis's frames).
struct ScoredRequest {
  std::int16_t codeIndex = 0;
  std::int16_t answer = 0;
  float itemScore = 0;
  float gainScore = 0;
  bool occurs = false;
};

// Scores each candidate for the hypothesis (a frame index). With recalc a slot matches only the
// finding itself and the likelihoods are taken at the pair carried up from it.
std::vector<ScoredRequest> scoreRequests(SimContext& s, std::int16_t hypothesis,
                                         const std::vector<std::int16_t>& candidates, bool recalc);

// The ranking score of a scored request: gainScore for a bayesian hypothesis, else itemScore.
float requestRankingScore(const SimContext& s, std::int16_t hypothesis, const ScoredRequest& r);

// The code class of a finding: 0 history (class 1), 1 physical exam (class 6), 2 tests.
int requestCategory(const SimContext& s, std::int16_t codeIndex);

// The references of one batch (computeReferences): the best ranking score per category and goal,
// the overall reference with its candidates, and the explanation values.
struct RequestReferences {
  float category[3][2] = {{0, 0}, {0, 0}, {0, 0}};  // [history, exam, tests][goal 1, goal 2]
  float overall = 0;
  RankResult candidates;
  float evidenceBefore = 0;
  std::vector<ScoredRequest> scored;  // the batch's requests, scored
  // The student's best request and the program's best finding.
  std::int16_t studentCode = -1, studentAnswer = 0;
  float studentScore = 0;
  int studentCost = 0;
  std::int16_t programCode = -1, programAnswer = 0;
  float programScore = 0;
  int programCost = 0;
};

RequestReferences computeReferences(SimContext& s, std::int16_t hypothesis, const std::vector<std::int16_t>& requests);

// The raw score 0..1 of one request against the references, and whether it occurs.
struct RequestPercent {
  float score = 0;
  bool occurs = false;
};
RequestPercent requestPercent(const SimContext& s, std::int16_t hypothesis, const RequestReferences& refs,
                              std::int16_t codeIndex);

// total += shown score, for all requests and for the finding's category.
void accumulateRequestScore(SimContext& s, std::int16_t codeIndex, float shown);
// The score of the best hypothesis against the top of the differential (0 to 100); also sets
// the closeness in the score block.
float computeHypothesisScore(SimContext& s);
// Folds the current hypothesis score into the block (scoring active, a non-empty list).
void accumulateHypothesisScore(SimContext& s);

// The frame index of a hypothesis entry's key, or -1.
std::int16_t frameOfKey(const SimContext& s, const std::uint8_t* key);

}  // namespace zorad
