// zorad-cli consult, explain-finding and explain-disease: a case file entered as the program
// would enter it, then the differential window's rows and the patient data lines, or the rows
// of one of the explanation windows.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "case/differential.h"
#include "case/explanations.h"
#include "case/finding_phrasing.h"
#include "kb/session.h"
#include "platform/codepage.h"
#include "tools/cli/case_script.h"
#include "tools/cli/cli_common.h"
#include "tools/cli/commands.h"

namespace zorad::cli {

namespace {

const char* answerClassName(AnswerClass c) {
  switch (c) {
    case AnswerClass::Yes: return "Yes";
    case AnswerClass::No: return "No";
    case AnswerClass::Unknown: return "Unknown";
    case AnswerClass::Neutral: return "Neutral";
    case AnswerClass::Value: return "Value";
    case AnswerClass::Removed: return "Removed";
  }
  return "?";
}

std::string jsonString(const std::string& cp1252) {
  const std::string utf8 = cp1252ToUtf8(cp1252);
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string jsonNumber(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

void printLine(const std::string& cp1252) { std::printf("%s\n", cp1252ToUtf8(cp1252).c_str()); }

struct LoadedCase {
  std::unique_ptr<LoadedSession> loaded;
  Session* s = nullptr;
};

// Parses the arguments, loads the knowledge base and enters the case; the exit code on failure.
int loadCase(int argc, char** argv, const char* command, std::size_t positionals, Arguments& args,
             LoadedCase& out) {
  std::string error;
  if (!parseArguments(argc, argv, 2, args, error)) {
    std::fprintf(stderr, "zorad-cli %s: %s\n", command, error.c_str());
    return 2;
  }
  if (args.positional.size() != positionals) {
    std::fprintf(stderr, "zorad-cli %s: expected %s\n", command,
                 positionals == 1 ? "a case file" : "a case file and a code");
    return 2;
  }
  for (const std::string& flag : args.flags)
    if (flag != "--json" || std::string(command) != "consult") {
      std::fprintf(stderr, "zorad-cli %s: unknown option %s\n", command, flag.c_str());
      return 2;
    }
  out.loaded = openSession(args, argv[0]);
  if (!out.loaded) return 1;
  out.s = out.loaded->session.get();
  CaseScript script;
  std::vector<ScriptError> errors;
  const std::string& path = args.positional[0];
  if (!readCaseScript(*out.s, path, script, errors)) {
    for (const ScriptError& e : errors) {
      if (e.line > 0)
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), e.line, cp1252ToUtf8(e.message).c_str());
      else
        std::fprintf(stderr, "%s: %s\n", path.c_str(), cp1252ToUtf8(e.message).c_str());
    }
    return 1;
  }
  if (!enterCaseScript(*out.s, script)) {
    std::fprintf(stderr, "zorad-cli %s: the case could not be entered\n", command);
    return 1;
  }
  return 0;
}

float rankingProbability(const Session& s, std::int16_t frame) {
  for (int i = 0; i < frameListCount(s); ++i)
    if (frameListEntry(s, i).frameIndex == frame) return frameListEntry(s, i).probability;
  for (int i = 0; i < intFrameListCount(s); ++i)
    if (intFrameListEntry(s, i).frameIndex == frame) return intFrameListEntry(s, i).probability;
  return 0.0f;
}

void printJsonRows(Session& s, const char* name, const std::vector<DifferentialRow>& rows, bool depth) {
  std::printf("  \"%s\": [", name);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DifferentialRow& r = rows[i];
    std::printf("%s\n    {\"code\": \"%s\", \"name\": %s, \"probability\": %s", i ? "," : "",
                dottedCode(s.kb.codeBytes(static_cast<std::int16_t>(s.kb.frameCodeIndex(r.frameIndex)))).c_str(), jsonString(frameName(s, r.frameIndex)).c_str(),
                jsonNumber(rankingProbability(s, r.frameIndex)).c_str());
    if (depth) std::printf(", \"depth\": %d", r.depth);
    std::printf(", \"text\": %s}", jsonString(r.text).c_str());
  }
  std::printf("%s],\n", rows.empty() ? "" : "\n  ");
}

void printJson(Session& s, const DifferentialRows& rows, const std::vector<PatientDataLine>& lines) {
  const KnowledgeBase& kb = s.kb;
  std::printf("{\n");
  printJsonRows(s, "diseases", rows.diseases, false);
  printJsonRows(s, "tree", rows.tree, true);
  printJsonRows(s, "intermediate", rows.intermediate, false);
  std::printf("  \"frames\": [");
  for (std::int16_t f = 0; f < kb.frameCount; ++f) {
    const std::int16_t code = static_cast<std::int16_t>(kb.frameCodeIndex(f));
    std::printf("%s\n    {\"code\": \"%s\", \"kind\": %d, \"codeValue\": %s, \"closenessToTrue\": %s, "
                "\"closenessToFalse\": %s}",
                f ? "," : "", dottedCode(kb.codeBytes(code)).c_str(), kb.frameKind(f), jsonNumber(kb.codeValue(code)).c_str(),
                jsonNumber(kb.closenessToTrue(f)).c_str(), jsonNumber(kb.closenessToFalse(f)).c_str());
  }
  std::printf("%s],\n", kb.frameCount ? "\n  " : "");
  const FindingList& list = caseFindings(s);
  std::printf("  \"findings\": [");
  for (int i = 0; i < list.count; ++i) {
    const FindingEntry e = list.at(i);
    std::printf("%s\n    {\"code\": \"%s\", \"name\": %s, \"value\": %s, \"answerClass\": \"%s\", \"valueText\": %s}",
                i ? "," : "", dottedCode(kb.codeBytes(e.codeIndex)).c_str(),
                jsonString(findingName(s, e.codeIndex)).c_str(), jsonNumber(e.value).c_str(),
                answerClassName(e.cls()), jsonString(e.valueText).c_str());
  }
  std::printf("%s],\n", list.count ? "\n  " : "");
  std::printf("  \"patientData\": [");
  for (std::size_t i = 0; i < lines.size(); ++i) std::printf("%s\n    %s", i ? "," : "", jsonString(lines[i].text).c_str());
  std::printf("%s]\n}\n", lines.empty() ? "" : "\n  ");
}

void printText(Session& s, const DifferentialRows& rows, const std::vector<PatientDataLine>& lines) {
  auto section = [](const char* title, const std::vector<DifferentialRow>& list) {
    std::printf("%s\n", title);
    for (const DifferentialRow& r : list) printLine(r.text);
    std::printf("\n");
  };
  section("Differential Diagnosis", rows.diseases);
  section("Disease Tree", rows.tree);
  section("Intermediate Decisions", rows.intermediate);
  std::printf("Patient Data:\n");
  for (const std::string& row : patientInfoRows(s)) printLine(row);
  std::printf("\n");
  for (const PatientDataLine& l : lines) printLine(l.text);
}

}  // namespace

