/*
 * Puts codes into English and lays out the patient's findings as an indented list, adding up the
 * test charge on the way. patientDataLines drives it: it rebuilds the finding list,
 * buildDisplayLines chooses and orders the lines, and lineText words them one by one, with
 * negatePhrase for findings answered no. Lines point to findings by position in that list, so it
 * must not be rebuilt between building and wording. patientInfoRows prints the charge
 * patientDataLines stored last, so it has to run afterwards to show the current sum.
 */
#include "case/finding_phrasing.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "case/case_record.h"
#include "case/explanations.h"
#include "inference/frame_logic.h"
#include "kb/descriptions.h"
#include "kb/format.h"
#include "case/case_context.h"
#include "kb/value_range.h"

namespace zorad {

namespace {

constexpr float kCountedCost = 2.0f;  // tests costing this or less leave the charge alone

std::string rightTrimmed(const std::string& text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Trailing blanks are ignored because findingName adds one after each level's text.
bool endsWithBracket(const std::string& text) {
  const std::string t = rightTrimmed(text);
  return !t.empty() && t.back() == ']';
}

std::string collapseBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out.push_back(c);
  return out;
}

// Cuts a code to its first bytes, fills the rest with zeros and looks it up, which gives the code
// of a higher level. Callers treat a negative result as a level that does not exist.
std::int16_t codeCutTo(const KnowledgeBase& kb, const std::uint8_t* code, int bytes) {
  std::uint8_t cut[kCodeSize] = {0, 0, 0, 0, 0, 0};
  std::memcpy(cut, code, static_cast<std::size_t>(std::min(bytes, kCodeSize)));
  return kb.findCode(cut, kCodeSize);
}

// A phrase and what replaces it. The first match wins, so in the tables a longer phrase must stand
// before a shorter one it starts with: if "with " came before "with exercise ", the text would
// turn into "without exercise".
struct Negation {
  const char* phrase;
  const char* negative;
};

// Tested in this order against the start of the text.
const Negation kLeadingPhrases[] = {
    {" grows ", " does not grow "},
    {" and grows", " and does not grow "},
    {" is not ", " is "},
    {"abnormal ", "normal "},
    {"and shows ", "and does not show "},
    {"shows ", "does not show "},
    {"an abnormal ", "a normal "},
    {"that is ", "that is not "},
    {"with exercise ", "not with exercise "},
    {"with exertion ", "not with exertion "},
    {"with ", "without "},
    {"is abnormal", "is normal"},
    {"is positive", "is negative"},
    {",", ", not"},
    {"a ", "no "},
    {"being", "not being"},
    {"as a ", "not as a "},
    {"of a ", "of no "},
    {"of an ", "of no "},
    {"specifically,", "which is not"},
    {"in ", "not in "},
    {"to ", "not to "},
    {"that has ", "that has not "},
    {"that was ", "that was not "},
    {"that does ", "that does not "},
    {"that are ", "that are not "},
    {"inadequate ", "adequate "},
    {"on ", "not on "},
    {"during ", "not during "},
    {"at ", "not at "},
    {"for more ", "for less "},
    {"for ", "not for "},
    {"and not ", "and "},
};

// Looked for anywhere in the text, in this order; the first occurrence is replaced.
const Negation kInnerPhrases[] = {
    {" is positive ", " is negative "}, {" is ", " is not "},   {" are ", " are not "},
    {" does ", " does not "},           {" was ", " was not "}, {" do ", " do not "},
    {" did ", " did not "},             {" that has ", " that has not "},
};

// Texts that "no" cannot stand in front of, tested against the start of the text when neither
// table above applies: a verb, a preposition or a participle opens them, and they take "not",
// or the verb is turned.
const Negation kClauseStarts[] = {
    {"is ", "is not "},
    {"has a ", "has no "},
    {"has an ", "has no "},
    {"has ", "has no "},
    {"looks ", "does not look "},
    {"uses ", "does not use "},
    {"lies ", "does not lie "},
    {"writhes ", "does not writhe "},
    {"cannot ", "can "},
    {"without ", "with "},
    {"absent ", "present "},
    {"an ", "no "},
    {"any ", "no "},
    {"no ", ""},
    {"also ", "not "},
    {"known to ", "not known to "},
    {"after ", "not after "},
    {"before ", "not before "},
    {"while ", "not while "},
    {"around ", "not around "},
    {"above ", "not above "},
    {"over ", "not over "},
    {"from ", "not from "},
    {"into ", "not into "},
    {"like ", "not like "},
    {"as ", "not as "},
    {"past ", "not past "},
    {"more than ", "not more than "},
    {"very ", "not very "},
    {"felt ", "not felt "},
    {"given ", "not given "},
    {"treated ", "not treated "},
    {"taking ", "not taking "},
    {"passing ", "not passing "},
    {"needing ", "not needing "},
    {"living ", "not living "},
    {"menstruating ", "not menstruating "},
};

// The plain form of the verb of a clause ("wakes" -> "wake", "began" -> "begin").
std::string plainVerb(const std::string& verb, bool& past) {
  // Looked up before the endings are tried, because these forms do not follow the rules below.
  // "spread" is the same in both tenses and counts as past.
  static const std::pair<const char*, const char*> irregular[] = {
      {"began", "begin"}, {"came", "come"}, {"went", "go"},   {"grew", "grow"}, {"rose", "rise"},
      {"woke", "wake"},   {"felt", "feel"}, {"fell", "fall"}, {"gave", "give"}, {"made", "make"},
      {"spread", "spread"}, {"got", "get"}, {"had", "have"}, {"saw", "see"},
  };
  // Holds for the irregular forms and the -ed endings; it is set back before the present endings
  // are tried.
  past = true;
  for (const auto& [form, plain] : irregular)
    if (verb == form) return plain;
  // The verb must be longer than the ending, so the stem left after cutting has at least one
  // letter and stem[n - 1] exists.
  auto ends = [&](const char* tail) {
    const std::size_t n = std::strlen(tail);
    return verb.size() > n && verb.compare(verb.size() - n, n, tail) == 0;
  };
  auto vowel = [](char c) { return std::strchr("aeiou", c) != nullptr; };
  // Must come before the plain "ed" test, which also matches: "carried" becomes "carry".
  if (ends("ied")) return verb.substr(0, verb.size() - 3) + "y";
  if (ends("ed")) {
    std::string stem = verb.substr(0, verb.size() - 2);
    const std::size_t n = stem.size();
    // A doubled last consonant is halved, "stopped" to "stop", except l, s, f and z, which are
    // often double in the verb itself: "passed" stays "pass".
    if (n >= 2 && stem[n - 1] == stem[n - 2] && !std::strchr("lsfz", stem[n - 1])) return stem.substr(0, n - 1);
    // A stem that takes a final e: moved, resolved, changed, caused, dilated, cured.
    const char last = stem[n - 1];
    const char before = n >= 2 ? stem[n - 2] : ' ';
    // The stem's last letters decide. For a t, one vowel before it asks for the e and two do not:
    // "dilated" gives "dilate", "treated" gives "treat".
    bool takesE = false;
    if (std::strchr("vczu", last)) takesE = true;
    else if (last == 'g') takesE = before != 'n';
    else if (last == 's') takesE = vowel(before);
    else if (last == 't') takesE = vowel(before) && (n < 3 || !vowel(stem[n - 3]));
    else if (last == 'r') takesE = before == 'u' || before == 'o';
    return takesE ? stem + "e" : stem;
  }
  past = false;
  if (ends("ies")) return verb.substr(0, verb.size() - 3) + "y";
  // These endings lose "es": "passes" to "pass", "goes" to "go". Others such as "wakes" fall
  // through to the next test and lose just the s.
  if (ends("ches") || ends("shes") || ends("sses") || ends("xes") || ends("zes") || ends("oes"))
    return verb.substr(0, verb.size() - 2);
  if (ends("s") && !ends("ss")) return verb.substr(0, verb.size() - 1);
  // Empty means no known ending was found; negateThatClause then takes the verb as a plural, and
  // past is already false.
  return {};
}

// "that wakes the patient" -> "that does not wake the patient", "that began suddenly" -> "that
// did not begin suddenly", "that start" -> "that do not start"; empty for another text.
std::string negateThatClause(const std::string& body) {
  // Position 5 is the first letter after "that "; the verb runs from there to the next blank or
  // comma, or to the end.
  if (body.compare(0, 5, "that ") != 0) return {};
  const std::size_t end = body.find_first_of(" ,", 5);
  const std::string verb = body.substr(5, end == std::string::npos ? std::string::npos : end - 5);
  if (verb.empty()) return {};
  const std::string rest = end == std::string::npos ? std::string() : body.substr(end);
  bool past = false;
  const std::string plain = plainVerb(verb, past);
  if (plain.empty()) return "that do not " + verb + rest;
  // A second verb joined by "and" takes the plain form too ("comes and goes").
  std::string joined = rest;
  // Only the word after the first " and " is looked at, and it changes only if it reads as a verb
  // of the same tense. In "that started suddenly and stops" the tenses differ, so "stops" is left
  // alone.
  if (const std::size_t at = joined.find(" and "); at != std::string::npos) {
    const std::size_t from = at + 5, to = joined.find_first_of(" ,", from);
    const std::string second = joined.substr(from, to == std::string::npos ? std::string::npos : to - from);
    bool secondPast = false;
    const std::string secondPlain = plainVerb(second, secondPast);
    if (!secondPlain.empty() && secondPast == past) joined.replace(from, second.size(), secondPlain);
  }
  return (past ? "that did not " : "that does not ") + plain + joined;
}

bool isHistoryPairCode(const std::uint8_t* code) { return code[0] == 1 && (code[1] == 10 || code[1] == 11); }

// Strictly below: a code does not lie below itself.
bool liesBelow(const std::uint8_t* below, const std::uint8_t* above) {
  const int n = codeLength(above);
  return codeLength(below) > n && std::memcmp(below, above, static_cast<std::size_t>(n)) == 0;
}

bool sameCode(const CodeRecord& a, const CodeRecord& b) { return std::memcmp(a.bytes, b.bytes, kCodeSize) == 0; }

// Category level means at most two code bytes. The added "(normal)" lines carry a heading's code
// and must be kept out.
bool isHeading(const DisplayLine& l) { return !l.extraNormal && codeLength(l.code.bytes) <= 2; }

// The category of a line: its first two code bytes, 1.11 counting with 1.10.
bool sameCategory(const DisplayLine& a, const DisplayLine& b) {
  if (a.code.bytes[0] != b.code.bytes[0]) return false;
  if (a.code.bytes[1] == b.code.bytes[1]) return true;
  return isHistoryPairCode(a.code.bytes) && isHistoryPairCode(b.code.bytes);
}

// A numeric test of the category level (two-byte code) is its own heading line; it reads as a
// finding with its value, not as a bare heading.
bool isNumericHeading(CaseContext& s, const DisplayLine& l) {
  // The index is checked first because a line that stands for no finding has none to look up.
  if (!isHeading(l) || l.findingIndex < 0 || l.findingIndex >= caseFindings(s).count) return false;
  return s.kb.valueKind(caseFindings(s).codeIndexAt(l.findingIndex)) == 1;
}

// The same reading of valueConditionTest as in explainDiseaseRows: 0 means the value counts as a
// positive finding.
bool abnormalValue(CaseContext& s, std::int16_t code, float value) {
  return valueConditionTest(s, code, value) == 0;
}

// Puts the subgroups (runs sharing the code byte at position b) whose first line is marked yes
// before the others, then does the same one level deeper inside the larger subgroups.
void regroup(std::vector<DisplayLine>& lines, std::size_t begin, std::size_t end, int b) {
  // Expects the range without its own leading line and with equal bytes at b next to each other; b
  // runs from 2 to 4. If the third bytes are 3, 3, 5, 5 and only the first 5 is marked yes, the
  // order becomes 5, 5, 3, 3.
  if (b > 4 || end <= begin) return;
  std::vector<std::pair<std::size_t, std::size_t>> groups;
  for (std::size_t i = begin; i < end;) {
    std::size_t j = i + 1;
    while (j < end && lines[j].code.bytes[b] == lines[i].code.bytes[b]) ++j;
    groups.emplace_back(i, j);
    i = j;
  }
  std::vector<DisplayLine> ordered;
  std::vector<std::pair<std::size_t, std::size_t>> placed;
  // Two passes, yes groups and then the others, keep the order within both sets. Only a group's
  // first line decides, not a yes further down in it.
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& [g0, g1] : groups) {
      const bool yes = lines[g0].mark == linemark::yes;
      if ((pass == 0) != yes) continue;
      const std::size_t at = begin + ordered.size();
      ordered.insert(ordered.end(), lines.begin() + static_cast<std::ptrdiff_t>(g0),
                     lines.begin() + static_cast<std::ptrdiff_t>(g1));
      placed.emplace_back(at, at + (g1 - g0));
    }
  std::copy(ordered.begin(), ordered.end(), lines.begin() + static_cast<std::ptrdiff_t>(begin));
  // Uses the new positions in placed, since those in groups no longer fit after the copy. The
  // first line of a group stays in front, so the next level starts behind it; groups of three
  // lines or fewer stay as they are.
  for (const auto& [g0, g1] : placed)
    if (g1 - g0 > 3) regroup(lines, g0 + 1, g1, b + 1);
}

// Shows the value with as many decimals as the code's range text asks for, or none when that
// number is negative. The two limits v and w are not used here.
std::string valueText(CaseContext& s, std::int16_t code, float value) {
  float v = 0, w = 0;
  const int decimals = parseValueRange(s, code, v, w, true, s.caseRecord.simulation);
  return formatTrimmed(value, decimals < 0 ? 0 : decimals);
}

constexpr const char* kUnknownMarker = "[U]";

// A negative count gives no blanks; cast directly to size_t it would become a huge length.
std::string indent(int characters) { return std::string(static_cast<std::size_t>(std::max(characters, 0)), ' '); }

}  // namespace

