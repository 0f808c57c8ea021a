// The student's data requests in a simulation: each batch is expanded (a test or an exam
// question is asked whole, a symptom level by level), answered from the hidden patient, scored
// against the hypothesis the student pursued, recorded in the case and the running log, shown
// in the results dialog (with "Zorad Suggests" and "Explain Scoring") and propagated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kb/case_state.h"
#include "sim/sim_ui.h"

namespace zorad {

struct SimContext;

// Reveal codes: 0 not revealed, 11 yes, 12 no, 13 unknown, 15 a value, 24 asked before ("NORM").
namespace revealcode {
constexpr int none = 0;
constexpr int yes = 11;
constexpr int no = 12;
constexpr int unknown = 13;
constexpr int value = 15;
constexpr int normal = 24;
}  // namespace revealcode

constexpr const char* kNoSuggestions = "There are no items remaining to suggest for this hypothesis";
constexpr const char* kNothingToExplain =
    "There are no more useful questions within the category (hist, PE, or tests) for which data was requested.";
constexpr const char* kLowScores =
    "Your data request scores are low.  Please be sure to click on the proper hypothesis when you request patient "
    "findings.";

struct RevealedAnswer {
  int code = revealcode::none;
  float value = 0;
  std::string text;
};

// The answer the hidden patient gives for the finding.
RevealedAnswer revealAnswer(SimContext& s, std::int16_t codeIndex);

// A number as the answers show it: the decimals of the finding's range, "OVRFLW" when longer
// than six characters, right-aligned in six.
std::string formatAnswerValue(SimContext& s, std::int16_t codeIndex, float value);

// The case's cumulative charge for tests and procedures, counted as the patient data counts
// it, kept in the case record after every step of the simulation, whether or not a window shows
// the patient data.
void keepTestCharge(SimContext& s);
// "Cumulative charge: $N" of the case.
std::string cumulativeChargeText(const SimContext& s);

struct RequestRecord;
// A request record of the log is a question the student asked, not a result a request brought
// with it (a member of an examination or a panel, marked by its score byte once scoring began).
bool askedByStudent(const RequestRecord& r);
// The questions asked so far in the simulation, counted from its log.
int questionsAsked(SimContext& s);
// "Questions asked: N" of the simulation.
std::string questionsAskedText(SimContext& s);

// A finding's name as the student reads it: without the "===" that marks where a value goes.
std::string studentPhrase(SimContext& s, std::int16_t codeIndex);

// One line of the results: what the student is shown for an entry.
struct ResultEntry {
  FindingEntry entry;
  int reveal = revealcode::none;
};

// What the last batch showed, for the command-line program and the tests.
struct BatchReport {
  std::vector<ResultEntry> entries;   // in the order shown
  std::vector<std::string> lines;     // the results dialog's lines
  bool explainable = false;
};

// handleDataRequests: the batch of requested findings (code indexes, in order).
BatchReport handleDataRequests(SimContext& s, const std::vector<std::int16_t>& requests);

// A score byte as the results show it: "(42%)", "CNFRM", "REDNT", "ZORAD", "HINT " or blanks.
std::string scoreText(SimContext& s, std::int16_t codeIndex, std::uint8_t scoreValue);

// One line of the results dialog for a finding entry: its answer, its phrase and, with
// showScores, the score of its score byte, each as a column and joined in the line's text.
ResultsLine resultLine(SimContext& s, const FindingEntry& e, bool showScores);

}  // namespace zorad
