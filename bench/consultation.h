// A session on a benchmark's knowledge base (the synthetic one unless named) with a new case
// begun, and the findings its frames use, for the benchmarks that enter a case.
#pragma once

#include <filesystem>
#include <vector>

#include "app/session.h"
#include "app/startup.h"
#include "bench/synth_home.h"
#include "case/case_record.h"
#include "case/kb_reset.h"
#include "tests/support/fake_ui.h"

namespace zorad::bench {

struct Consultation {
  test::FakeUi ui;
  Session s;
  bool ok = false;
  explicit Consultation(const std::filesystem::path& home = synthHome()) : s(ui, home) {
    ok = startUp(s) && newCase();
  }
  bool newCase() {
    if (!resetKnowledgeBase(s, true)) return false;
    enterNewCaseDemographics(s, "Bench", 60, kMale, false);
    return true;
  }
  // Yes/no findings that frames use, spread over the code table.
  std::vector<std::int16_t> usedFindings(int n) {
    std::vector<std::int16_t> all;
    const KnowledgeBase& kb = s.kb;
    for (std::int16_t c = 0; c < kb.codeCount; ++c)
      if (!kb.isFrameCode(c) && kb.valueKind(c) == 0 && kb.codeDepth(c) >= 1 && kb.callerCount(c) > 0 &&
          !(kb.codeBytes(c)[0] == 1 && kb.codeBytes(c)[1] == 1))
        all.push_back(c);
    std::vector<std::int16_t> picked;
    for (int i = 0; i < n && !all.empty(); ++i) picked.push_back(all[(all.size() * i) / n]);
    return picked;
  }
};

}  // namespace zorad::bench