std::string removeBracketChars(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '[' && c != ']') out.push_back(c);
  return out;
}

// A bracket that is never closed drops the rest of the text.
std::string removeBracketedParts(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '[') {
      const std::size_t close = text.find(']', i);
      if (close == std::string::npos) break;
      i = close;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

// An index out of range gives an empty text, which callers rely on when a lookup has failed. The
// length passed leaves the last byte of the zeroed buffer as the terminator.
std::string longText(CaseContext& s, std::int16_t codeIndex) {
  if (codeIndex < 0 || codeIndex >= s.kb.codeCount) return {};
  char buffer[256] = {};
  getDescription(s, buffer, codeIndex, 255);
  return buffer;
}

// Joins the texts of the levels from the category down. A part in brackets at the end counts only
// if nothing follows: "Pain" and "[chest]" alone read "Pain chest ", but with a further level "at
// night" they read "Pain at night ". The closing blank stays, and callers append to it. Frame
// codes have no levels to join and return their own text.
std::string findingName(CaseContext& s, const CodeRecord& rec) {
  const KnowledgeBase& kb = s.kb;
  const std::uint8_t* code = rec.bytes;
  if (code[0] == kFrameCodeByte) return longText(s, kb.findCode(code, kCodeSize));
  std::string text;
  const std::string root = longText(s, codeCutTo(kb, code, 2));
  if (!root.empty()) text = root + " ";
  // Byte 7 of the record holds the depth; level n is the code cut to n + 2 bytes.
  const int depth = rec.bytes[7];
  for (int level = 1; level <= depth; ++level) {
    if (endsWithBracket(text)) text = removeBracketedParts(text);
    const std::int16_t c = codeCutTo(kb, code, level + 2);
    if (c >= 0) text += longText(s, c) + " ";
  }
  // After the last level a closing bracket is kept as text without its signs, while brackets
  // further in are removed with their content.
  text = endsWithBracket(text) ? removeBracketChars(text) : removeBracketedParts(text);
  return collapseBlanks(text);
}

std::string findingName(CaseContext& s, std::int16_t codeIndex) {
  if (codeIndex < 0 || codeIndex >= s.kb.codeCount) return {};
  return findingName(s, s.kb.getCode(codeIndex));
}

// Tries the rules from the most specific to the most general and stops at the first that fits:
// opening phrases, phrases anywhere, "that" clauses, opening words, and at last "no". So "shows
// edema" becomes "does not show edema", "cough is dry" becomes "cough is not dry" and "fever"
// becomes "no fever".
std::string negatePhrase(const std::string& text) {
  // An opening bracket would hide the first word from the tables, so it is set aside and put back
  // by the rules that match the start.
  const bool bracket = !text.empty() && text[0] == '[';
  const std::string body = bracket ? text.substr(1) : text;
  for (const Negation& n : kLeadingPhrases) {
    const std::size_t len = std::strlen(n.phrase);
    if (body.compare(0, len, n.phrase) == 0) return (bracket ? "[" : "") + std::string(n.negative) + body.substr(len);
  }
  // Searches the text with its bracket. " is positive " stands before " is " in the table, so that
  // it turns into "negative" and not into "is not positive".
  for (const Negation& n : kInnerPhrases) {
    const std::size_t at = text.find(n.phrase);
    if (at != std::string::npos) return text.substr(0, at) + n.negative + text.substr(at + std::strlen(n.phrase));
  }
  // A clause "no" cannot stand in front of.
  const std::string prefix = bracket ? "[" : "";
  if (std::string clause = negateThatClause(body); !clause.empty()) return prefix + clause;
  for (const Negation& n : kClauseStarts) {
    const std::size_t len = std::strlen(n.phrase);
    if (body.compare(0, len, n.phrase) == 0) return prefix + std::string(n.negative) + body.substr(len);
  }
  // The opening bracket is not put back here; lineText strips the bracket signs anyway.
  return "no " + body;
}

// Builds the lines in four steps without wording them. Each finding brings its higher levels along
// as lines of their own, shared with findings that have the same ones. An unusable or empty list
// gives no lines.
std::vector<DisplayLine> buildDisplayLines(CaseContext& s, PatientView view) {
  const KnowledgeBase& kb = s.kb;
  const FindingList& list = caseFindings(s);
  std::vector<DisplayLine> lines;
  if (!list.usable() || list.count <= 0) return lines;

  // 1. The findings shown.
  std::vector<int> chosen;
  if (view == PatientView::remainingFindings) {
    const std::uint8_t* keptCode = nullptr;
    // Goes backwards so that a more specific finding, which stands after its general form, is
    // judged first and can keep that form in the list.
    for (int i = list.count - 1; i >= 0; --i) {
      const FindingEntry e = list.at(i);
      const bool numeric = kb.valueKind(e.codeIndex) == 1;
      // Numeric findings count by value, not by answer: the value must be zero or more and
      // abnormal.
      const bool positive = kb.isFrameCode(e.codeIndex) || e.cls() == AnswerClass::Yes ||
                            (numeric && e.value >= 0 && abnormalValue(s, e.codeIndex, e.value));
      if (!positive) continue;
      const std::uint8_t* code = kb.codeBytes(e.codeIndex);
      // Kept are the very last finding of the list, one that is a higher level of the finding kept
      // just before, and one that some frame can use. The chain search stands last because it
      // walks the caller tables and is skipped when a cheaper test already holds.
      const bool keep = i == list.count - 1 || (keptCode && liesBelow(keptCode, code)) ||
                        !collectExplainChains(s, e.codeIndex).empty();
      if (!keep) continue;
      chosen.push_back(i);
      keptCode = code;
    }
    // Back to list order, which the steps below build on.
    std::reverse(chosen.begin(), chosen.end());
  } else {
    for (int i = 0; i < list.count; ++i) chosen.push_back(i);
  }
  if (chosen.empty()) return lines;

  // 2. A leading run of history findings 1.10 and 1.11 shares the heading of 1.10.
  std::size_t historyRun = 0;
  // Only the run at the start counts; a 1.11 finding after another category gets its own heading.
  while (historyRun < chosen.size() && isHistoryPairCode(kb.codeBytes(list.codeIndexAt(chosen[historyRun]))))
    ++historyRun;

  // 3. Heading, intermediate levels and the finding's own line.
  auto find = [&](const CodeRecord& rec) -> DisplayLine* {
    for (DisplayLine& l : lines)
      if (!l.extraNormal && sameCode(l.code, rec)) return &l;
    return nullptr;
  };
  // Returns the line already there or a new one at the end. The pointer holds only until the next
  // call, because growing the vector can move the lines.
  auto addLine = [&](std::int16_t code) -> DisplayLine* {
    if (code < 0) return nullptr;
    const CodeRecord rec = kb.getCode(code);
    if (DisplayLine* existing = find(rec)) return existing;
    DisplayLine l;
    l.code = rec;
    lines.push_back(l);
    return &lines.back();
  };
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    const int i = chosen[k];
    const FindingEntry e = list.at(i);
    const std::uint8_t* code = kb.codeBytes(e.codeIndex);
    if (k < historyRun) {
      const std::uint8_t root[kCodeSize] = {1, 10, 0, 0, 0, 0};
      addLine(kb.findCode(root, kCodeSize));
    } else {
      addLine(codeCutTo(kb, code, 2));
    }
    const int depth = kb.codeDepth(e.codeIndex);
    // The levels between the category and the finding: at depth 3 these are the codes cut to three
    // and four bytes.
    for (int level = 1; level < depth; ++level) addLine(codeCutTo(kb, code, level + 2));
    // The line may already exist as a higher level of an earlier finding; it then takes this
    // finding's mark and index and is no longer a bare step.
    DisplayLine* own = addLine(e.codeIndex);
    if (!own) continue;
    if (kb.valueKind(e.codeIndex) == 1) {
      own->mark = abnormalValue(s, e.codeIndex, e.value) ? linemark::yes : linemark::no;
    } else {
      // A neutral answer gets no mark here; lineText decides by the view how it reads.
      switch (e.cls()) {
        case AnswerClass::Yes: own->mark = linemark::yes; break;
        case AnswerClass::No: own->mark = linemark::no; break;
        case AnswerClass::Unknown: own->mark = linemark::unknown; break;
        default: own->mark = linemark::none; break;
      }
    }
    own->findingIndex = static_cast<std::int16_t>(i);
  }

  // 4. Within each category, the subgroups that begin with a yes come first.
  for (std::size_t h = 0; h < lines.size();) {
    // Each round takes a heading and the lines up to the next one. Lines at the start without a
    // heading, where the knowledge base lacks the category, are passed over unsorted.
    std::size_t end = h + 1;
    while (end < lines.size() && !isHeading(lines[end])) ++end;
    if (isHeading(lines[h])) regroup(lines, h + 1, end, 2);
    h = end;
  }
  return lines;
}

