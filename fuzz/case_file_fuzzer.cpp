// The case-file reader of zorad-cli consult: a case file read against the sample knowledge base,
// entered, and its differential built. Seeds: the sample cases.
#include <cstdint>
#include <memory>

#include "app/session.h"
#include "app/startup.h"
#include "case/differential.h"
#include "case/finding_phrasing.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/fake_ui.h"
#include "tools/cli/case_script.h"

using namespace zorad;

namespace {

struct Loaded {
  test::FakeUi ui;
  std::unique_ptr<Session> s;
};

// One session for the whole run: entering a case resets the knowledge base and the case first.
Session& session() {
  static Loaded* loaded = [] {
    auto* l = new Loaded;
    const auto home = fuzz::freshScratch("home");
    fuzz::writeTree(home, fuzz::sampleHome());
    l->s = std::make_unique<Session>(l->ui, home);
    if (!startUp(*l->s)) std::abort();
    return l;
  }();
  return *loaded->s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Session& s = session();
  const std::string text(reinterpret_cast<const char*>(data), size);
  cli::CaseScript script;
  std::vector<cli::ScriptError> errors;
  if (!cli::parseCaseScript(s, text, script, errors)) return 0;
  if (!cli::enterCaseScript(s, script)) return 0;
  refreshDifferential(s);
  buildDifferentialRows(s, true);
  patientDataLines(s);
  return 0;
}
