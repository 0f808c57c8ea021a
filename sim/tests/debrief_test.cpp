// The debrief of a simulated case on the sample knowledge base: the student's requests with
// their questions and cost, the program's own work-up of the same patient (run without a trace
// in the case), the decisive findings never asked for, the tests that left the leading
// hypothesis where it was, and the disease's illness script.
#include "sim/debrief.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "case/differential.h"
#include "case/simulation_file.h"
#include "sim/simulation_flow.h"
#include "sim/tests/sim_test_support.h"
#include "sim/working_hypotheses.h"

namespace zorad::test {
namespace {

struct Infarction : SampleSession {
  std::int16_t disease = -1;
  bool start(std::uint32_t seed) {
    for (std::int16_t f = 0; f < s.kb.frameCount; ++f)
      if (frameName(s, f) == "acute myocardial infarction") disease = f;
    s.random.reseed(seed);
    return disease >= 0 && startSimulation(s, generationmode::chosen, disease) == 1 &&
           addHypothesis(s, s.kb.frameCodeIndex(disease)) == 1;
  }
};

bool has(const std::vector<std::string>& lines, const std::string& start) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

TEST(Debrief, SetsTheStudentsWorkBesideTheProgramsAndLeavesTheCaseAsItWas) {
  Infarction c;
  ASSERT_TRUE(c.loaded);
  ASSERT_TRUE(c.start(7));
  Session& s = c.s;
  ASSERT_TRUE(s.simulation.scoringActive);
  // A radiograph that cannot help, then the tracing.
  requestData(s, 0, {codeOfBytes(s, {12, 1})});
  requestData(s, 0, {codeOfBytes(s, {11, 1})});

  std::vector<std::uint8_t> statuses;
  for (std::int16_t i = 0; i < s.kb.codeCount; ++i) statuses.push_back(s.kb.codeStatus(i));
  const int findings = caseFindings(s).count;
  const std::size_t records = readLogRecords(s).size();
  const float closeness = s.kb.closenessToTrue(c.disease);
  const float charge = s.caseRecord.testCharge;

  const Debrief d = buildDebrief(s);
  EXPECT_EQ(d.diseases, std::vector<std::string>{"acute myocardial infarction"});
  // The chief complaint is no request; the radiograph ($120) and the tracing ($50) are.
  EXPECT_EQ(d.student.questions, 2);
  EXPECT_DOUBLE_EQ(d.student.cost, 170.0);
  EXPECT_DOUBLE_EQ(d.student.cost, charge);
  ASSERT_FALSE(d.program.requests.empty());
  EXPECT_EQ(d.program.questions, static_cast<int>(d.program.requests.size()));
  // The radiograph left the infarction on top.
  EXPECT_NE(std::find(d.unchangedTests.begin(), d.unchangedTests.end(), "chest radiograph"), d.unchangedTests.end());
  // The troponin, never asked for, is far above its normal range in this patient.
  EXPECT_TRUE(has(d.missedDecisive, "cardiac troponin troponin I, ng/mL (0-0.04) (value ")) << d.missedDecisive.size();
  EXPECT_EQ(static_cast<int>(d.illnessScript.size()), s.kb.frameItemCount(c.disease));  // age and sex too
  EXPECT_TRUE(std::any_of(d.illnessScript.begin(), d.illnessScript.end(),
                          [](const std::string& l) { return l.find("male: LR+ 1.4, LR- 0.67") != std::string::npos; }));
  EXPECT_TRUE(has(d.illnessScript, "12-lead electrocardiogram ST-segment elevation: LR+ 15, LR- 0.57"));

  // Nothing of the program's work-up is left in the case, the tables or the log.
  for (std::int16_t i = 0; i < s.kb.codeCount; ++i) ASSERT_EQ(s.kb.codeStatus(i), statuses[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(caseFindings(s).count, findings);
  EXPECT_EQ(readLogRecords(s).size(), records);
  EXPECT_FLOAT_EQ(s.kb.closenessToTrue(c.disease), closeness);
  EXPECT_FLOAT_EQ(s.caseRecord.testCharge, charge);
  // The case goes on as before: the troponin is still there to ask for.
  const BatchReport more = requestData(s, 0, {codeOfBytes(s, {7, 4})});
  EXPECT_FALSE(more.entries.empty());
}

TEST(Debrief, ReadsAsLinesAndIsWrittenAsText) {
  Infarction c;
  ASSERT_TRUE(c.loaded);
  ASSERT_TRUE(c.start(7));
  const std::vector<std::string> lines = debriefLines(buildDebrief(c.s));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "DEBRIEF");
  for (const char* heading : {"Simulated disease: acute myocardial infarction", "Your requests (0 questions, $0):",
                              "Zorad's best-information work-up of the same patient (",
                              "Decisive findings you never asked for:",
                              "Tests after which the leading hypothesis stayed the same:",
                              "Illness script of acute myocardial infarction"})
    EXPECT_TRUE(has(lines, heading)) << heading;
  const TempDir dir;
  std::string error;
  ASSERT_TRUE(exportDebrief(dir.path() / "debrief.TXT", lines, &error)) << error;
  std::ifstream in(dir.path() / "debrief.TXT", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("DEBRIEF\r\n\r\nSimulated disease: ", 0), 0u);
  EXPECT_FALSE(exportDebrief(dir.path() / "missing" / "debrief.TXT", lines, &error));
  EXPECT_NE(error.find("debrief.TXT"), std::string::npos);
}

}  // namespace
}  // namespace zorad::test
