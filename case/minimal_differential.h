// The minimal differential: a small set of diseases that together explain the patient's findings.
// Each step takes the disease that best explains the findings still unexplained, sets aside what
// it explains and re-runs the case on the rest; the restore gives back the case exactly as it was
// before the first step, from the snapshot files taken then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "case/finding_phrasing.h"
#include "inference/propagation_state.h"
#include "kb/case_state.h"

namespace zorad {

struct CaseContext;

constexpr int kMinimalCandidates = 40;  // rows of the disease list a step looks at
constexpr int kAutoSteps = 5;
constexpr float kSkipBelow = 0.05f;       // frames this far from true are not re-evaluated in a step
constexpr float kNestedCountsFrom = 0.01f;
constexpr const char* kMinimalHeading = "explaining removed findings:";
constexpr const char* kStepsRanTitle = "Remaining Data:";  // after the steps
constexpr const char* kRemainingTitle = "Remaining Data: ";  // Show Remaining Findings
constexpr const char* kExplainedTitle = "Explained By: ";
constexpr const char* kPatientTitle = "Patient Data: ";

// One row of the minimal-differential list below its heading.
struct MinimalRow {
  std::int16_t frame = -1;
  std::string probabilityText;  // formatPercent of the disease's probability when it was chosen
  float probability = 0.0f;
  std::vector<FindingEntry> explained;  // the findings set aside by its step
};

struct MinimalDifferentialState {
  bool windowOpen = false;
  std::vector<MinimalRow> rows;
  std::string patientTitle = kPatientTitle;
  // What the case held before the first step beside the snapshot files: the tables and the
  // finding list again (should a snapshot file be lost), the test charge and propagation's lists.
  std::vector<std::uint8_t> tables;
  std::vector<std::uint8_t> findingList;
  float testCharge = 0.0f;
  PropagationState propagation;
  std::vector<std::uint8_t> previousProbabilities;
};

enum class MinimalOutcome {
  ran,       // steps ran; the case shows the remaining findings
  restored,  // the finding list was empty: nothing listed, the case restored at once
  refused,   // the differential is not open or the snapshot cannot be written (message shown)
};

// Commands 404 (one step; chosenFrame, or the disease highlighted in the differential, makes it
// the last) and 405 (five steps).
MinimalOutcome proposeMinimal(CaseContext& s, bool autoSteps, std::int16_t chosenFrame = -1);
// Command 406 and everything that closes the minimal differential: the case as it was before the
// first step. False when nothing was active.
bool restoreMinimal(CaseContext& s);

// How well a frame explains the findings still in the case.
float explanationScore(CaseContext& s, std::int16_t frame);
// The codes the frame explains, depth first in slot order, leaving out what an earlier row
// explains and the four demographic codes.
std::vector<std::int16_t> explainedFindings(CaseContext& s, std::int16_t frame);
// Moves what the disease explains out of the finding list into the case's set-aside list (codes
// the list lacks as yes entries) and keeps a copy in the row; false when it explains nothing.
bool setAsideExplained(CaseContext& s, std::int16_t disease, MinimalRow& row);

// Command 407: the title and the findings a row's step set aside (row 0 is the first row below
// the heading); empty for a row that does not exist.
std::vector<FindingEntry> showExplained(CaseContext& s, int row);
// Command 408: the title of the remaining findings, which the finding list holds.
void showRemaining(CaseContext& s);
// Command 407 for the patient-data window: the lines of a row's explained findings (title as
// showExplained), built with those findings in the finding list, which then holds the remaining
// findings again (from listbuft.tmp). Empty when nothing is active or the row does not exist;
// the test charge stays that of the remaining findings.
std::vector<PatientDataLine> explainedDataLines(CaseContext& s, int row);

}  // namespace zorad
