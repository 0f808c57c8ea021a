// zorad-cli vignettes: the independent clinical cases of a folder entered one after another as
// a user would enter them (findings named by words resolved through the keyword search), and
// how often the right diagnosis came first, within the first three (must-not-miss cases) and
// within the first five, overall and per specialty, with the calibration of the ranked
// probabilities, the lines whose words found no one finding, and the misses. No case fails the
// run; with --floors the exit status is 1 when a rate falls below its recorded floor.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "case/calibration.h"
#include "case/case_record.h"
#include "case/differential.h"
#include "app/session.h"
#include "platform/codepage.h"
#include "tools/cli/case_script.h"
#include "tools/cli/cli_common.h"
#include "tools/cli/commands.h"

namespace zorad::cli {

namespace {

namespace fs = std::filesystem;

struct VignetteArguments {
  CommonOptions options;
  std::string folder;
  std::string floors;
};

struct Tally {
  int cases = 0, first = 0, topFive = 0, critical = 0, criticalTopThree = 0;
  void add(int rank, bool critical) {
    ++cases;
    if (rank == 1) ++first;
    if (rank >= 1 && rank <= 5) ++topFive;
    if (critical) {
      ++this->critical;
      if (rank >= 1 && rank <= 3) ++criticalTopThree;
    }
  }
};

double rate(int n, int of) { return of ? static_cast<double>(n) / of : 0.0; }

struct Miss {
  std::string file, expected, where;
  std::vector<std::string> above;
};

struct Report {
  Tally all;
  std::map<std::string, Tally> bySpecialty;
  Calibration calibration;
  std::vector<Miss> misses;
  std::vector<std::string> unresolved;  // FILE:LINE: message
  std::vector<std::string> errors;      // files that could not be read as cases
};

std::vector<fs::path> caseFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

float listedProbability(const DifferentialRow& row) { return row.probability; }

void runCase(Session& s, const fs::path& file, Report& report) {
  const std::string name = file.filename().string();
  resetCase(s, true);  // the words are resolved on an empty case, as at the start of a consultation
  CaseScript script;
  std::vector<ScriptError> errors;
  const bool read = readCaseScript(s, file.string(), script, errors, ScriptReading::vignette);
  for (const ScriptError& u : script.unresolved)
    report.unresolved.push_back(name + ":" + std::to_string(u.line) + ": " + cp1252ToUtf8(u.message));
  if (!read) {
    for (const ScriptError& e : errors) report.errors.push_back(name + ":" + std::to_string(e.line) + ": " + cp1252ToUtf8(e.message));
    return;
  }
  if (script.expectations.empty()) {
    report.errors.push_back(name + ": expects no diagnosis");
    return;
  }
  if (!enterCaseScript(s, script)) {
    report.errors.push_back(name + ": the case could not be entered");
    return;
  }
  const ScriptExpectation& e = script.expectations.front();
  const DifferentialRows rows = buildDifferentialRows(s, false);
  const std::int16_t right = e.codeIndex >= 0 ? s.kb.frameOfCode(e.codeIndex) : std::int16_t{-1};
  std::vector<std::int16_t> present;  // frames the patient also has: right for the calibration
  for (const ScriptExpectation& a : script.alsoPresent) present.push_back(s.kb.frameOfCode(a.codeIndex));
  std::sort(present.begin(), present.end());
  present.erase(std::unique(present.begin(), present.end()), present.end());
  int rank = 0;
  for (std::size_t i = 0; i < rows.diseases.size(); ++i) {
    const bool isRight = rows.diseases[i].frameIndex == right;
    if (isRight && rank == 0) rank = static_cast<int>(i) + 1;
    const bool isPresent = std::find(present.begin(), present.end(), rows.diseases[i].frameIndex) != present.end();
    report.calibration.add(listedProbability(rows.diseases[i]), isRight || isPresent);
  }
  // The right diagnosis, unlisted, was given nothing; one the knowledge base lacks is no prediction.
  if (rank == 0 && right >= 0) report.calibration.add(0.0, true);
  for (std::int16_t f : present)
    if (f != right && std::none_of(rows.diseases.begin(), rows.diseases.end(), [f](const DifferentialRow& r) { return r.frameIndex == f; }))
      report.calibration.add(0.0, true);
  report.all.add(rank, script.critical);
  report.bySpecialty[script.specialty.empty() ? "(none)" : script.specialty].add(rank, script.critical);
  const bool missed = rank != 1 || (script.critical && (rank < 1 || rank > 3));
  if (!missed) return;
  Miss m;
  m.file = name;
  m.expected = e.codeText;  // as written in the file, UTF-8 already
  m.where = e.codeIndex < 0 ? "not in the knowledge base" : rank ? "ranked " + std::to_string(rank) : "not in the differential";
  for (std::size_t i = 0; i < rows.diseases.size() && i < 3; ++i)
    m.above.push_back(cp1252ToUtf8(frameName(s, rows.diseases[i].frameIndex)));
  report.misses.push_back(std::move(m));
}

// "RATE FLOOR" lines (first, top3-critical, top5), "#" comments; the rates found below.
std::vector<std::string> belowFloors(const std::string& path, const Report& r, bool& readable) {
  std::vector<std::string> below;
  std::ifstream in(path);
  readable = static_cast<bool>(in);
  if (!readable) return below;
  const std::map<std::string, double> rates = {{"first", rate(r.all.first, r.all.cases)},
                                               {"top5", rate(r.all.topFive, r.all.cases)},
                                               {"top3-critical", rate(r.all.criticalTopThree, r.all.critical)}};
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    double floor = 0;
    if (!(words >> name) || name[0] == '#') continue;
    if (!(words >> floor) || !rates.count(name)) {
      below.push_back(path + ": cannot read \"" + line + "\"");
      continue;
    }
    if (rates.at(name) + 1e-9 < floor) {
      char text[160];
      std::snprintf(text, sizeof text, "%s %.3f is below its floor %.3f", name.c_str(), rates.at(name), floor);
      below.push_back(text);
    }
  }
  return below;
}

nlohmann::ordered_json tallyJson(const Tally& t) {
  return {{"cases", t.cases},
          {"first", t.first},
          {"topFive", t.topFive},
          {"critical", t.critical},
          {"criticalTopThree", t.criticalTopThree},
          {"firstRate", rate(t.first, t.cases)},
          {"topFiveRate", rate(t.topFive, t.cases)},
          {"criticalTopThreeRate", rate(t.criticalTopThree, t.critical)}};
}

void printReport(const Report& r, const std::string& folder, bool json) {
  if (json) {
    nlohmann::ordered_json doc;
    doc["folder"] = folder;
    doc["total"] = tallyJson(r.all);
    auto specialties = nlohmann::ordered_json::object();
    for (const auto& [name, t] : r.bySpecialty) specialties[name] = tallyJson(t);
    doc["specialties"] = specialties;
    doc["calibration"] = jsonCalibration(r.calibration);
    auto misses = nlohmann::ordered_json::array();
    for (const Miss& m : r.misses) misses.push_back({{"file", m.file}, {"expected", m.expected}, {"where", m.where}, {"top", m.above}});
    doc["misses"] = misses;
    doc["unresolved"] = r.unresolved;
    doc["errors"] = r.errors;
    printJson(doc);
    return;
  }
  const Tally& t = r.all;
  std::printf("%s: %d cases\n", folder.c_str(), t.cases);
  std::printf("first %d (%.1f %%), top five %d (%.1f %%), must-not-miss in the top three %d of %d (%.1f %%)\n", t.first,
              100 * rate(t.first, t.cases), t.topFive, 100 * rate(t.topFive, t.cases), t.criticalTopThree, t.critical,
              100 * rate(t.criticalTopThree, t.critical));
  std::printf("\nSpecialty          cases  first  top 5  critical top 3\n");
  for (const auto& [name, s] : r.bySpecialty)
    std::printf("%-18s %5d  %5.1f  %5.1f  %d/%d\n", name.c_str(), s.cases, 100 * rate(s.first, s.cases),
                100 * rate(s.topFive, s.cases), s.criticalTopThree, s.critical);
  std::printf("\n%s", formatCalibration(r.calibration).c_str());
  if (!r.misses.empty()) std::printf("\nMisses\n");
  for (const Miss& m : r.misses) {
    std::string top;
    for (const std::string& a : m.above) top += (top.empty() ? "" : "; ") + a;
    std::printf("  %s: %s %s; first: %s\n", m.file.c_str(), m.expected.c_str(), m.where.c_str(), top.c_str());
  }
  if (!r.unresolved.empty()) std::printf("\nLines whose words found no one finding\n");
  for (const std::string& u : r.unresolved) std::printf("  %s\n", u.c_str());
  if (!r.errors.empty()) std::printf("\nFiles not read as cases\n");
  for (const std::string& e : r.errors) std::printf("  %s\n", e.c_str());
}

int runVignettes(const VignetteArguments& a, const char* argv0) {
  if (!fs::is_directory(a.folder)) {
    std::fprintf(stderr, "zorad-cli vignettes: %s is not a folder\n", a.folder.c_str());
    return 1;
  }
  auto loaded = openSession(a.options, argv0);
  if (!loaded) return 1;
  Session& s = *loaded->session;
  Report report;
  for (const fs::path& file : caseFiles(a.folder)) runCase(s, file, report);
  printReport(report, a.folder, a.options.json);
  if (a.floors.empty()) return 0;
  bool readable = false;
  const std::vector<std::string> below = belowFloors(a.floors, report, readable);
  if (!readable) {
    std::fprintf(stderr, "zorad-cli vignettes: cannot open the floors %s\n", a.floors.c_str());
    return 1;
  }
  for (const std::string& b : below) std::fprintf(stderr, "%s: %s\n", a.folder.c_str(), b.c_str());
  return below.empty() ? 0 : 1;
}

}  // namespace

void addVignetteCommand(CLI::App& app, CliContext& context) {
  auto a = std::make_shared<VignetteArguments>();
  CLI::App* command = app.add_subcommand("vignettes", "the rates of the clinical cases of a folder, entered as a user would");
  addHomeOption(command, a->options);
  addJsonOption(command, a->options);
  command->add_option("--floors", a->floors, "a file of \"RATE FLOOR\" lines; exit 1 when a rate falls below its floor");
  command->add_option("DIR", a->folder, "the folder of case files (*.txt)")->required();
  command->callback([a, &context] { context.exitCode = runVignettes(*a, context.argv0); });
}

}  // namespace zorad::cli
