// zorad-cli simulate, student and selftest: a hidden patient generated and shown as the Cheat
// view shows it, a simulation run from a script of a student's actions through the real flow,
// and the knowledge base measured by simulated work-ups.
#include <cstdio>
#include <deque>
#include <mutex>
#include <sstream>

#include "app/startup.h"
#include "case/case_file_io.h"
#include "case/differential.h"
#include "case/finding_phrasing.h"
#include "kb/install_paths.h"
#include "platform/installation_dir.h"
#include "platform/read_file.h"
#include "sim/case_generation.h"
#include "sim/cheat_commands.h"
#include "sim/data_requests.h"
#include "sim/debrief.h"
#include "sim/request_scoring.h"
#include "sim/score_report.h"
#include "sim/self_test.h"
#include "sim/saved_simulation.h"
#include "sim/simulation_flow.h"
#include "sim/working_hypotheses.h"
#include "tools/cli/case_script.h"
#include "tools/cli/commands.h"

namespace zorad::cli {

namespace {

const char* answerOfStatus(std::uint8_t st) {
  switch (st) {
    case status::hiddenYes: return "yes";
    case status::hiddenNo: return "no";
    case status::hiddenUnknown: return "unknown";
    case status::hiddenValue: return "value";
    default: return nullptr;
  }
}

// --- simulate ---

// The JSON of a text as shown, without the blanks the windows pad it with.
nlohmann::ordered_json trimmedText(const std::string& text) {
  const std::size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) return jsonText("");
  return jsonText(text.substr(from, text.find_last_not_of(' ') - from + 1));
}

struct SimulateOptions {
  CommonOptions common;
  std::optional<std::string> disease;
  int method = -1;
  std::optional<std::string> save;
};

// On a failure in quiet mode, the messages kept from the given one on go to standard error.
void printKept(const ConsoleUi& ui, std::size_t from) {
  if (!ui.quiet) return;
  for (std::size_t i = from; i < ui.shown.size(); ++i) std::fprintf(stderr, "%s\n", ui.shown[i].c_str());
}

int runSimulate(const SimulateOptions& o, const char* argv0) {
  auto loaded = openSession(o.common, argv0);
  if (!loaded) return 1;
  Session& s = *loaded->session;
  loaded->ui.quiet = o.common.json;
  int method = o.method >= 0 ? o.method : (o.disease ? generationmode::chosen : generationmode::random);
  std::int16_t code = -1;
  if (o.disease) {
    std::string error;
    code = resolveCode(s, *o.disease, error);
    if (code < 0) {
      std::fprintf(stderr, "zorad-cli: %s\n", error.c_str());
      return 2;
    }
  }
  int started = 0;
  switch (method) {
    case generationmode::random: started = startSimulation(s, generationmode::random); break;
    case generationmode::chosen:
    case generationmode::subspecialty: {
      const std::int16_t frame = code >= 0 ? s.kb.frameOfCode(code) : -1;
      if (method == generationmode::chosen && frame < 0) {
        std::fprintf(stderr, "zorad-cli: --method 1 needs --disease naming a frame\n");
        return 2;
      }
      if (method == generationmode::subspecialty) {
        if (code < 0) {
          std::fprintf(stderr, "zorad-cli: --method 3 needs --disease naming a disease category\n");
          return 2;
        }
        const std::vector<std::int16_t> diseases = drawableCategoryDiseases(s, code);
        for (int pick = 0; pick < 5 && !diseases.empty() && !started; ++pick)
          started = startSimulation(
              s, generationmode::subspecialty,
              diseases[static_cast<std::size_t>(randomInteger(s, 0, static_cast<long>(diseases.size())))]);
      } else {
        started = startSimulation(s, generationmode::chosen, frame);
      }
      break;
    }
    case generationmode::complaint:
      if (code < 0) {
        std::fprintf(stderr, "zorad-cli: --method 4 needs --disease naming the chief complaint\n");
        return 2;
      }
      started = findDiseasesForComplaint(s, code);
      break;
    default:
      std::fprintf(stderr, "zorad-cli: --method is 0, 1, 3 or 4\n");
      return 2;
  }
  if (!started) {
    printKept(loaded->ui, 0);
    std::fprintf(stderr, "zorad-cli: no simulation could be generated\n");
    return 1;
  }
  const SimulationState& sim = s.simulation;
  const std::int16_t disease = frameOfKey(s, sim.simulatedDisease.data());
  const std::string complaint = findingName(s, displayedChiefComplaint(sim.chiefComplaintCode));
  struct Row {
    std::int16_t code;
    const char* answer;
    float value;
  };
  std::vector<Row> rows;
  for (std::int16_t c = 0; c < s.kb.codeCount; ++c) {
    const char* a = answerOfStatus(s.kb.codeStatus(c));
    if (!a) continue;
    const SimulatedValue* v = sim.valueOf(c);
    rows.push_back({c, a, v ? v->value : 0.0f});
  }
  if (o.common.json) {
    nlohmann::ordered_json doc;
    doc["disease"] = {{"code", dottedCode(s.kb.codeBytes(s.kb.frameCodeIndex(disease)))},
                      {"name", trimmedText(frameName(s, disease))}};
    doc["patient"] = {{"name", trimmedText(s.caseRecord.patientName)},
                      {"age", s.caseRecord.age},
                      {"sex", s.caseRecord.sex == kFemale ? "F" : "M"}};
    doc["chiefComplaint"] = trimmedText(complaint);
    doc["answers"] = nlohmann::ordered_json::array();
    for (const Row& r : rows) {
      nlohmann::ordered_json a = {{"code", dottedCode(s.kb.codeBytes(r.code))}, {"text", trimmedText(findingName(s, r.code))},
                                  {"answer", r.answer}};
      if (std::string(r.answer) == "value") a["value"] = jsonFloat(r.value);
      doc["answers"].push_back(a);
    }
    printJson(doc);
  } else {
    printLine("disease: " + frameName(s, disease));
    printLine("patient: " + s.caseRecord.patientName + ", " + (s.caseRecord.sex == kFemale ? "female" : "male") +
              ", aged " + std::to_string(s.caseRecord.age));
    printLine("chief complaint: " + complaint);
    printLine("hidden answers:");
    for (const Row& r : rows) {
      std::string value = r.answer;
      if (value == "value") value = formatAnswerValue(s, r.code, r.value);
      char head[48];
      std::snprintf(head, sizeof head, "  %-16s %-8s ", dottedCode(s.kb.codeBytes(r.code)).c_str(), value.c_str());
      printLine(head + findingName(s, r.code));
    }
  }
  const std::size_t before = loaded->ui.shown.size();
  if (o.save && !saveSimulation(s, *o.save)) {
    printKept(loaded->ui, before);
    return 1;
  }
  return 0;
}

// --- student ---

// The port of a scripted student: prints every dialog the flow opens and presses the buttons the
// script queued for the next results.
class StudentUi : public ConsoleUi {
public:
  ResultsAction runResultsDialog(const ResultsView& v) override {
    for (const ResultsLine& l : v.lines) printLine("  " + l.text);
    if (pending.empty()) return ResultsAction::proceed;
    const ResultsAction a = pending.front();
    pending.pop_front();
    return a;
  }
  void runExplainScoreDialog(const ExplainScoreView& v) override {
    printLine("  explain: hypothesis " + v.hypothesis + ", evidence before " + v.evidenceBefore);
    printLine("    your best request: " + v.studentRequest + " " + v.studentLabel + " " + v.studentValue +
              ", cost " + v.studentCost);
    printLine("    Zorad's best item: " + v.programItem + " " + v.programLabel + " " + v.programValue + ", cost " +
              v.programCost);
  }
  void runCongratulationsDialog(std::string_view text) override { printLine(std::string(text)); }
  void runFinalDiagnosisDialog(std::string_view heading, const std::vector<std::string>& lines) override {
    printLine(std::string(heading));
    for (const std::string& l : lines) printLine("  " + l);
  }
  bool runStartCaseDialog(const StartCaseView& v) override {
    printLine(v.name + " " + v.description + " and presents with " + v.complaint);
    return true;
  }
  std::deque<ResultsAction> pending;
};

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    if (line[i] == '"') {
      const std::size_t end = line.find('"', i + 1);
      out.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i + 1));
      i = end == std::string::npos ? line.size() : end + 1;
    } else {
      const std::size_t end = line.find(' ', i);
      out.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
      i = end == std::string::npos ? line.size() : end;
    }
  }
  return out;
}

