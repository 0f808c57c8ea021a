// Best information: which finding to ask for next. A pass weighs the hypotheses highlighted in
// the differential (or the one being pursued, or the top of the differential) with the ranking
// of best_info_ranking.h, takes as winner the hypothesis whose best finding is worth most once
// weighted by the hypothesis's own probability, and offers its findings with the nearly as
// useful ones in the "Most Useful Information" dialog through the user-interface port. The same
// dialog serves hypothesis-based data entry, frame by frame.
//
// The computing steps (weighHypotheses, weighDifferential, offeredFindings, hypothesisHeader)
// touch no dialog, so a window or a command-line tool can show what a pass would offer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lexicon/selection.h"
#include "lexicon/lexicon_ui.h"
#include "sim/best_info_ranking.h"

namespace zorad {

struct SimContext;

// What best information keeps between commands.
struct BestInfoState {
  std::uint8_t pursuedHypothesis[3] = {0, 0, 0};  // frame key
  int pursuitState = 0;  // 0 none, 1 pursuing highlighted hypotheses, 2 pursuing a dropped one
  bool stopRequested = false;
  // The frames the user chooses to document during a dialog are the selection's follow-up list
  // (lexicon/selection.h).
};

namespace pursuit {
constexpr int none = 0;
constexpr int highlighted = 1;
constexpr int dropped = 2;
}  // namespace pursuit

constexpr int kOfferedFindings = 100;
constexpr int kValueFrameFindings = 30;
constexpr int kDifferentialBudget = 3;
constexpr float kConfirmOnlyBelow = 0.3f;  // a hypothesis less close than this is only confirmed

constexpr const char* kBestInfoCaption = "Most Useful Information";
constexpr const char* kHypothesisEntryCaption = "Hypothesis-based Data Entry";
constexpr const char* kDroppedCaption = "Warning";
constexpr const char* kDroppedQuestion =
    "The hypothesis you are pursuing has dropped from the differential.  Do you want to pursue it anyway?";
constexpr const char* kCollectionComplete = "Data collection is complete for <";

// One hypothesis of a pass with its ranking; itemScores already weighted.
struct HypothesisRanking {
  std::int16_t frame = -1;
  SearchGoal goal = SearchGoal::either;
  float weight = 0.0f;  // closeness to true, or the differential probability
  RankResult results;
  FramePath path;
  // The weighted itemScore of the best finding, 0 without one.
  float worth() const { return results.empty() ? 0.0f : results.first().itemScore; }
};

struct BestInfoPass {
  std::vector<HypothesisRanking> hypotheses;  // in the order they were searched
  int winner = -1;                            // index into hypotheses; -1 when none was searched
  const HypothesisRanking* best() const { return winner < 0 ? nullptr : &hypotheses[static_cast<std::size_t>(winner)]; }
  // The winner's findings worth proposing (itemScore or gainScore above 0), in result order.
  std::vector<std::int16_t> findings;
  // Position in the winner's path of the frame its best finding belongs to (0 when absent).
  int depthIndex = 0;
};

// Confirm only below closeness 0.3 to true, else either way.
SearchGoal goalFor(const SimContext& s, std::int16_t frame);

// Ranks each frame, weighted by its closeness to true; a later hypothesis wins only with a
// strictly greater weighted worth (or when the winner so far found nothing).
BestInfoPass weighHypotheses(SimContext& s, const std::vector<std::int16_t>& frames, InfoCategory category);
// The same over the differential from its top: three hypotheses, not counting those above 0.99
// nor those related to one searched before; weighted by the differential probability. The
// differential is ranked afresh first.
BestInfoPass weighDifferential(SimContext& s, InfoCategory category);

// One frame has the other among its slots (first three code bytes compared).
bool framesRelated(const SimContext& s, std::int16_t a, std::int16_t b);

// The findings of a pass widened by their close relatives among the slots of frame: the other
// answers of the same history question, other findings of the same examination area or test.
std::vector<std::int16_t> widenFindings(SimContext& s, const std::vector<std::int16_t>& findings, std::int16_t frame);
// What the dialog lists for the findings: those the consultation's keyword admission keeps, each
// as itself when open or as its open descendants, in the entry dialogs' code order. The
// selection buffer is left holding them.
std::vector<std::int16_t> selectionFor(SimContext& s, const std::vector<std::int16_t>& findings);

// The header record of the dialog and its text.
struct BestInfoHeader {
  std::int16_t frame = -1;
  int depthIndex = 0;
  FramePath path;
  bool hypothesisBased = false;
};
std::string hypothesisHeader(SimContext& s, const BestInfoHeader& header);

// One offer of the dialog, as the window would show it: the lists of a value frame's nested
// frames come before its own.
struct DialogOffer {
  BestInfoHeader header;
  std::vector<std::int16_t> proposed;   // the findings the pass proposes (widened)
  std::vector<std::int16_t> selection;  // what the dialog lists
};
// The dialog's lines for a selection: texts without brackets, charges, numeric and frame lines.
std::vector<OfferLine> offerLinesFor(SimContext& s, const std::vector<std::int16_t>& selection);

// The offers a pass makes, in the order their dialogs would open (empty: nothing to ask).
std::vector<DialogOffer> offeredFindings(SimContext& s, const BestInfoPass& pass);

// --- the commands, through the user-interface port ---

// Commands 303 to 306: passes until the user leaves with Exit or nothing is left to ask. After
// each pass the differential is refreshed; refreshWindows, when given, is called then, so that
// the windows show every batch of answers before the next offer.
void runMostUsefulInformation(SimContext& s, InfoCategory category, const std::function<void()>& refreshWindows = {});
// One pass: chooses the hypotheses, ranks them, offers the winner's findings.
void findMostUsefulInformation(SimContext& s, InfoCategory category);
// 1 when done, 0 when the user left with Exit or recorded answers remain to be looked at.
int proposeFindings(SimContext& s, const std::vector<std::int16_t>& findings, std::int16_t frame, int depthIndex,
                    const FramePath& path);
int proposeValueFrameFindings(SimContext& s, std::int16_t valueFrame, int depthIndex, const FramePath& path);
// Opens the dialog over the selection (which the selection buffer holds while it is open); 1 for
// Process (answers recorded and propagated as the answer list's Process does, the follow-up
// frames documented), 0 for Exit (stopRequested set). recorded receives the codes answered.
int showBestInfoDialog(SimContext& s, const BestInfoHeader& header, const std::vector<std::int16_t>& selection,
                       std::vector<std::int16_t>* recorded = nullptr);

// Hypothesis-based data entry for the frame of a code index, with the completion message.
void collectDataFor(SimContext& s, std::int16_t codeIndex, bool remember);
// The entry dialog for one frame: 1 when it had open plain findings to offer.
int collectFrameData(SimContext& s, std::int16_t frame, const FramePath& path, const std::vector<std::int16_t>& visited);
// What collectFrameData would list for the frame, in its order.
std::vector<std::int16_t> frameDataSelection(SimContext& s, std::int16_t frame, const std::vector<std::int16_t>& visited);
// Command 308: the hypothesis highlighted in the differential, else the case's selected
// hypothesis; false (nothing done) when there is neither, so that the caller lets the user pick.
bool hypothesisBasedDataEntry(SimContext& s);

}  // namespace zorad
