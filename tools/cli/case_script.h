// The plain-text case files of zorad-cli consult: the patient's demographics and chief
// complaint, then one finding per line, read, checked against the loaded knowledge base, and
// entered as the program's own dialogs would enter them.
//
//   name Jane Roe
//   age 61
//   sex F
//   complaint chest pain on exertion
//   yes 1.5.3
//   no "shortness of breath"
//   unknown 6.2.1
//   value 7.3.1 5.9
//   value 7.3.1 5.9 mmol/L
//   yes words "tonsillar exudate"
//   value words "troponin" 2400 ng/L
//   specialty cardiology
//   critical
//   expect first {.1.2
//   expect top 5 "unstable angina"
//
// CODE is dotted decimal (a frame reads 123.x.y; "{" may stand for 123) or the finding's exact
// text in double quotes; `words "..."` names a finding by the words a user would type into the
// finding entry (tools/cli/finding_words.h). A value may carry its unit, converted to the
// knowledge base's; an impossible value is refused, an unusual one warned of. Blank lines and lines starting with "#" are skipped. An "expect" line
// names a disease the differential must rank first, or within the first N, once the case is
// entered: regression cases say what they must yield. "specialty" and "critical" describe the
// case for the vignette runner: its area, and a diagnosis that must reach the top three.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "case/case_record.h"

namespace zorad {
struct Session;
}

namespace zorad::cli {

struct ScriptError {
  int line = 0;  // 0: not tied to a line
  std::string message;
};

struct ScriptFinding {
  int line = 0;
  std::string codeText;  // as written (UTF-8)
  std::string words;     // UTF-8, for a finding named by words
  std::string keyword;   // yes, no, unknown or value
  std::int16_t codeIndex = -1;
  float value = 0.0f;
  AnswerClass cls = AnswerClass::Yes;
};

// "expect first CODE" (within 1) or "expect top N CODE".
struct ScriptExpectation {
  int line = 0;
  int within = 1;
  std::string codeText;  // as written (UTF-8)
  std::int16_t codeIndex = -1;  // -1: a disease the knowledge base lacks (vignettes only)
};

struct CaseScript {
  std::string name;
  std::int16_t age = 56;
  std::int16_t sex = kMale;
  std::string complaint;
  std::vector<ScriptFinding> findings;
  std::vector<ScriptExpectation> expectations;
  // Vignettes: "also DISEASE", a condition the patient has beside the diagnosis (a known chronic
  // disease, a syndrome the diagnosis is by definition); present for the calibration, never a
  // rival for the rates. One the knowledge base lacks is set aside in `unresolved`.
  std::vector<ScriptExpectation> alsoPresent;
  std::string specialty;
  bool critical = false;
  std::string source;  // the "# source:" comment, UTF-8
  // Vignettes: the finding lines that could not be entered (words that found nothing or no one
  // line, a unit that does not convert, an impossible value), left out of the case.
  std::vector<ScriptError> unresolved;
  // Values far outside their usual range (entered all the same).
  std::vector<ScriptError> warnings;
};

// A vignette is read leniently: a line whose words resolve to no one finding is set aside in
// `unresolved`, and an expected disease the knowledge base lacks is kept with code index -1.
enum class ScriptReading { consultation, vignette };

// Reads the lines and resolves every code in the session's knowledge base. Texts are UTF-8 in
// the file and code page 1252 in the result. False with the errors (every bad line) otherwise.
bool parseCaseScript(Session& s, const std::string& text, CaseScript& out, std::vector<ScriptError>& errors,
                     ScriptReading reading = ScriptReading::consultation);
bool readCaseScript(Session& s, const std::string& path, CaseScript& out, std::vector<ScriptError>& errors,
                    ScriptReading reading = ScriptReading::consultation);

// A code written as in a case file (dotted decimal or a quoted text): its code index, or -1
// with the reason.
std::int16_t resolveCode(Session& s, const std::string& written, std::string& error);

// Begins a new case with the script's patient and enters its findings in batches of five,
// each batch propagated as the answer dialog does. False when the case could not be reset.
bool enterCaseScript(Session& s, const CaseScript& script);

// The expectations the entered case's differential misses, each as "LINE: expected CODE first
// (or within N), ranked R" with the diseases ranked above it; empty when all hold.
std::vector<std::string> missedExpectations(Session& s, const CaseScript& script);

// The code as dotted decimal of its significant bytes.
std::string dottedCode(const std::uint8_t* code);

}  // namespace zorad::cli
