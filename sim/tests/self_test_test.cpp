// The self-test by simulation: every disease worked up, and the same table whatever the number
// of workers.
#include "sim/self_test.h"

#include <gtest/gtest.h>

#include <mutex>

#include "sim/cheat_commands.h"
#include "sim/case_generation.h"
#include "sim/simulation_flow.h"
#include "sim/tests/sim_test_support.h"

namespace zorad::test {
namespace {

TEST(SelfTest, EveryDiseaseIsWorkedUpAndTheTableDoesNotDependOnTheWorkers) {
  std::mutex once;
  auto make = [&]() -> std::shared_ptr<SimContext> {
    std::lock_guard<std::mutex> lock(once);
    auto s = std::make_shared<SampleSession>();
    if (!s->loaded) return nullptr;
    return std::shared_ptr<SimContext>(s, &s->s);
  };
  SelfTestOptions o;
  o.perDisease = 3;
  o.seed = 9;
  o.jobs = 1;
  const SelfTestResult one = runSelfTest(make, o);
  o.jobs = 3;
  const SelfTestResult three = runSelfTest(make, o);
  ASSERT_GE(one.rows.size(), 8u);
  EXPECT_EQ(formatSelfTest(one), formatSelfTest(three));
  EXPECT_EQ(one.total.patients + one.total.failed, static_cast<int>(one.rows.size()) * 3);
  // Most simulated patients end with their own disease near the top.
  EXPECT_GE(one.total.topFive * 4, one.total.patients * 3);
  for (const SelfTestRow& r : one.rows) {
    EXPECT_LE(r.first, r.topFive);
    EXPECT_LE(r.meanRequests(), o.maxRequests);
  }
}

TEST(CheatCommands, HintsFinalDiagnosisAndAllData) {
  SampleSession ss;
  ASSERT_TRUE(ss.loaded);
  Session& s = ss.s;
  std::int16_t disease = -1;
  for (std::int16_t f = 0; f < s.kb.frameCount; ++f)
    if (frameName(s, f) == "congestive heart failure") disease = f;
  s.random.reseed(12);
  ASSERT_TRUE(startSimulation(s, generationmode::chosen, disease));
  EXPECT_EQ(finalDiagnosisLines(s), std::vector<std::string>{"congestive heart failure"});
  // Hints come from the history first and never repeat the chief complaint.
  const std::int16_t cc = s.kb.findCode(s.simulation.chiefComplaintCode.bytes, 6);
  int hints = 0;
  while (hintFromCase(s) && hints < 40) ++hints;
  EXPECT_GT(hints, 0);
  EXPECT_TRUE(ss.ui.saw(kNoHints));
  // Each hint shows one results line whose columns the dialog draws: answer, phrase, "HINT ".
  ASSERT_EQ(ss.ui.resultsViews.size(), static_cast<std::size_t>(hints));
  for (const ResultsView& v : ss.ui.resultsViews) {
    ASSERT_EQ(v.lines.size(), 1u);
    const ResultsLine& l = v.lines[0];
    EXPECT_FALSE(l.answer.empty()) << l.text;
    EXPECT_FALSE(l.phrase.empty()) << l.text;
    EXPECT_EQ(l.score, "HINT ") << l.text;
    EXPECT_NE(l.text.find(l.phrase), std::string::npos) << l.text;
  }
  EXPECT_EQ(s.kb.codeStatus(cc), status::yes);
  for (std::int16_t c = 0; c < s.kb.codeCount; ++c) {
    const std::uint8_t cls = s.kb.codeBytes(c)[0];
    const std::uint8_t st = s.kb.codeStatus(c);
    if ((cls == 1 || cls == 6) && s.kb.codeDepth(c) > 0) {
      EXPECT_TRUE(st != status::hiddenYes && st != status::hiddenNo && st != status::hiddenValue) << c;
    }
  }
  ss.ui.defaultAnswer = Answer::yes;
  ASSERT_TRUE(runAllData(s));
  for (std::int16_t c = 0; c < s.kb.codeCount; ++c)
    if (s.kb.codeDepth(c) > 0) {
      EXPECT_NE(s.kb.codeStatus(c), status::hiddenYes) << c;
    }
  EXPECT_FALSE(s.caseRecord.modified);
}

}  // namespace
}  // namespace zorad::test
