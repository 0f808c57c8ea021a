// How the case reads in the patient windows: the display name of a finding built from its
// ancestors, the negative phrasing of findings answered no, the display lines of the
// patient-data window (category headings, intermediate levels, the findings themselves) with
// their texts and the cumulative test charge, and the rows of the patient-information window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kb/knowledge_base.h"

namespace zorad {

struct CaseContext;

// The code's text (underscores as blanks), at most 255 characters; empty without a text.
std::string longText(CaseContext& s, std::int16_t codeIndex);

// A frame: its text. A finding: the texts of its category root and of every level down to
// the finding, bracketed parts dropped where the rules say so, runs of blanks collapsed.
std::string findingName(CaseContext& s, const CodeRecord& code);
std::string findingName(CaseContext& s, std::int16_t codeIndex);

// The negative form of a finding's text ("with exercise chest pain" -> "not with exercise
// chest pain", "cough is present" -> "cough is not present", "fever" -> "no fever").
std::string negatePhrase(const std::string& text);

// Text helpers of the phrasing: every "[" and "]" removed; every "[...]" part removed.
std::string removeBracketChars(const std::string& text);
std::string removeBracketedParts(const std::string& text);

enum class PatientView { normal, remainingFindings, explainedFindings };

namespace linemark {
constexpr std::uint8_t none = 0;  // also Neutral
constexpr std::uint8_t yes = 1;   // or an abnormal value
constexpr std::uint8_t no = 2;    // or a normal value
constexpr std::uint8_t unknown = 3;
}  // namespace linemark

struct DisplayLine {
  CodeRecord code{};          // the finding's own code or one of its ancestors
  std::uint8_t mark = linemark::none;
  std::int16_t findingIndex = -1;  // position of the finding in the displayed list (own lines)
  bool extraNormal = false;   // the "(normal) " line after a heading with nothing below it
};

// Builds the display lines from the (rebuilt) finding list.
std::vector<DisplayLine> buildDisplayLines(CaseContext& s, PatientView view);

// One shown line of the patient-data window.
struct PatientDataLine {
  DisplayLine line;
  std::string text;       // lineText, indented
  bool heading = false;   // drawn in the third variant of the font
  bool emphasis = false;
};

// The text of one display line (indented by its level).
PatientDataLine lineText(CaseContext& s, const DisplayLine& line, PatientView view);

// Rebuilds the finding list, builds the display lines and returns those that are shown, with
// the extra "(normal) " lines; recomputes the case's test charge on the way.
std::vector<PatientDataLine> patientDataLines(CaseContext& s, PatientView view = PatientView::normal);

// The rows of the patient-information window.
std::vector<std::string> patientInfoRows(CaseContext& s);

}  // namespace zorad
