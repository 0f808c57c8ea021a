/*
 * Turns the text of a case, one keyword per line, into a CaseScript, enters it into a session and
 * checks where the expected diseases rank. readCaseScript loads the text and parseCaseScript
 * resolves each code, quoted text or phrase against the session's knowledge base. enterCaseScript
 * then starts a new case and propagates its findings, and missedExpectations compares the
 * resulting differential with the script. It ranks whatever case the session holds, so it belongs
 * after enterCaseScript. The script stores code indexes, so all steps need the same knowledge
 * base.
 */
#include "tools/cli/case_script.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "case/code_update.h"
#include "case/differential.h"
#include "case/finding_phrasing.h"
#include "case/consultation_file.h"
#include "inference/propagation.h"
#include "app/session.h"
#include "kb/format.h"
#include "kb/units.h"
#include "kb/value_limits.h"
#include "platform/codepage.h"
#include "platform/read_file.h"
#include "tools/cli/finding_words.h"

namespace zorad::cli {

namespace {

constexpr int kBatch = 5;  // findings entered per propagation, as in a replay

std::string trimmed(const std::string& text) {
  // The carriage return counts as blank, so a line that ends in CR LF reads the same as one that
  // ends in LF.
  const std::size_t a = text.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const std::size_t b = text.find_last_not_of(" \t\r");
  return text.substr(a, b - a + 1);
}

// Every number of a case file is read as a typed number: a value a float cannot hold (1e300)
// is refused, not entered as infinity.
bool parseNumber(const std::string& text, double& value) {
  float v = 0;
  if (!readTypedNumber(text, v)) return false;
  value = v;
  return true;
}

// The text reads as a number, but one no measurement can have.
bool outOfAllMeasure(const std::string& text) {
  // On empty text strtod stops at the terminator at once, which the test below would take for a
  // fully read number.
  if (text.empty()) return false;
  char* end = nullptr;
  // Called once parseNumber has refused the text, to choose the message: "1e300" is read to its
  // end and gives true, while "12abc" stops at the "a" and gives false.
  std::strtod(text.c_str(), &end);
  return end && *end == '\0';
}

// Fills the code level by level and leaves unused levels zero: "2.1.3" gives 2, 1, 3 and then
// zeros. Too many levels or an empty part, as in "2..1" or "2.1.", is refused. On false the array
// may be partly filled.
bool parseDotted(const std::string& text, std::uint8_t code[kCodeSize]) {
  for (int i = 0; i < kCodeSize; ++i) code[i] = 0;
  int level = 0;
  std::size_t at = 0;
  while (true) {
    if (level >= kCodeSize) return false;
    std::size_t dot = text.find('.', at);
    const std::string part = text.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
    if (part.empty()) return false;
    // The frame byte is written as "{" and is accepted as the first part alone.
    if (part == "{" && level == 0) {
      code[level] = kFrameCodeByte;
    } else {
      for (char c : part)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      const long v = std::strtol(part.c_str(), nullptr, 10);
      // Zero is refused because it marks an unused level: "2.1.0" would give the same bytes as
      // "2.1". The length test turns away padded forms such as "0001", whose value would pass.
      if (v < 1 || v > 255 || part.size() > 3) return false;
      code[level] = static_cast<std::uint8_t>(v);
    }
    ++level;
    if (dot == std::string::npos) return true;
    at = dot + 1;
  }
}

bool isDemographic(const KnowledgeBase& kb, std::int16_t c) {
  return c == kb.ageCode || c == kb.sexCode || c == kb.maleCode || c == kb.femaleCode;
}

// Splits "KEYWORD rest" at the first blank.
void splitKeyword(const std::string& line, std::string& keyword, std::string& rest) {
  const std::size_t sp = line.find_first_of(" \t");
  keyword = line.substr(0, sp);
  rest = sp == std::string::npos ? std::string() : trimmed(line.substr(sp));
}

// "CODE" or "CODE NUMBER", CODE possibly quoted. False when the quotes do not close.
bool splitCodeArgument(const std::string& rest, std::string& code, std::string& tail) {
  if (!rest.empty() && rest[0] == '"') {
    const std::size_t close = rest.find('"', 1);
    if (close == std::string::npos) return false;
    // The quotes stay on, since resolveCode tells a text from a dotted code by them. Callers that
    // need a quoted text therefore test for fewer than three characters to catch an empty pair.
    code = rest.substr(0, close + 1);
    tail = trimmed(rest.substr(close + 1));
    return true;
  }
  const std::size_t sp = rest.find_first_of(" \t");
  code = rest.substr(0, sp);
  tail = sp == std::string::npos ? std::string() : trimmed(rest.substr(sp));
  return true;
}

// A disease's text in lower case without its parenthesized parts ("acute myocardial infarction
// (heart attack)" reads "acute myocardial infarction").
std::string plainName(const std::string& text) {
  // Parentheses may nest. A closing one without an opening one is kept as text, and an opening one
  // that is not closed drops the rest of the name.
  std::string out;
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    else if (c == ')' && depth > 0) --depth;
    else if (depth == 0) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return trimmed(out);
}

// A vignette names its diagnosis as a clinician writes it: the frame whose text, or whose text
// without its parenthesized parts, it gives whatever the case. -1 when none or several.
std::int16_t diseaseByPlainName(Session& s, const std::string& name) {
  const std::string wanted = plainName(name);
  std::int16_t found = -1;
  for (std::int16_t f = 0; f < s.kb.frameCount; ++f) {
    const std::int16_t code = s.kb.frameCodeIndex(f);
    const std::string text = longText(s, code);
    if (plainName(text) != wanted) continue;
    if (found >= 0) return -1;
    // This is the code index, not the frame index f, because expectations store codes and
    // missedExpectations maps them back to frames.
    found = code;
  }
  return found;
}

}  // namespace

std::string dottedCode(const std::uint8_t* code) { return dottedDecimal(code); }

// Quoted text must equal a finding's long text exactly, case included, and must name a single
// code; anything else is read as a dotted code. The result is a code index, or -1 with error
// filled in; error is not touched on success.
std::int16_t resolveCode(Session& s, const std::string& written, std::string& error) {
  const KnowledgeBase& kb = s.kb;
  if (!written.empty() && written[0] == '"') {
    // The length test catches a lone quote, which would otherwise serve as its own closing quote.
    if (written.size() < 2 || written.back() != '"') {
      error = "unterminated text " + written;
      return -1;
    }
    // Scripts are UTF-8 while the knowledge base's texts are in code page 1252, so the text is
    // converted before it is compared.
    const std::string wanted = utf8ToCp1252(written.substr(1, written.size() - 2));
    std::int16_t found = -1;
    int matches = 0;
    for (std::int32_t i = 0; i < kb.codeCount; ++i) {
      const std::int16_t c = static_cast<std::int16_t>(i);
      if (longText(s, c) != wanted) continue;
      // The search goes on after the first match so that the message can give the number of codes
      // sharing the text.
      if (matches++ == 0) found = c;
    }
    if (matches == 0) {
      error = "no finding has the text " + written;
      return -1;
    }
    if (matches > 1) {
      error = "the text " + written + " names " + std::to_string(matches) + " codes; give the code instead";
      return -1;
    }
    return found;
  }
  std::uint8_t code[kCodeSize];
  if (!parseDotted(written, code)) {
    error = "malformed code " + written;
    return -1;
  }
  const std::int16_t c = kb.findCode(code, kCodeSize);
  if (c < 0) {
    error = "unknown code " + written;
    return -1;
  }
  return c;
}

// Reads every line even after a fault, so that one run reports them all; on false, out holds what
// could be read. Lines set aside in a vignette go to out.unresolved and values that are merely
// unusual to out.warnings, and neither makes the result false.
bool parseCaseScript(Session& s, const std::string& text, CaseScript& out, std::vector<ScriptError>& errors,
                     ScriptReading reading) {
  const KnowledgeBase& kb = s.kb;
  out = CaseScript{};
  errors.clear();
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  auto fail = [&](std::string message) { errors.push_back({lineNo, std::move(message)}); };
  // A finding line of a vignette that cannot be entered is set aside and reported; the case
  // runs without it.
  auto setAside = [&](std::string message) {
    if (reading == ScriptReading::vignette)
      out.unresolved.push_back({lineNo, std::move(message)});
    else
      fail(std::move(message));
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string line = trimmed(raw);
    // This has to come before the next line, which skips the source line as a comment. The 9 is
    // the length of "# source:".
    if (line.rfind("# source:", 0) == 0) out.source = trimmed(line.substr(9));
    if (line.empty() || line[0] == '#') continue;
    std::string keyword, rest;
    splitKeyword(line, keyword, rest);
    if (keyword == "name") {
      // Converting first makes each character one byte, so the cut at the record's length cannot
      // split a character.
      out.name = utf8ToCp1252(rest).substr(0, CaseRecord::kNameLength);
    } else if (keyword == "complaint") {
      out.complaint = utf8ToCp1252(rest).substr(0, CaseRecord::kChiefComplaintLength);
    } else if (keyword == "age") {
      // The range is tested before the cast, because converting a double too large for int is
      // undefined. 45 passes; 45.5 is refused because the cast gives 45.
      double v = 0;
      // A saved case keeps three digits of the age.
      if (!parseNumber(rest, v) || v < 0 || v > kMaxAge || v != static_cast<int>(v))
        fail("age needs a whole number of years from 0 to 999, not \"" + rest + "\"");
      else
        out.age = static_cast<std::int16_t>(v);
    } else if (keyword == "sex") {
      if (rest == "M" || rest == "m")
        out.sex = kMale;
      else if (rest == "F" || rest == "f")
        out.sex = kFemale;
      else
        fail("sex must be M or F, not \"" + rest + "\"");
    } else if (keyword == "yes" || keyword == "no" || keyword == "unknown" || keyword == "value") {
      const bool isValue = keyword == "value";
      std::string codeText, tail, words;
      std::string afterWords;
      std::string wordsKey;
      splitKeyword(rest, wordsKey, afterWords);
      // Finding lines come in two forms: a code or exact text, as in yes 2.1, or a free phrase, as
      // in yes words "high fever". The word "words" selects the second form when a quote follows
      // it.
      const bool byWords = wordsKey == "words" && !afterWords.empty() && afterWords[0] == '"';
      if (byWords) {
        if (!splitCodeArgument(afterWords, codeText, tail) || codeText.size() < 3) {
          fail(keyword + " words needs the words in double quotes");
          continue;
        }
        words = codeText.substr(1, codeText.size() - 2);
      } else if (!splitCodeArgument(rest, codeText, tail) || codeText.empty()) {
        fail(keyword + " needs a code or a quoted text");
        continue;
      }
      double number = 0;
      std::string unit;
      if (isValue) {
        std::string numberText;
        // For value 3.1 5.2 mg/dL the tail is "5.2 mg/dL", which splits into the number 5.2 and
        // the unit mg/dL. The unit may be missing and is then empty.
        splitKeyword(tail, numberText, unit);
        if (!parseNumber(numberText, number)) {
          fail(outOfAllMeasure(numberText) ? "the value \"" + numberText + "\" is not a finite number"
                                           : "value needs a code and a number");
          continue;
        }
        if (!unit.empty() && !knownUnit(unit)) {
          setAside("unknown unit \"" + unit + "\"");
          continue;
        }
      } else if (!tail.empty()) {
        fail("unexpected \"" + tail + "\" after the code");
        continue;
      }
      std::string error;
      std::int16_t c = -1;
      if (byWords) {
        const WordsResolution found = resolveFindingWords(s, words, isValue, utf8ToCp1252(unit));
        if (found.codeIndex < 0) {
          setAside(found.error);
          continue;
        }
        c = found.codeIndex;
        // From here on messages and the stored finding name the code, while words keeps the phrase
        // as written. A negated phrase swaps yes and no below; unknown and value stay as they are.
        codeText = dottedCode(kb.codeBytes(c));
        // "yes words \"negative pregnancy test\"": the positive line, answered no.
        if (found.negated && keyword == "yes") keyword = "no";
        else if (found.negated && keyword == "no") keyword = "yes";
      } else {
        c = resolveCode(s, codeText, error);
      }
      if (c < 0) {
        fail(error);
        continue;
      }
      if (isDemographic(kb, c)) {
        fail(codeText + " is age or sex: give it with the age and sex lines");
        continue;
      }
      // Numeric findings take a value and the others yes or no; unknown is accepted for both.
      const bool numeric = kb.valueKind(c) == 1;
      if (isValue && !numeric) {
        fail(codeText + " takes yes, no or unknown, not a value");
        continue;
      }
      if ((keyword == "yes" || keyword == "no") && numeric) {
        fail(codeText + " is numeric: give it a value");
        continue;
      }
      // Points into out.findings, so it must not be used after the push_back below, which may move
      // the elements. In a vignette, two phrases that give one code the same answer count once; if
      // they disagree, the first stands and the later line is set aside.
      const ScriptFinding* earlier = nullptr;
      for (const ScriptFinding& f : out.findings)
        if (f.codeIndex == c) earlier = &f;
      if (earlier && byWords && reading == ScriptReading::vignette && !isValue && earlier->keyword == keyword)
        continue;  // two phrases of one line, answered alike
      if (earlier) {
        setAside(codeText + (byWords ? " (\"" + words + "\")" : std::string()) + " is answered twice");
        continue;
      }
      if (isValue) {
        double converted = 0;
        bool unusual = false;
        std::string message;
        // The typed number is replaced by its value in the finding's own unit. A refused value
        // drops the line, while an unusual one is entered with a warning.
        if (!valueInFindingUnit(s, c, number, utf8ToCp1252(unit), converted, unusual, message)) {
          setAside(codeText + ": " + message);
          continue;
        }
        if (unusual) out.warnings.push_back({lineNo, codeText + ": " + message});
        number = converted;
      }
      ScriptFinding f;
      f.line = lineNo;
      f.codeText = codeText;
      f.words = words;
      f.keyword = keyword;
      f.codeIndex = c;
      if (keyword == "yes") {
        f.value = codevalue::yes;
        f.cls = AnswerClass::Yes;
      } else if (keyword == "no") {
        f.value = codevalue::no;
        f.cls = AnswerClass::No;
      } else if (keyword == "unknown") {
        f.value = codevalue::unknown;
        f.cls = AnswerClass::Unknown;
      } else {
        f.value = static_cast<float>(number);
        f.cls = AnswerClass::Value;
      }
      out.findings.push_back(f);
    } else if (keyword == "specialty") {
      if (rest.empty() || rest.find_first_of(" \t") != std::string::npos)
        fail("specialty needs one word");
      else
        out.specialty = rest;
    } else if (keyword == "critical") {
      if (!rest.empty())
        fail("critical takes nothing after it");
      else
        out.critical = true;
    } else if (keyword == "also" && reading == ScriptReading::vignette) {
      // In the other reading this keyword falls through to the unknown-line error at the end of
      // the chain. A name that matches no disease, or several, is set aside and does not fail the
      // script.
      ScriptExpectation e;
      e.line = lineNo;
      std::string rest2, error;
      if (!splitCodeArgument(rest, e.codeText, rest2) || e.codeText.size() < 3 || e.codeText[0] != '"' || !rest2.empty()) {
        fail("also needs the quoted name of one disease");
        continue;
      }
      e.codeIndex = diseaseByPlainName(s, utf8ToCp1252(e.codeText.substr(1, e.codeText.size() - 2)));
      if (e.codeIndex >= 0)
        out.alsoPresent.push_back(e);
      else
        setAside("also: no disease of the knowledge base is named " + utf8ToCp1252(e.codeText));
    } else if (keyword == "expect") {
      ScriptExpectation e;
      e.line = lineNo;
      std::string how, tail;
      splitKeyword(rest, how, tail);
      if (how == "top") {
        std::string n;
        // tail is both input and output here: splitKeyword takes n from it and copies the
        // remainder before overwriting it. For expect top 3 "gout" this leaves n as 3 and tail as
        // the quoted name.
        splitKeyword(tail, n, tail);
        double v = 0;
        if (!parseNumber(n, v) || v < 1 || v > 100 || v != static_cast<int>(v)) {
          fail("expect top needs a whole number from 1 to 100, not \"" + n + "\"");
          continue;
        }
        e.within = static_cast<int>(v);
      } else if (how != "first") {
        fail("expect needs first CODE or top N CODE");
        continue;
      }
      std::string rest2;
      if (!splitCodeArgument(tail, e.codeText, rest2) || e.codeText.empty() || !rest2.empty()) {
        fail("expect needs one code or quoted text of a disease");
        continue;
      }
      std::string error;
      e.codeIndex = resolveCode(s, e.codeText, error);
      // The exact text was tried first; a vignette then gets the looser match that ignores case
      // and parenthesized parts. This can also settle a text that several codes share, as long as
      // one frame alone has that plain name.
      if (e.codeIndex < 0 && reading == ScriptReading::vignette && e.codeText[0] == '"')
        e.codeIndex = diseaseByPlainName(s, utf8ToCp1252(e.codeText.substr(1, e.codeText.size() - 2)));
      if (e.codeIndex < 0 && reading == ScriptReading::vignette && e.codeText[0] == '"') {
        out.expectations.push_back(e);  // a disease the knowledge base lacks: a miss, not a fault
        continue;
      }
      if (e.codeIndex < 0) {
        fail(error);
        continue;
      }
      // A code may belong to an ordinary finding, which has no frame and so could not be ranked
      // among the diseases of the differential.
      if (kb.frameOfCode(e.codeIndex) < 0) {
        fail(e.codeText + " is not a disease or decision of the knowledge base");
        continue;
      }
      out.expectations.push_back(e);
    } else {
      fail("unknown line \"" + line + "\" (name, age, sex, complaint, specialty, critical, yes, no, unknown, value or expect)");
    }
  }
  if (static_cast<int>(out.findings.size()) > FindingList::kCapacity)
    errors.push_back({0, "a case holds at most 500 findings"});
  return errors.empty();
}

bool readCaseScript(Session& s, const std::string& path, CaseScript& out, std::vector<ScriptError>& errors,
                    ScriptReading reading) {
  std::string text, why;
  if (!readFileText(path, text, &why)) {
    // Replaces any earlier errors, but out is left as the caller passed it, since parseCaseScript,
    // which resets it, is not reached.
    errors = {{0, "cannot open " + path + ": " + why}};
    return false;
  }
  return parseCaseScript(s, text, out, errors, reading);
}

// Returns one message for each expectation that failed; an empty list means that all were met or
// that the script had none.
std::vector<std::string> missedExpectations(Session& s, const CaseScript& script) {
  std::vector<std::string> missed;
  if (script.expectations.empty()) return missed;
  const DifferentialRows rows = buildDifferentialRows(s, false);
  for (const ScriptExpectation& e : script.expectations) {
    if (e.codeIndex < 0) {
      missed.push_back(std::to_string(e.line) + ": expected " + e.codeText + ", not in the knowledge base");
      continue;
    }
    const std::int16_t f = s.kb.frameOfCode(e.codeIndex);
    // Ranks count from 1, and 0 means that the disease is not among the rows.
    int rank = 0;
    for (std::size_t i = 0; i < rows.diseases.size() && rank == 0; ++i)
      if (rows.diseases[i].frameIndex == f) rank = static_cast<int>(i) + 1;
    if (rank >= 1 && rank <= e.within) continue;
    std::string m = std::to_string(e.line) + ": expected " + e.codeText +
                    (e.within == 1 ? " first" : " within the first " + std::to_string(e.within)) + ", " +
                    (rank ? "ranked " + std::to_string(rank) : "not in the differential") + "; ranked above it:";
    // Names the diseases that stand above the expected one, five at the most: rank 3 lists two and
    // rank 9 lists five. For a disease that is not ranked, the first five rows are listed.
    const int shown = rank ? rank - 1 : std::min<int>(5, static_cast<int>(rows.diseases.size()));
    for (int i = 0; i < shown && i < 5; ++i) m += (i ? "; " : " ") + cp1252ToUtf8(longText(s, s.kb.frameCodeIndex(rows.diseases[static_cast<std::size_t>(i)].frameIndex)));
    missed.push_back(m);
  }
  return missed;
}

// Replaces the session's current case, so the reset comes before anything is filled in. False
// means that the reset or a finding was refused; in the second case the findings recorded before
// it stay in the case.
bool enterCaseScript(Session& s, const CaseScript& script) {
  if (!resetCase(s, true)) return false;
  CaseRecord& r = s.caseRecord;
  r.fileName.clear();
  r.simulation = false;
  r.modified = true;
  r.chiefComplaintText = script.complaint;
  enterNewCaseDemographics(s, script.name, script.age, script.sex, false);
  std::size_t i = 0;
  while (i < script.findings.size()) {
    // Both loops advance i, so 12 findings are recorded as 5, 5 and 2, with a propagation after
    // each group. A script without findings does not propagate here.
    for (int n = 0; n < kBatch && i < script.findings.size(); ++n, ++i) {
      const ScriptFinding& f = script.findings[i];
      if (!recordFinding(s, f.codeIndex, f.value, f.cls)) return false;
    }
    s.propagation.userAction = true;
    propagateWithCursor(s);
  }
  return true;
}

}  // namespace zorad::cli
