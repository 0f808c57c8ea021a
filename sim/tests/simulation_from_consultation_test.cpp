// A consultation turned into a simulation case: the checks in their order, and a file that opens
// as a simulation of the chosen disease with the case's findings hidden.
#include "sim/simulation_from_consultation.h"

#include <gtest/gtest.h>

#include "case/case_record.h"
#include "case/differential.h"
#include "inference/propagation.h"
#include "sim/saved_simulation.h"
#include "sim/tests/sim_test_support.h"

namespace zorad::test {
namespace {


// The consultation lives in session a. The refused calls come first, then the one that succeeds,
// and session b opens the resulting file so that its statuses are checked apart from the case it
// came from.
TEST(SimulationFromConsultation, ChecksItsInputsAndWritesACaseThatOpensAsThatSimulation) {
  SampleSession a;
  ASSERT_TRUE(a.loaded);
  Session& s = a.s;
  ASSERT_TRUE(resetCase(s, true));
  enterNewCaseDemographics(s, "Consulted", 62, kMale, false);
  const std::int16_t pain = codeOfBytes(s, {1, 10, 1, 1}), st = codeOfBytes(s, {11, 1, 1}), dia = codeOfBytes(s, {1, 11, 2});
  const std::int16_t trop = codeOfBytes(s, {7, 4, 1}), pleur = codeOfBytes(s, {1, 10, 1, 2});
  ASSERT_TRUE(recordFinding(s, pain, codevalue::yes, AnswerClass::Yes));
  ASSERT_TRUE(recordFinding(s, st, codevalue::yes, AnswerClass::Yes));
  ASSERT_TRUE(recordFinding(s, dia, codevalue::yes, AnswerClass::Yes));
  ASSERT_TRUE(recordFinding(s, trop, 2.0f, AnswerClass::Value));
  // Recorded as a no so that the second refusal below has a complaint that was answered but is not
  // positive.
  ASSERT_TRUE(recordFinding(s, pleur, codevalue::no, AnswerClass::No));
  ASSERT_TRUE(propagateFindings(s));
  rankFrames(s);
  std::int16_t ami = -1, chf = -1;
  for (std::int16_t f = 0; f < s.kb.frameCount; ++f) {
    if (frameName(s, f) == "acute myocardial infarction") ami = f;
    if (frameName(s, f) == "congestive heart failure") chf = f;
  }
  // The accepted call needs this: a disease under its treatment threshold is refused, as the
  // congestive heart failure row shows.
  ASSERT_GE(s.kb.closenessToTrue(ami), s.kb.treatmentThreshold(ami));
  const auto file = a.dir.path() / "made.SIM";

  // Each row keeps the inputs that earlier rows tested valid and breaks one more: nothing shown, a
  // complaint answered no, no disease, eight entries, then a second disease below its threshold.
  // Eight copies of one disease are enough for the fourth message.
  struct Refusal {
    std::vector<std::int16_t> shown;
    std::int16_t cc;
    std::vector<std::int16_t> diseases;
    std::string message;
  } refusals[] = {
      {{}, pain, {ami}, kHighlightComplaint},
      {{pleur}, pleur, {ami}, kPositiveComplaint},
      {{pain}, pain, {}, kSelectDiseases},
      {{pain}, pain, {ami, ami, ami, ami, ami, ami, ami, ami}, kSevenDiseases},
      {{pain}, pain, {ami, chf}, "congestive heart failure" + std::string(kBelowThreshold)},
  };
  for (const Refusal& r : refusals) {
    // Forgets the previous row's messages, so a match can only come from this call.
    a.ui.clear();
    EXPECT_FALSE(createSimulationFromConsultation(s, file, r.shown, r.cc, r.diseases, false));
    EXPECT_TRUE(a.ui.saw(r.message)) << r.message;
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  const int before = caseFindings(s).count;
  // Only pain and dia are shown, which leaves st and trop to turn up hidden in session b.
  ASSERT_TRUE(createSimulationFromConsultation(s, file, {pain, dia}, pain, {ami}, true));
  EXPECT_EQ(caseFindings(s).count, before);  // the consultation stays as it was

  SampleSession b;
  ASSERT_TRUE(b.loaded);
  ASSERT_EQ(openSimulationFile(b.s, file), 1);
  EXPECT_EQ(b.s.simulation.simulatedDisease[1], s.kb.frameKey(ami)[1]);
  EXPECT_TRUE(b.s.simulation.testCase);
  // Code indices found in session a serve for b too, because both load the same sample knowledge
  // base.
  EXPECT_EQ(b.s.kb.codeStatus(pain), status::yes);   // shown at the start
  EXPECT_EQ(b.s.kb.codeStatus(dia), status::yes);
  EXPECT_EQ(b.s.kb.codeStatus(st), status::hiddenYes);  // to be asked for
  EXPECT_EQ(b.s.kb.codeStatus(trop), status::hiddenValue);
  ASSERT_NE(b.s.simulation.valueOf(trop), nullptr);
  EXPECT_FLOAT_EQ(b.s.simulation.valueOf(trop)->value, 2.0f);
}

}  // namespace
}  // namespace zorad::test