void printScores(Session& s) {
  printLine("final report:");
  std::istringstream text(buildScoreReport(s).text);
  for (std::string l; std::getline(text, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    printLine(l);
  }
  printLine(std::string("    Case solved: ") + (s.simulation.caseUnsolved ? "no" : "yes"));
  // The script's end is the student's end of the case: the debrief follows.
  printLine("");
  for (const std::string& l : debriefLines(buildDebrief(s))) printLine(l.empty() ? l : "  " + l);
}

}  // namespace

int runStudent(const CommonOptions& options, const std::string& script, const char* argv0) {
  std::string text, why;
  if (!readFileText(script, text, &why)) {
    std::fprintf(stderr, "zorad-cli: cannot read %s: %s\n", script.c_str(), why.c_str());
    return 2;
  }
  std::istringstream in(text);
  auto student = std::make_unique<StudentUi>();
  auto choice = findInstallationDirectory(options.home, currentProgramPath(argv0));
  Session s(*student, choice.directory);
  if (!startUp(s)) {
    std::fprintf(stderr, "zorad-cli: the knowledge base in %s could not be loaded\n", choice.directory.string().c_str());
    return 1;
  }
  if (options.seed) s.random.reseed(*options.seed);
  // Files a script names are found beside it.
  const std::filesystem::path folder = std::filesystem::path(script).parent_path();
  auto beside = [&](const std::string& name) {
    const std::filesystem::path p(name);
    return p.is_absolute() ? p : folder / p;
  };
  std::string line;
  int number = 0;
  bool started = false;
  auto fail = [&](const std::string& why) {
    std::fprintf(stderr, "%s:%d: %s\n", script.c_str(), number, why.c_str());
    return 2;
  };
  auto codes = [&](const std::vector<std::string>& w, std::size_t from, std::vector<std::int16_t>& out) {
    for (std::size_t i = from; i < w.size(); ++i) {
      std::string error;
      const std::int16_t c = resolveCode(s, w[i], error);
      if (c < 0) return error;
      out.push_back(c);
    }
    return std::string();
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> w = words(line);
    if (w.empty() || w[0][0] == '#') continue;
    const std::string& verb = w[0];
    printLine("> " + line);
    if (verb == "start") {
      std::int16_t frame = -1;
      if (w.size() > 1) {
        std::string error;
        const std::int16_t c = resolveCode(s, w[1], error);
        frame = c >= 0 ? s.kb.frameOfCode(c) : -1;
        if (frame < 0) return fail(error.empty() ? "not a frame: " + w[1] : error);
      }
      started = frame >= 0 ? startSimulation(s, generationmode::chosen, frame) : startSimulation(s, generationmode::random);
      if (!started) return fail("no simulation could be generated");
      continue;
    }
    if (verb == "open") {
      if (w.size() != 2) return fail("open takes a file");
      started = openSimulationFile(s, beside(w[1])) == 1;
      if (!started) return fail("the simulation could not be opened");
      continue;
    }
    if (!started) return fail("start or open a simulation first");
    if (verb == "ask" || verb == "ask-for") {
      int hypothesisLine = -1;
      std::size_t from = 1;
      if (verb == "ask-for") {
        if (w.size() < 3) return fail("ask-for takes a line number and findings");
        hypothesisLine = std::atoi(w[1].c_str()) - 1;
        from = 2;
      } else if (s.simulation.scoringActive) {
        hypothesisLine = 0;
      }
      std::vector<std::int16_t> asked;
      const std::string error = codes(w, from, asked);
      if (!error.empty()) return fail(error);
      if (asked.empty()) return fail("ask names at least one finding");
      if (s.simulation.scoringActive && (hypothesisLine < 0 || hypothesisLine >= s.simulation.hypothesisCount))
        return fail("scoring has begun: give a working hypothesis first");
      requestData(s, hypothesisLine, asked);
    } else if (verb == "hypothesis") {
      std::vector<std::int16_t> frames;
      const std::string error = codes(w, 1, frames);
      if (!error.empty()) return fail(error);
      for (std::int16_t c : frames) addHypothesis(s, c);
    } else if (verb == "best" || verb == "delete") {
      if (w.size() != 2) return fail(verb + " takes a line number");
      const int n = std::atoi(w[1].c_str()) - 1;
      if (verb == "best") makeBestHypothesis(s, n);
      else deleteHypothesis(s, n);
    } else if (verb == "suggest") {
      student->pending.push_back(ResultsAction::suggest);
    } else if (verb == "explain") {
      student->pending.push_back(ResultsAction::explain);
    } else if (verb == "hint") {
      hintFromCase(s);
    } else if (verb == "final") {
      showFinalDiagnosis(s);
    } else if (verb == "save") {
      if (w.size() != 2) return fail("save takes a file");
      if (refuseReadOnlyCaseFile(s, beside(w[1]))) return fail("the simulation was not saved");
      if (!saveSimulation(s, beside(w[1]))) return fail("the simulation could not be saved");
    } else if (verb == "end") {
      break;
    } else {
      return fail("unknown line: " + verb);
    }
    if (verb == "hypothesis" || verb == "best" || verb == "delete") {
      const std::vector<std::string> lines = hypothesisLines(s);
      for (std::size_t i = 0; i < lines.size(); ++i) printLine("  " + std::to_string(i + 1) + ". " + lines[i]);
      printLine("  score of hypothesis at top of list: " + std::to_string(static_cast<int>(s.simulation.hypothesisScore)) + "%");
    }
  }
  // A script that never started a simulation has nothing to score.
  if (!started) return fail("the script starts no simulation (start or open one)");
  printScores(s);
  return 0;
}