// Words a line by what it stands for: an added normal line, a heading, a level without a finding,
// or a finding. For numeric findings it also writes the shown value back into the finding list.
PatientDataLine lineText(CaseContext& s, const DisplayLine& line, PatientView view) {
  const KnowledgeBase& kb = s.kb;
  PatientDataLine out;
  out.line = line;
  const int depth = line.code.bytes[7];
  if (line.extraNormal) {
    out.text = indent(6) + "(normal) ";
    return out;
  }
  const std::int16_t code = kb.findCode(line.code.bytes, kCodeSize);
  if (code < 0) return out;  // a level the knowledge base lacks shows no text
  std::string text = longText(s, code);
  if (isHeading(line) && !isNumericHeading(s, line)) {
    out.heading = true;
    out.text = removeBracketChars(text);
    return out;
  }
  const FindingList& list = caseFindings(s);
  const bool own = line.findingIndex >= 0 && line.findingIndex < list.count;
  // A level that is there only to lead to the findings below it: plain text, no answer.
  if (!own) {
    out.text = indent(6 * depth) + removeBracketChars(text);
    return out;
  }
  FindingEntry e = list.at(line.findingIndex);
  // Blanks per level. Emphasised lines use 5, so at depth 2 they start after 10 blanks and the
  // others after 12.
  int step = 6;
  // The unknown marker goes before the text once its brackets are gone: those of the text are
  // a heading's, the marker's are its own.
  std::string marker;
  if (kb.isFrameCode(code)) {
    const std::int16_t f = kb.frameOfCode(code);
    const bool valueFrame = f >= 0 && kb.frameKind(f) == framekind::value;
    // Value frames that only answer yes or no are worded like the other frames; the rest show
    // their number.
    const bool booleanLike = !valueFrame || isYesNoValueFrame(kb, f);
    if (booleanLike) {
      if (e.cls() == AnswerClass::Yes) {
        out.emphasis = true;
        step = 5;
      } else {
        if (e.cls() == AnswerClass::No)
          text = "no " + text;
        else
          marker = kUnknownMarker;
      }
    } else if (kb.codeStatus(code) == status::value) {
      // The number comes from the knowledge base's current value, not from the entry in the
      // finding list.
      text = formatTrimmed(kb.codeValue(code), 2) + "  " + text;
      out.emphasis = true;
      step = 5;
    } else {
      marker = kUnknownMarker;
    }
  } else if (kb.valueKind(code) == 1) {
    std::string value = valueText(s, code, e.value);
    // All forms of a missing value become one word, which the test below compares with, so both
    // places must use the same spelling.
    if (value.empty() || value[0] == '?' || value[0] == '/' || e.value == codevalue::unknown) value = "UNKN";
    // The placeholder is three equal signs.
    const std::size_t eq = text.find("===");
    if (eq != std::string::npos) text = text.substr(0, eq) + value + text.substr(eq + 3);
    e.setValueText(value);
    // e is a copy, so the text set on it reaches the list only through put.
    caseFindings(s).put(line.findingIndex, e);
    if (value == "UNKN") {
      // unknown: the text as it stands
    } else if (line.mark == linemark::yes) {
      out.emphasis = true;
      step = 5;
    } else {
      text = "(normal) " + text;
    }
  } else {
    switch (e.cls()) {
      case AnswerClass::Yes:
        out.emphasis = true;
        step = 5;
        break;
      case AnswerClass::No: text = negatePhrase(text); break;
      case AnswerClass::Neutral:
        // In the explained view a neutral finding is shown like a positive one; in other views it
        // counts as unknown.
        if (view == PatientView::explainedFindings) {
          out.emphasis = true;
          step = 5;
        } else {
          marker = kUnknownMarker;
        }
        break;
      default: marker = kUnknownMarker; break;
    }
  }
  out.text = indent(step * depth) + marker + removeBracketChars(text);
  return out;
}

