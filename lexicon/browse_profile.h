// The disease-profile browser without its window: the picker's lists (the frame categories and
// the frames of one category), and the profile of one frame as its window shows it: the header
// texts, and one row per item slot with the phrase, the status in the current case, the
// statistics cell, the condition or bin lines, the cost and the "-- or --" marks. The window
// draws these rows; it computes nothing itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "inference/evidence_factor.h"

namespace zorad {

struct LexiconContext;
struct KnowledgeBase;

// "Prevalence: 5 in 100" for a prior of 0.05; empty when the prior has no first significant
// digit within nine decimals.
std::string prevalenceText(float prior);

// The prevalence text followed by the apriori table it comes from, as the header's first line.
std::string prevalenceLine(LexiconContext& s, std::int16_t frame);

// One statistics cell: TPR above FPR, LR+ above LR-. For bins LR- reads "(n/a)".
struct StatisticsCell {
  std::string tpr, fpr, lrPlus, lrMinus;
};
// How the likelihood ratios read. Inverted: as strengths of 1 or more, a reciprocal in
// parentheses (LR+ of a finding rarer in the disease as FPR / TPR, LR- as (1 - FPR) / (1 - TPR)),
// "<1" for a negligible divisor. Plain: the factors they put on the odds, TPR / FPR and
// (1 - TPR) / (1 - FPR), a number below 1 as it is, "(n/a)" for a negligible divisor.
enum class RatioForm { plain, inverted };
StatisticsCell statisticsCell(float tpr, float fpr, bool bin, RatioForm form = RatioForm::inverted);
// The form the preferences ask for.
RatioForm ratioForm(const LexiconContext& s);

// The condition of a threshold item: "if > 38" or "if >= 1 and <= 3"; operators 8 to 13.
std::string conditionText(const KnowledgeBase& kb, std::int16_t condition);

// The range of bin b of a binned item whose bins run from first to first + count - 1:
// "low  --  next" or "    >    low".
std::string binRangeText(const KnowledgeBase& kb, std::int32_t first, int count, int b);

// The item letter of a boolean or value frame's row: "A." to "Z.", then "AA.", "AB.", ...
std::string itemLetter(int row);

// The cost the browser shows for a finding: its own testCost for history codes (first byte 1,
// second byte other than 61) and codes of first byte 6, else the sum over the code and its
// ancestors.
int itemCost(const KnowledgeBase& kb, std::int16_t codeIndex);

// The status column of an item whose code is codeIndex, in the current case.
std::string itemStatusText(LexiconContext& s, std::int16_t codeIndex);

struct ProfileRow {
  std::int32_t slot = 0;
  std::int16_t codeIndex = -1;
  bool nestedFrame = false;  // its phrase is framed and a double click opens its profile
  bool orFollows = false;
  bool lastRow = false;
  std::string letter;  // boolean and value frames
  std::string phrase;
  std::string status;
  std::string cost;  // "$" + cost, or empty
  // Bayesian frames: the item's own cell (or none for binned items), the condition line of a
  // threshold item, and a range with its cell per bin.
  bool hasCell = false;
  StatisticsCell cell;
  std::string condition;
  struct Bin {
    std::string range;
    StatisticsCell cell;
  };
  std::vector<Bin> bins;
  std::string frequency;  // boolean and value frames: the TPR with 7 decimals
  EvidenceFactor evidence;  // what the item's answer in the case does to the frame
};

struct Profile {
  std::int16_t frameCodeIndex = -1;
  std::int16_t frame = -1;  // -1: the code has no frame record
  std::uint8_t kind = 0;
  std::string title;  // the frame's description, at most 64 characters
  // Bayesian: the prevalence line and "Posterior Probability: " with the value. Boolean: the two
  // closeness labels with their values. Value: "Value is: " and the value.
  std::vector<std::string> header;
  std::string rule;  // boolean and value frames: "True if:  ..." or "Value if:  ..."
  RatioForm ratios = RatioForm::inverted;  // how the rows' likelihood ratios read
  std::vector<ProfileRow> rows;
};

// The profile of the frame whose code index is given, from the tables' current state.
Profile browseProfile(LexiconContext& s, std::int16_t frameCodeIndex);

// The picker's categories: the two-byte frame codes whose second byte is neither 0 nor 2, sorted
// by description.
std::vector<std::int16_t> frameCategories(LexiconContext& s);

// The frames of a category: the codes after it that share its first two bytes (at most 256),
// without value frames when asked, sorted by description.
std::vector<std::int16_t> categoryFrames(LexiconContext& s, std::int16_t category, bool withoutValueFrames);

// Top-level frames are listed in bold.
bool isTopLevelFrameCode(const KnowledgeBase& kb, std::int16_t codeIndex);

// The help text of a header label (the label's string number 18 to 28), or empty. LR- says
// what its column shows in the form given.
std::string browseHelpText(int labelString, RatioForm form = RatioForm::inverted);

}  // namespace zorad
