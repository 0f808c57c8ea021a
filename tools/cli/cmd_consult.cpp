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
#include "app/session.h"
#include "platform/codepage.h"
#include "tools/cli/case_script.h"
#include "tools/cli/cli_common.h"
#include "tools/cli/commands.h"
#include "tools/cli/consultation.h"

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

}  // namespace

int loadCase(const CommonOptions& options, const char* argv0, const std::string& path, const char* command,
             LoadedCase& out) {
  out.loaded = openSession(options, argv0);
  if (!out.loaded) return 1;
  out.s = out.loaded->session.get();
  CaseScript script;
  std::vector<ScriptError> errors;
  if (!readCaseScript(*out.s, path, script, errors)) {
    for (const ScriptError& e : errors) {
      if (e.line > 0)
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), e.line, cp1252ToUtf8(e.message).c_str());
      else
        std::fprintf(stderr, "%s: %s\n", path.c_str(), cp1252ToUtf8(e.message).c_str());
    }
    return 1;
  }
  for (const ScriptError& w : script.warnings)
    std::fprintf(stderr, "%s:%d: warning: %s\n", path.c_str(), w.line, cp1252ToUtf8(w.message).c_str());
  if (!enterCaseScript(*out.s, script)) {
    std::fprintf(stderr, "zorad-cli %s: the case could not be entered\n", command);
    return 1;
  }
  return 0;
}

