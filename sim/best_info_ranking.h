// Best-information ranking: for one hypothesis, weighs every open finding the frame depends on,
// directly or through nested frames, by how far an answer would move the hypothesis per unit of
// cost (the square root of the finding's dollar charge), and returns the most useful finding with
// the nearly as useful ones. The consultation's "Most Useful Information" and the simulation's
// scoring both build on it.
//
// Every function works on the session's tables only; the reference stack, the path and the
// results belong to the caller, so any number of sessions can rank at once. A search leaves the
// tables as they were, apart from the bin a binned numeric item is given while it is weighed.
#pragma once

#include <array>
#include <cstdint>

namespace zorad {

struct SimContext;
struct KnowledgeBase;

// Which findings may be proposed.
enum class InfoCategory : std::uint8_t {
  any = 0,            // "&Most Useful Information"
  history = 1,        // code class 1
  physicalExam = 2,   // code class 6
  test = 3,           // every class but 1 and 6
  historyOrExam = 4,  // class 1 or 6 (simulation hints)
};

// Which way an answer should move the hypothesis.
enum class SearchGoal : std::uint8_t { either = 0, confirm = 1, ruleOut = 2 };

// The answer a candidate's score assumes (ItemCandidate::answer).
namespace trialanswer {
constexpr std::int16_t none = 0;
constexpr std::int16_t yes = 1;
constexpr std::int16_t no = 2;
}  // namespace trialanswer

// Sub-kinds of a weighed slot (scoreBayesianSlot).
namespace slotkind {
constexpr int finding = 0;
constexpr int bayesianFrame = 1;
constexpr int booleanFrame = 2;
constexpr int valueFrame = 3;
}  // namespace slotkind

// One weighed slot.
struct ItemCandidate {
  std::int32_t slot = 0;    // the slot, in its frame
  std::int16_t frame = 0;   // frame index (for a value-frame candidate: the value frame)
  std::int16_t answer = 0;  // trialanswer the scores belong to
  float itemScore = 0.0f;   // trial gain of the frame per cost
  float gainScore = 0.0f;   // likelihood ratio of the answer per cost (bayesian frames)
  float cost = 0.0f;        // the item cost used (1.0 for nested frames)
  float trialTrue = 0.0f;   // the frame's closeness to true after the trial
  float trialFalse = 0.0f;  // the frame's closeness to false after the trial
};

constexpr int kFrameCandidates = 100;  // candidates weighed per frame level
constexpr int kRankResults = 50;       // candidates a search returns
constexpr int kReferenceLevels = 22;   // nesting levels 0..21 below the hypothesis
constexpr int kFramePathLength = 10;
constexpr std::uint8_t kNoItemNumber = 127;
constexpr float kDecidedAbove = 0.99f;
constexpr const char* kStackOverflow = "Stack overflow in best information.";

// Three frame-key bytes and an item number (kNoItemNumber: no slot).
using ItemReference = std::array<std::uint8_t, 4>;

// One item reference per nesting level.
struct ReferenceStack {
  std::array<ItemReference, kReferenceLevels> levels{};
};

// Entry d: the frame index searched at depth d (entry 0: the hypothesis); -1 unused.
struct FramePath {
  std::array<std::int16_t, kFramePathLength> frames;
  FramePath() { frames.fill(-1); }
};

// The candidates a search returns, best first.
struct RankResult {
  std::array<ItemCandidate, kRankResults> items{};
  int count = 0;
  bool empty() const { return count == 0; }
  const ItemCandidate& first() const { return items[0]; }
};

// What a candidate is ranked by within the frame it was weighed for: gainScore when that frame
// is bayesian, else itemScore. Results of a search are ranked by the kind of the searched frame
// (the hypothesis), whatever nested frame a candidate came from.
float rankingScore(const ItemCandidate& c, std::uint8_t rankedFrameKind);

// The recursive search over the frame named by refs.levels[depth]. Fills results (best first),
// writes path entry depth (and deeper entries when the winner lies in a nested frame); depth is
// back at its entry value on return. An unknown frame gives no results.
void rankFrameItems(SimContext& s, ReferenceStack& refs, InfoCategory category, SearchGoal goal, int& depth,
                    RankResult& results, FramePath& path);

// The search for one hypothesis (a frame index) from depth 0.
void rankHypothesis(SimContext& s, std::int16_t frame, InfoCategory category, SearchGoal goal, RankResult& results,
                    FramePath& path);

// The likelihood pair of a slot, scaled for a nested frame by the assumed closeness pair.
struct ItemRatios {
  float ratio1 = 0.0f;  // the factor of a yes answer, taken in the direction it moves the odds
  float ratio2 = 0.0f;  // the factor of a no answer
  bool supports = false;
};
ItemRatios itemRatios(SimContext& s, std::int32_t slot, float assumedTrue, float assumedFalse);

// Zeroes the ratio (of the answer being weighed) when the slot's group of alternatives already has
// a member in force at least as strong.
void groupCheck(SimContext& s, std::int32_t slot, float& ratio);

// Scores one slot of the bayesian frame named by ref. answer: the goal in (0, 1, 2), the chosen
// trialanswer out. Without recalc a plain finding or value frame is tried and the assumed pair
// comes back as the frame's closeness after the trial; with recalc the pair is the one the
// likelihoods are scaled by.
void scoreBayesianSlot(SimContext& s, ItemReference& ref, std::int16_t& answer, int subKind, std::int32_t slot,
                       bool recalc, float& itemScore, float& gainScore, float& cost, float& assumedTrue,
                       float& assumedFalse);

// Trial evaluation of the frame named by ref with the slot assumed at the pair: returns gain per
// item cost; cost receives the item cost and the pair the frame's closeness after the trial.
// Byte 3 of ref becomes the slot's item number.
float trialGain(SimContext& s, ItemReference& ref, std::int32_t slot, float& cost, float& assumedTrue,
                float& assumedFalse);

// The largest item cost among the open findings of a value frame and of its nested frames.
float valueFrameCost(SimContext& s, std::int16_t valueFrame);

// The finding is unanswered and of the category.
bool categoryMatch(const KnowledgeBase& kb, InfoCategory category, std::int16_t codeIndex);

// Unanswered: codeStatus 0 or 6..29.
bool isUnanswered(std::uint8_t codeStatus);

// The dollar charge of a finding: its own test cost and, for tests, that of each ancestor not yet
// obtained in the case.
float dollarCharge(SimContext& s, std::int16_t codeIndex);
// 1.0 for a frame; else the square root of the dollar charge (a charge of 0 or 1 costs 1.0).
float itemCost(SimContext& s, std::int16_t codeIndex);

}  // namespace zorad