// The list must be rebuilt first, as the line indexes refer to it. The loop then words the lines
// and adds up the charge together, and hidden lines still count towards the cost.
std::vector<PatientDataLine> patientDataLines(CaseContext& s, PatientView view) {
  const KnowledgeBase& kb = s.kb;
  rebuildFindingList(s);
  const std::vector<DisplayLine> lines = buildDisplayLines(s, view);
  std::vector<PatientDataLine> shown;
  float charge = 0.0f;
  // The cost of the current heading, held back until a line below it has a known status.
  float pendingHeadingCost = 0.0f;
  // A cost of 2 or less counts as 0, as does a code the knowledge base lacks.
  auto cost = [&](const DisplayLine& l) {
    const std::int16_t c = kb.findCode(l.code.bytes, kCodeSize);
    const float v = c >= 0 ? static_cast<float>(kb.testCost(c)) : 0.0f;
    return v > kCountedCost ? v : 0.0f;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const DisplayLine& l = lines[i];
    const DisplayLine* next = i + 1 < lines.size() ? &lines[i + 1] : nullptr;
    const std::int16_t code = kb.findCode(l.code.bytes, kCodeSize);
    // A bracketed level nothing uses is only a step towards the lines below it.
    const std::string text = longText(s, code);
    const bool hidden = !text.empty() && text[0] == '[' && code >= 0 && kb.callerCount(code) == 0 && next &&
                        liesBelow(next->code.bytes, l.code.bytes);
    if (isHeading(l) && !isNumericHeading(s, l)) {
      pendingHeadingCost = cost(l);
      // True when the heading has no lines of its own below it, because the list ends or another
      // category or heading follows.
      const bool lastOfCategory = !next || !sameCategory(*next, l) || isHeading(*next);
      if (l.mark != linemark::yes && lastOfCategory) {
        charge += pendingHeadingCost;
        pendingHeadingCost = 0.0f;
      }
      if (!hidden) shown.push_back(lineText(s, l, view));
      const bool history = l.code.bytes[0] == 1;
      const std::uint8_t second = l.code.bytes[1];
      // The history categories 1.10, 1.11, 1.16 and 1.18 get no "(normal)" line when nothing
      // stands below them.
      const bool normalLine = !history || !(second == 10 || second == 11 || second == 16 || second == 18);
      if (normalLine && lastOfCategory) {
        // A copy of the heading with the flag set, so lineText writes the normal line and the
        // heading itself is unchanged.
        DisplayLine extra = l;
        extra.extraNormal = true;
        shown.push_back(lineText(s, extra, view));
      }
      continue;
    }
    if (isHeading(l)) pendingHeadingCost = 0.0f;  // a numeric test is a category of its own
    if (code >= 0 && kb.codeStatus(code) != status::unknown) {
      // The first known line pays for the heading too, and clearing it keeps it from being charged
      // twice. With a heading of 50 and known lines of 30 and 1, the first adds 80 and the second
      // nothing.
      charge += pendingHeadingCost + cost(l);
      pendingHeadingCost = 0.0f;
    }
    if (!hidden) shown.push_back(lineText(s, l, view));
  }
  // Replaces the former sum, so repeated calls do not add up.
  s.caseRecord.testCharge = charge;
  return shown;
}