namespace {

float rankingProbability(const Session& s, std::int16_t frame) {
  for (int i = 0; i < frameListCount(s); ++i)
    if (frameListEntry(s, i).frameIndex == frame) return frameListEntry(s, i).probability;
  for (int i = 0; i < intFrameListCount(s); ++i)
    if (intFrameListEntry(s, i).frameIndex == frame) return intFrameListEntry(s, i).probability;
  return 0.0f;
}

nlohmann::ordered_json jsonRows(Session& s, const std::vector<DifferentialRow>& rows, bool depth) {
  auto list = nlohmann::ordered_json::array();
  for (const DifferentialRow& r : rows) {
    nlohmann::ordered_json row;
    row["code"] = dottedCode(s.kb.codeBytes(s.kb.frameCodeIndex(r.frameIndex)));
    row["name"] = jsonText(frameName(s, r.frameIndex));
    row["probability"] = jsonFloat(rankingProbability(s, r.frameIndex));
    if (depth) row["depth"] = r.depth;
    row["text"] = jsonText(r.text);
    list.push_back(std::move(row));
  }
  return list;
}

void printConsultJson(Session& s, const DifferentialRows& rows, const std::vector<PatientDataLine>& lines) {
  const KnowledgeBase& kb = s.kb;
  nlohmann::ordered_json doc;
  doc["diseases"] = jsonRows(s, rows.diseases, false);
  doc["tree"] = jsonRows(s, rows.tree, true);
  doc["intermediate"] = jsonRows(s, rows.intermediate, false);
  auto frames = nlohmann::ordered_json::array();
  for (std::int16_t f = 0; f < kb.frameCount; ++f) {
    const std::int16_t code = kb.frameCodeIndex(f);
    frames.push_back({{"code", dottedCode(kb.codeBytes(code))},
                      {"kind", kb.frameKind(f)},
                      {"codeValue", jsonFloat(kb.codeValue(code))},
                      {"closenessToTrue", jsonFloat(kb.closenessToTrue(f))},
                      {"closenessToFalse", jsonFloat(kb.closenessToFalse(f))}});
  }
  doc["frames"] = std::move(frames);
  auto findings = nlohmann::ordered_json::array();
  const FindingList& list = caseFindings(s);
  for (int i = 0; i < list.count; ++i) {
    const FindingEntry e = list.at(i);
    findings.push_back({{"code", dottedCode(kb.codeBytes(e.codeIndex))},
                        {"name", jsonText(findingName(s, e.codeIndex))},
                        {"value", jsonFloat(e.value)},
                        {"answerClass", answerClassName(e.cls())},
                        {"valueText", jsonText(e.valueText)}});
  }
  doc["findings"] = std::move(findings);
  auto data = nlohmann::ordered_json::array();
  for (const PatientDataLine& l : lines) data.push_back(jsonText(l.text));
  doc["patientData"] = std::move(data);
  printJson(doc);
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

void printConsultation(Session& s, bool json) {
  // The rows read as the differential window's; the patient data as the patient-data window's.
  const std::vector<PatientDataLine> lines = patientDataLines(s);
  showDifferential(s);
  const DifferentialRows& rows = s.differential.rows;
  if (json)
    printConsultJson(s, rows, lines);
  else
    printText(s, rows, lines);
}

namespace {

int runConsult(const CommonOptions& options, const char* argv0, const std::string& path) {
  LoadedCase c;
  if (int rc = loadCase(options, argv0, path, "consult", c)) return rc;
  printConsultation(*c.s, options.json);
  return 0;
}

int runExplainFinding(const CommonOptions& options, const char* argv0, const std::string& path,
                      const std::string& written) {
  LoadedCase c;
  if (int rc = loadCase(options, argv0, path, "explain-finding", c)) return rc;
  Session& s = *c.s;
  std::string error;
  const std::int16_t code = resolveCode(s, written, error);
  if (code < 0) {
    std::fprintf(stderr, "zorad-cli explain-finding: %s\n", cp1252ToUtf8(error).c_str());
    return 1;
  }
  const std::uint8_t* bytes = s.kb.codeBytes(code);
  if (bytes[0] == 0 || bytes[2] == 0 || s.kb.isFrameCode(code)) {
    std::fprintf(stderr, "zorad-cli explain-finding: %s does not name a finding\n", written.c_str());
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

int runExplainDisease(const CommonOptions& options, const char* argv0, const std::string& path,
                      const std::string& written) {
  LoadedCase c;
  if (int rc = loadCase(options, argv0, path, "explain-disease", c)) return rc;
  Session& s = *c.s;
  std::string error;
  const std::int16_t code = resolveCode(s, written, error);
  if (code < 0) {
    std::fprintf(stderr, "zorad-cli explain-disease: %s\n", cp1252ToUtf8(error).c_str());
    return 1;
  }
  if (!s.kb.isFrameCode(code) || s.kb.frameOfCode(code) < 0) {
    std::fprintf(stderr, "zorad-cli explain-disease: %s does not name a frame\n", written.c_str());
    return 1;
  }
  printLine(explainDiseaseCaption(s, code));
  for (const WhyRow& r : explainDiseaseRows(s, code)) printLine(r.text);
  return 0;
}

struct ConsultArguments {
  CommonOptions options;
  std::string caseFile;
  std::string code;
};

}  // namespace

void addConsultCommands(CLI::App& app, CliContext& context) {
  auto consult = std::make_shared<ConsultArguments>();
  CLI::App* command = app.add_subcommand("consult", "enter a case file and print the differential and the patient data");
  addHomeOption(command, consult->options);
  addJsonOption(command, consult->options);
  command->add_option("CASE", consult->caseFile, "the case file")->required();
  command->callback([consult, &context] {
    context.exitCode = runConsult(consult->options, context.argv0, consult->caseFile);
  });

  auto finding = std::make_shared<ConsultArguments>();
  command = app.add_subcommand("explain-finding", "enter a case file and print which diseases could explain a finding");
  addHomeOption(command, finding->options);
  command->add_option("CASE", finding->caseFile, "the case file")->required();
  command->add_option("CODE", finding->code, "the finding, dotted or as its quoted text")->required();
  command->callback([finding, &context] {
    context.exitCode = runExplainFinding(finding->options, context.argv0, finding->caseFile, finding->code);
  });

  auto disease = std::make_shared<ConsultArguments>();
  command = app.add_subcommand("explain-disease", "enter a case file and print the evidence for a frame");
  addHomeOption(command, disease->options);
  command->add_option("CASE", disease->caseFile, "the case file")->required();
  command->add_option("CODE", disease->code, "the frame, dotted or as its quoted text")->required();
  command->callback([disease, &context] {
    context.exitCode = runExplainDisease(disease->options, context.argv0, disease->caseFile, disease->code);
  });
}

}  // namespace zorad::cli