int runConsult(int argc, char** argv) {
  Arguments args;
  LoadedCase c;
  if (int rc = loadCase(argc, argv, "consult", 1, args, c)) return rc;
  Session& s = *c.s;
  // The rows read as the differential window's; the patient data as the patient-data window's.
  const std::vector<PatientDataLine> lines = patientDataLines(s);
  showDifferential(s);
  const DifferentialRows& rows = s.differential.rows;
  if (args.has("--json"))
    printJson(s, rows, lines);
  else
    printText(s, rows, lines);
  return 0;
}

int runExplainFinding(int argc, char** argv) {
  Arguments args;
  LoadedCase c;
  if (int rc = loadCase(argc, argv, "explain-finding", 2, args, c)) return rc;
  Session& s = *c.s;
  std::string error;
  const std::int16_t code = resolveCode(s, args.positional[1], error);
  if (code < 0) {
    std::fprintf(stderr, "zorad-cli explain-finding: %s\n", cp1252ToUtf8(error).c_str());
    return 1;
  }
  const std::uint8_t* bytes = s.kb.codeBytes(code);
  if (bytes[0] == 0 || bytes[2] == 0 || s.kb.isFrameCode(code)) {
    std::fprintf(stderr, "zorad-cli explain-finding: %s does not name a finding\n", args.positional[1].c_str());
    return 1;
  }
  std::vector<ExplainLine> rows;
  if (!explainFindingLines(s, code, rows)) {
    printLine(kNoFramesUtilize);
    return 0;
  }
  printLine(std::string(kExplainCaption));
  for (const ExplainLine& l : rows) printLine(l.text);
  return 0;
}

int runExplainDisease(int argc, char** argv) {
  Arguments args;
  LoadedCase c;
  if (int rc = loadCase(argc, argv, "explain-disease", 2, args, c)) return rc;
  Session& s = *c.s;
  std::string error;
  const std::int16_t code = resolveCode(s, args.positional[1], error);
  if (code < 0) {
    std::fprintf(stderr, "zorad-cli explain-disease: %s\n", cp1252ToUtf8(error).c_str());
    return 1;
  }
  if (!s.kb.isFrameCode(code) || s.kb.frameOfCode(code) < 0) {
    std::fprintf(stderr, "zorad-cli explain-disease: %s does not name a frame\n", args.positional[1].c_str());
    return 1;
  }
  printLine(explainDiseaseCaption(s, code));
  for (const WhyRow& r : explainDiseaseRows(s, code)) printLine(r.text);
  return 0;
}

}  // namespace zorad::cli
