// Scratch folders live below /dev/shm when it is there: the harnesses lay a whole installation
// directory for every input.
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

#include "app/session.h"
#include "app/startup.h"
#include "case/case_record.h"
#include "case/differential.h"
#include "case/explanations.h"
#include "case/finding_phrasing.h"
#include "case/kb_reset.h"
#include "inference/propagation.h"
#include "tests/support/fake_ui.h"

namespace zorad::fuzz {
namespace fs = std::filesystem;

FileTree readTree(const fs::path& root) {
  FileTree tree;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    tree[fs::relative(it->path(), root).generic_string()] =
        Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return tree;
}

void writeFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeTree(const fs::path& root, const FileTree& tree) {
  for (const auto& [name, bytes] : tree)
    writeFile(root / name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

const FileTree& sampleHome() {
  static const FileTree tree = [] {
    FileTree t = readTree(ZORAD_FUZZ_HOME);
    // Left by runs of the program (snapshots, settings, cases): no part of the knowledge base.
    const std::regex runtime(R"(.*\.(tmp|TMP|con|CON|sim|SIM)$|(^|.*/)(ZORAD41\.PRF|Fonts\.cnf)$)");
    for (auto it = t.begin(); it != t.end();)
      it = std::regex_match(it->first, runtime) ? t.erase(it) : std::next(it);
    if (t.find("ZRDFILES/dcode.zrd") == t.end()) {
      std::fprintf(stderr, "fuzz: the sample knowledge base is not built in %s\n", ZORAD_FUZZ_HOME);
      std::abort();
    }
    return t;
  }();
  return tree;
}

namespace {

// Never destroyed: the exit handler that removes it runs after the static destructors.
const fs::path& scratchRoot() {
  static const fs::path* root = [] {
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    auto* r = new fs::path(base / ("zorad-fuzz-" + std::to_string(::getpid())));
    fs::create_directories(*r);
    std::atexit([] {
      std::error_code e;
      fs::remove_all(scratchRoot(), e);
    });
    return r;
  }();
  return *root;
}

}  // namespace

fs::path freshScratch(const std::string& name) {
  const fs::path dir = scratchRoot() / name;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir;
}

bool numbersAreSound(const Session& s) {
  const KnowledgeBase& kb = s.kb;
  auto probability = [](float p) { return std::isfinite(p) && p >= 0.0f && p <= 1.0f; };
  auto value = [](float v) { return std::isfinite(v) && std::fabs(v) < 1e7f; };
  for (std::int32_t f = 0; f < kb.frameCount; ++f) {
    const auto fi = static_cast<std::int16_t>(f);
    if (kb.frameKind(fi) == framekind::bayesian && !probability(kb.framePrior(fi))) return false;
    if (!std::isfinite(kb.treatmentThreshold(fi))) return false;
  }
  for (std::int32_t i = 0; i < kb.slotCount; ++i)
    if (!probability(kb.itemTPR(i)) || !probability(kb.itemFPR(i))) return false;
  for (std::int32_t c = 0; c < kb.conditionCount(); ++c)
    if (!value(kb.condValue(c)) || !value(kb.condValue2(c))) return false;
  for (std::int32_t b = 0; b < kb.binCount(); ++b)
    if (!value(kb.binLowerBound(b)) || !probability(kb.binTPR(b)) || !probability(kb.binFPR(b)))
      return false;
  for (std::int32_t c = 0; c < kb.codeCount; ++c)
    if (!value(kb.codeValue(static_cast<std::int16_t>(c)))) return false;
  return true;
}

bool callersFormACycle(const Session& s) {
  const KnowledgeBase& kb = s.kb;
  // 0 unseen, 1 on the current path, 2 done; by frame.
  std::vector<std::uint8_t> mark(static_cast<std::size_t>(std::max(kb.frameCount, 0)), 0);
  std::vector<std::pair<std::int16_t, int>> path;  // frame, next caller to look at
  for (std::int32_t start = 0; start < kb.frameCount; ++start) {
    if (mark[static_cast<std::size_t>(start)]) continue;
    path.push_back({static_cast<std::int16_t>(start), 0});
    mark[static_cast<std::size_t>(start)] = 1;
    while (!path.empty()) {
      auto& [frame, next] = path.back();
      const auto code = kb.frameCodeIndex(frame);
      if (next >= kb.callerCount(code)) {
        mark[static_cast<std::size_t>(frame)] = 2;
        path.pop_back();
        continue;
      }
      const std::int16_t caller = kb.findFrame(kb.callerEntry(code, next++));
      if (caller < 0) continue;
      if (mark[static_cast<std::size_t>(caller)] == 1) return true;
      if (mark[static_cast<std::size_t>(caller)] == 0) {
        mark[static_cast<std::size_t>(caller)] = 1;
        path.push_back({caller, 0});
      }
    }
  }
  return false;
}

void consultBriefly(Session& s, std::uint32_t seed) {
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  if (!resetKnowledgeBase(s, true)) return;
  enterNewCaseDemographics(s, "Fuzz", static_cast<std::int16_t>(20 + next() % 60),
                           next() % 2 ? kMale : kFemale, false);
  const std::int32_t codes = s.kb.codeCount;
  for (int k = 0; k < 20 && codes > 0; ++k) {
    const auto c = static_cast<std::int16_t>(next() % static_cast<unsigned>(codes));
    if (s.kb.isFrameCode(c)) continue;
    const bool numeric = s.kb.valueKind(c) == 1;
    const unsigned pick = next() % 8;
    float v = numeric ? static_cast<float>(next() % 1000) / 10.0f : (pick < 4 ? codevalue::yes : codevalue::no);
    AnswerClass cls = numeric ? AnswerClass::Value : (v == codevalue::yes ? AnswerClass::Yes : AnswerClass::No);
    if (pick == 7) {
      v = codevalue::unknown;
      cls = AnswerClass::Unknown;
    }
    recordFinding(s, c, v, cls);
  }
  propagateFindings(s);
  refreshDifferential(s);
  buildDifferentialRows(s, true);
  for (std::int32_t f = 0; f < s.kb.frameCount; ++f)
    explainDiseaseRows(s, s.kb.frameCodeIndex(static_cast<std::int16_t>(f)));
  std::vector<ExplainLine> lines;
  for (std::int32_t c = 0; c < codes; c += 5) explainFindingLines(s, static_cast<std::int16_t>(c), lines);
  patientDataLines(s);
  replayFindingList(s);
}

SampleSession& sharedSampleSession() {
  // Never destroyed: the scratch folder's exit handler runs after the static destructors.
  static SampleSession* shared = [] {
    auto* x = new SampleSession;
    x->home = freshScratch("shared-home");
    writeTree(x->home, sampleHome());
    x->session = std::make_unique<Session>(x->ui, x->home);
    if (!startUp(*x->session)) std::abort();
    return x;
  }();
  return *shared;
}

void replaceOneOf(const fs::path& home, const std::vector<std::string>& files, const std::string& victim,
                  std::string_view content) {
  for (const std::string& name : files) {
    const auto it = sampleHome().find(name);
    if (name == victim)
      writeFile(home / name, content);
    else if (it != sampleHome().end())
      writeFile(home / name, std::string_view(reinterpret_cast<const char*>(it->second.data()), it->second.size()));
  }
}

void startAndConsult(const std::string& victim, std::string_view content,
                     const std::function<void(Session&)>& then) {
  const auto home = freshScratch("home");
  writeTree(home, sampleHome());
  writeFile(home / victim, content);

  test::FakeUi ui;
  Session s(ui, home);
  if (!startUp(s)) return;  // refused, with its message
  // ZORAD_FUZZ_KNOWN=1 takes the skipped inputs too, to see whether their faults are mended.
  static const bool known = std::getenv("ZORAD_FUZZ_KNOWN") != nullptr;
  if (!known && (!numbersAreSound(s) || callersFormACycle(s))) return;
  if (then) then(s);
  std::uint32_t seed = 2166136261u;
  for (char b : content.substr(0, 64)) seed = (seed ^ static_cast<std::uint8_t>(b)) * 16777619u;
  consultBriefly(s, seed);
}

}  // namespace zorad::fuzz
