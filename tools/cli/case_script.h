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
//   expect first {.1.2
//   expect top 5 "unstable angina"
//
// CODE is dotted decimal (a frame reads 123.x.y; "{" may stand for 123) or the finding's exact
// text in double quotes. Blank lines and lines starting with "#" are skipped. An "expect" line
// names a disease the differential must rank first, or within the first N, once the case is
// entered: regression cases say what they must yield.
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
  std::string codeText;  // as written
  std::int16_t codeIndex = -1;
  float value = 0.0f;
  AnswerClass cls = AnswerClass::Yes;
};

// "expect first CODE" (within 1) or "expect top N CODE".
struct ScriptExpectation {
  int line = 0;
  int within = 1;
  std::string codeText;  // as written
  std::int16_t codeIndex = -1;
};

struct CaseScript {
  std::string name;
  std::int16_t age = 56;
  std::int16_t sex = kMale;
  std::string complaint;
  std::vector<ScriptFinding> findings;
  std::vector<ScriptExpectation> expectations;
};

// Reads the lines and resolves every code in the session's knowledge base. Texts are UTF-8 in
// the file and code page 1252 in the result. False with the errors (every bad line) otherwise.
bool parseCaseScript(Session& s, const std::string& text, CaseScript& out, std::vector<ScriptError>& errors);
bool readCaseScript(Session& s, const std::string& path, CaseScript& out, std::vector<ScriptError>& errors);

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