// The charge is cut to whole dollars, 149.90 to 149. A simulated case returns early, without the
// rows for the hypothesis.
std::vector<std::string> patientInfoRows(CaseContext& s) {
  const CaseRecord& r = s.caseRecord;
  const std::string charge =
      "(Cumulative charge for tests/procedures is $ " + std::to_string(static_cast<long>(r.testCharge)) + ")";
  std::vector<std::string> rows;
  rows.push_back("Name: " + r.patientName);
  // At most four characters of the number are kept.
  rows.push_back("Age: " + std::to_string(r.age).substr(0, 4));
  rows.push_back(std::string("Sex: ") + (r.sex == kFemale ? "Female" : "Male"));
  if (r.simulation) {
    rows.push_back("Patient presents with:");
    rows.push_back("    " + (r.chiefComplaintText.empty() ? std::string("unspecified") : r.chiefComplaintText));
    rows.push_back(charge);
    return rows;
  }
  rows.push_back("Chief complaint(s):");
  rows.push_back("    " + (r.chiefComplaintText.empty() ? std::string("unspecified") : r.chiefComplaintText));
  rows.push_back("Selected Hypothesis:");
  std::string hypothesis = "none";
  // A first byte of 0 means that no hypothesis is selected. The three stored bytes are filled up
  // with zeros to a full code; if it is not found, the row still says "none".
  if (r.selectedHypothesis[0] != 0) {
    const std::uint8_t code[kCodeSize] = {r.selectedHypothesis[0], r.selectedHypothesis[1], r.selectedHypothesis[2],
                                          0, 0, 0};
    const std::int16_t c = s.kb.findCode(code, kCodeSize);
    if (c >= 0) hypothesis = longText(s, c).substr(0, 99);
  }
  rows.push_back("    " + hypothesis);
  rows.push_back(charge);
  return rows;
}

}  // namespace zorad
