// Frame evaluation: re-evaluates one frame after one of its items changed. Bayesian frames keep
// a running posterior (an item's old likelihood ratio is divided out before its new one is
// applied); nested frames contribute partial evidence weighted by their closeness; boolean and
// value frames run their logic and honour a yes or no the user asserted. The what-if form
// measures how far a hypothetical answer would move a frame and leaves the frame as it was.
//
// Everything works on the loaded tables of the session's knowledge base; the skip mask and the
// revision flag are in s.evaluation (inference/evaluation_state.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "inference/evaluation_state.h"

namespace zorad {

struct InferenceContext;
struct KnowledgeBase;

// itemState values. The compiled files hold the not-applied ones.
namespace itemstate {
constexpr std::uint8_t yesNo = 1;            // nothing applied
constexpr std::uint8_t threshold = 3;        // nothing applied
constexpr std::uint8_t binned = 4;           // nothing applied
constexpr std::uint8_t presenceApplied = 11;
constexpr std::uint8_t absenceApplied = 12;
constexpr std::uint8_t conditionTrueApplied = 13;
constexpr std::uint8_t conditionFalseApplied = 14;
constexpr std::uint8_t firstBinApplied = 24;  // 23 + k: bin k (1-based) applied
}  // namespace itemstate

// A frame's closeness to true and to false: what a nested frame passes on as partial evidence.
struct Closeness {
  float toTrue = 0;
  float toFalse = 0;
  static constexpr Closeness yes() { return {1.0f, 0.0f}; }
  static constexpr Closeness no() { return {0.0f, 1.0f}; }
};

// A what-if evaluation supposes the changed item's answer; without one an evaluation is real.
using WhatIf = std::optional<Closeness>;

enum class ItemKind { yesNo, threshold, binned };
// 3, 13, 14: threshold; 4 and 24..255: binned; everything else yes/no.
ItemKind itemKindOfState(std::uint8_t state);
ItemKind itemKind(const KnowledgeBase& kb, std::int32_t slot);

// What one application or removal of evidence needs.
struct Evidence {
  bool partial = false;   // a nested frame's closeness weighs the evidence
  int state = 1;          // 1 present, 2 absent (any other state counts as absent)
  float tpr = 0;
  float fpr = 0;
  Closeness closeness{};  // of the nested frame, for partial evidence
  std::int32_t slot = -1;    // the slot, or -1 for none
  bool whatIf = false;
};

// Evidence counted once: an item of a bayesian frame whose finding lies below the finding of
// another yes/no item of the same frame (a detail below its symptom, an answer below its
// question) carries no evidence of its absence while that item is absent too, since that
// absence is counted on the item above. A detail answered no for itself, its symptom present or
// not known, counts as any item does. Frame evaluation, the calculator, the explanations and
// best information all decide it here.
// `above` is a yes/no finding item whose finding lies above the finding of `slot`.
bool scoredAbove(const KnowledgeBase& kb, std::int32_t above, std::int32_t slot);
// The slot's absence is implied: an item of the frame (slots firstSlot .. +itemCount) above it
// is absent by the given test.
bool absenceImpliedAbove(const KnowledgeBase& kb, std::int32_t slot, std::int32_t firstSlot, int itemCount,
                         const std::function<bool(std::int32_t)>& absent);
// The same, absent being answered no in the case.
bool absenceImpliedInCase(const KnowledgeBase& kb, std::int32_t slot, std::int32_t firstSlot, int itemCount);

// The factor by which the item's evidence now in force multiplies its bayesian frame's odds:
// TPR/FPR for a presence (or a condition met, or the bin in force), (1 - TPR)/(1 - FPR) for an
// absence, the weighted ratio of a nested frame's partial evidence, and 1 for an item that
// applies nothing (unanswered, a group member not in force, an absence counted above it).
// firstSlot/itemCount: the item's frame.
double appliedLikelihoodRatio(const KnowledgeBase& kb, std::int32_t slot, std::int32_t firstSlot, int itemCount);

// The exponent with which a nested frame's closeness c to true (or to false) weighs its partial
// evidence, the same for applying and for removing it. A bayesian nested frame: the square root
// of c. A logic frame (criteria): nothing until more than half of its criteria, by weight, are
// met (c above one half), then rising to full weight at certainty, so that one criterion met
// while the others are not yet known (a high glucose without any acid-base value) does not
// lift the disease. The closeness is a function of the case as it stands, so the evidence in
// force does not depend on the order of the answers.
double partialExponent(const KnowledgeBase& kb, std::int16_t nestedFrame, float closeness);

// Multiplies the evidence into the posterior.
void applyEvidence(InferenceContext& s, const Evidence& e, float& posterior);
// The exact inverse. A named slot whose itemOnceFlag is set (outside what-if) only has its flag
// cleared; a posterior of 0 stays 0.
void removeEvidence(InferenceContext& s, const Evidence& e, float& posterior);

// Re-evaluates the frame named by the item reference (3 frame-key bytes and an item number)
// after the item changed; returns the frame's new codeValue (0 for an unknown frame).
float evaluateFrameForItem(InferenceContext& s, const std::uint8_t* itemRef);

// How far a supposed answer of the item would move its frame.
struct WhatIfOutcome {
  float movement = 0;     // 0 .. 1 (1e-8 for a logic frame moving away from true)
  Closeness closeness{};  // the frame's closeness under the supposed answer
};
// The item takes the supposed answer (a nested frame's closeness, or Closeness::yes() and
// Closeness::no()); the frame's tables are restored byte for byte afterwards. An unknown frame
// gives an outcome of zeros.
WhatIfOutcome whatIfFrameForItem(InferenceContext& s, const std::uint8_t* itemRef, Closeness supposed);

// Stores a bayesian frame's closeness from its posterior as it stands (under the user's answer,
// if any), touching none of its items.
void restoreBayesianCloseness(InferenceContext& s, std::int16_t frame);

// A numeric threshold item: 1 condition true, 2 false, 0 unknown.
int testCondition(const KnowledgeBase& kb, std::int32_t slot);

struct BinChoice {
  int state = 0;  // 1 known, 0 unknown
  int bin = 1;    // 1-based
};
// Chooses the bin of a binned item and copies its TPR and FPR into the slot: the bin the
// finding's value falls in (none without a value), or the strongest bin, which weighs the item
// before it is answered.
BinChoice selectBinOfValue(KnowledgeBase& kb, std::int32_t slot);
BinChoice selectStrongestBin(KnowledgeBase& kb, std::int32_t slot);

struct EvidenceStrength {
  float presence = 0;
  float absence = 0;
};
// LR+ and LR- of a slot as strengths of at least 1 (a binned slot: its strongest bin when none
// is selected, absence 0).
EvidenceStrength evidenceStrength(KnowledgeBase& kb, std::int32_t slot);

// True when every item of the frame lies under one question.
bool itemsUnderOneQuestion(const KnowledgeBase& kb, std::int32_t firstSlot, int itemCount);

// The message shown when evidence overturns a user's assertion: the quoted frame name and tail.
extern const char* const kUserYesOverturned;    // "\" was previously set to \"yes\" by the user.  ..."
extern const char* const kUserNoOverturned;
extern const char* const kUserValueOverturned;

}  // namespace zorad
