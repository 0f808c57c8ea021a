// The two explanation windows' contents. "Finding->Diseases" follows a finding up through the
// frames that use it and lists the diseases that could explain it, each with the chain of
// intermediate decisions between; "Disease->Findings" lists the patient's findings and
// sub-decisions that bear on one frame, positive ones first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorad {

struct CaseContext;

constexpr int kChainFrames = 20;
constexpr int kMaxChains = 1000;
constexpr int kMaxRecordedChains = 999;
constexpr int kMaxChainDepth = 9;
constexpr int kShownChains = 50;
constexpr int kFindingCallers = 500;
constexpr int kFrameCallers = 100;

constexpr const char* kNoFramesUtilize = "No frames utilize this finding - try a more specific term.";
constexpr const char* kCloseExplainWindow = "Please close previous explain window before opening a new one.";
constexpr const char* kCloseWhyWindow =
    "Please close previous disease->findings window before opening a new one.";
constexpr const char* kExplainCaption = "Explain Finding";

// One way a finding reaches a frame.
struct ExplainChain {
  std::uint8_t reference[4] = {0, 0, 0, 0};  // the item reference into the last frame
  float probability = 0.0f;
  std::int16_t frames[kChainFrames] = {};  // code indexes: [0] uses the finding, the last is the frame
  std::int16_t lastIndex = -1;
  std::int16_t length = 0;
  bool repeat = false;  // the same frames as an earlier chain: shown once

  std::int16_t lastFrame() const { return frames[lastIndex]; }
};

// The chains from the finding up to every disease (and to intermediate frames nobody uses),
// with their probabilities, repeats set to 0, sorted and cut to the first 50.
std::vector<ExplainChain> collectExplainChains(CaseContext& s, std::int16_t findingCodeIndex);

namespace explainstyle {
constexpr std::uint8_t heading = 1;
constexpr std::uint8_t disease = 5;
constexpr std::uint8_t plain = ' ';
}  // namespace explainstyle

// One row of the explain window: the style, the key bytes of the frame it names (blanks for
// headings) and its text.
struct ExplainLine {
  std::uint8_t style = explainstyle::plain;
  std::uint8_t key[3] = {' ', ' ', ' '};
  std::string text;
  // A frame's row: the code whose evidence on that frame the chain runs through (the finding
  // for the frame that uses it, else the frame below in the chain); -1 for other rows.
  std::int16_t evidenceFrom = -1;
};

// The rows of the Finding->Diseases window; false when no chain exists (the window is not
// opened and kNoFramesUtilize is shown instead).
bool explainFindingLines(CaseContext& s, std::int16_t findingCodeIndex, std::vector<ExplainLine>& lines);

// The command: shows kNoFramesUtilize when nothing uses the finding.
bool explainFinding(CaseContext& s, std::int16_t findingCodeIndex, std::vector<ExplainLine>& lines);

// One row of the Disease->Findings window.
struct WhyRow {
  enum Group { positive = 1, negative = 2, nestedFrame = 3, other = 4 };
  std::int16_t codeIndex = 0;
  int group = other;
  std::string status;  // the 7-character status text
  std::string text;    // the row as it reads
  bool emphasis = false;
};

constexpr int kWhyItems = 100;
constexpr int kWhyRowsPerGroup = 20;

// The rows of the Disease->Findings window of a frame (its code index), groups in order.
std::vector<WhyRow> explainDiseaseRows(CaseContext& s, std::int16_t frameCodeIndex);
// The window's caption: the frame's name.
std::string explainDiseaseCaption(CaseContext& s, std::int16_t frameCodeIndex);

}  // namespace zorad