namespace {

// --- selftest ---

struct SelfTestCommand {
  CommonOptions common;
  int perDisease = 20;
  int jobs = 0;
  std::string outside = "base-rate";
};

struct Worker {
  SilentUi ui;
  Session s;
  explicit Worker(const std::filesystem::path& home) : s(ui, home) {}
};

int runSelfTestCommand(const SelfTestCommand& o, const char* argv0) {
  auto choice = findInstallationDirectory(o.common.home, currentProgramPath(argv0));
  std::mutex startUpOnce;
  auto make = [&]() -> std::shared_ptr<SimContext> {
    auto w = std::make_shared<Worker>(choice.directory);
    std::lock_guard<std::mutex> lock(startUpOnce);  // the start-up writes its snapshot test files
    if (!startUp(w->s)) return nullptr;
    return std::shared_ptr<SimContext>(w, &w->s);
  };
  SelfTestOptions options;
  options.perDisease = o.perDisease;
  options.jobs = o.jobs;
  options.outside = o.outside == "unknown" ? OutsideFindings::unknown : OutsideFindings::baseRate;
  if (o.common.seed) options.seed = *o.common.seed;
  const SelfTestResult r = runSelfTest(make, options);
  if (r.rows.empty()) {
    std::fprintf(stderr, "zorad-cli: the knowledge base in %s could not be loaded or holds no disease\n",
                 choice.directory.string().c_str());
    return 1;
  }
  if (o.common.json) {
    nlohmann::ordered_json doc;
    auto row = [&](const SelfTestRow& x) {
      return nlohmann::ordered_json{{"name", jsonText(x.name)},   {"patients", x.patients},
                                    {"failed", x.failed},         {"first", x.first},
                                    {"topFive", x.topFive},       {"meanRequests", x.meanRequests()},
                                    {"meanCost", x.meanCost()}};
    };
    doc["diseases"] = nlohmann::ordered_json::array();
    for (const SelfTestRow& x : r.rows) doc["diseases"].push_back(row(x));
    doc["total"] = row(r.total);
    doc["calibration"] = jsonCalibration(r.calibration);
    printJson(doc);
  } else {
    std::istringstream text(formatSelfTest(r));
    for (std::string l; std::getline(text, l);) printLine(l);
  }
  return 0;
}

}  // namespace

