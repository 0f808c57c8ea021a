// The student's working hypotheses: at most seven frame keys in order, the first the best
// hypothesis (always a top-level frame), nested frames only lower in the list, each key once.
// The list operations, the rules of the window's buttons and the program's own top disease that
// joins the list after the student viewed the differential.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zorad {

struct SimContext;

using HypothesisKey = std::array<std::uint8_t, 3>;

constexpr const char* kTopLevelFirst = "You must first enter a top level diagnosis as your best hypothesis.";
constexpr const char* kOnlyTopLevelBest = "Only a top level hypothesis may be selected as the best hypothesis.";
constexpr const char* kAutoAddedNotBest =
    "This hypothesis was automatically placed on the list by Zorad after you viewed the differential.  You may not "
    "make it your best hypothesis until you have requested further data.";
constexpr const char* kClickToMove = "Please click on hypothesis to be moved to top.";
constexpr const char* kClickToRemove = "Please click on hypothesis to be removed.";

void removeHypothesis(SimContext& s, const HypothesisKey& key);
void insertHypothesisSecond(SimContext& s, const HypothesisKey& key);
void placeHypothesis(SimContext& s, const HypothesisKey& key, bool nested);
// Empties the seven entries and the automatically added key; the count stays.
void clearHypotheses(SimContext& s);

// "&Add New Hypothesis" with the frame the picker returned (a code index, 0: none picked): 1
// when a hypothesis was placed.
int addHypothesis(SimContext& s, std::int16_t frameCode);
// "&Make Best Hypothesis" and "&Delete Hypothesis" for the selected line (-1: none).
bool makeBestHypothesis(SimContext& s, int line);
bool deleteHypothesis(SimContext& s, int line);

// The program's top disease joins the list (once the student has added a hypothesis).
void autoAddTopDisease(SimContext& s);
// A logged hypothesis record read back from a simulation file.
void replayBestHypothesis(SimContext& s, const HypothesisKey& key);

// The lines of the list as drawn.
std::vector<std::string> hypothesisLines(SimContext& s);
// The code index of the frame on the line, or 0 (not scoring, or no such line).
std::int16_t selectedWorkingHypothesis(SimContext& s, int line);

HypothesisKey keyOfFrame(const SimContext& s, std::int16_t frame);

// The notes of the keyword entry while scoring: what the hypothesis score and the data-request
// scores are based on (the best and the pursued hypothesis). Empty outside scoring.
struct ScoringReferences {
  std::string hypothesis, requests;
};
ScoringReferences scoringReferences(SimContext& s);

}  // namespace zorad