void addSimulationCommands(CLI::App& app, CliContext& context) {
  auto sim = std::make_shared<SimulateOptions>();
  CLI::App* simulate = app.add_subcommand("simulate", "generate a hidden patient and show it as the Cheat view does");
  addHomeOption(simulate, sim->common);
  addSeedOption(simulate, sim->common);
  addJsonOption(simulate, sim->common);
  simulate->add_option("--disease", sim->disease, "the disease (a frame), category or complaint, by code or text");
  simulate->add_option("--method", sim->method, "0 random, 1 the disease, 3 within a category, 4 from a complaint");
  simulate->add_option("--save", sim->save, "write the simulation to FILE.SIM");
  simulate->callback([sim, &context] { context.exitCode = runSimulate(*sim, context.argv0); });

  auto student = std::make_shared<std::pair<CommonOptions, std::string>>();
  CLI::App* st = app.add_subcommand("student", "run a simulation from a script of a student's actions");
  addHomeOption(st, student->first);
  addSeedOption(st, student->first);
  st->add_option("SCRIPT", student->second, "the script")->required();
  st->callback([student, &context] { context.exitCode = runStudent(student->first, student->second, context.argv0); });

  auto self = std::make_shared<SelfTestCommand>();
  CLI::App* selftest = app.add_subcommand("selftest", "measure the knowledge base by simulated work-ups");
  addHomeOption(selftest, self->common);
  addSeedOption(selftest, self->common);
  addJsonOption(selftest, self->common);
  selftest->add_option("--per-disease", self->perDisease, "patients per disease (default 20)");
  selftest->add_option("--jobs", self->jobs, "worker threads (default: one per core)");
  selftest
      ->add_option("--outside", self->outside,
                   "findings outside the disease's frames: unknown (absent or normal) or base-rate (drawn at their "
                   "rates in the clinic; default)")
      ->check(CLI::IsMember({"unknown", "base-rate"}));
  selftest->callback([self, &context] { context.exitCode = runSelfTestCommand(*self, context.argv0); });
}

}  // namespace zorad::cli
