// The minimal differential on a small knowledge base worked out by hand: which disease each step
// takes and what it sets aside, the diseases that explain nothing, a question set aside with its
// answers, the refusals, and the restore, which must give back the state before the first step
// byte for byte.
#include "case/minimal_differential.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/session.h"
#include "case/differential.h"
#include "case/snapshot.h"
#include "inference/tests/consult_fixture.h"

namespace zorad {
namespace {

using test::ConsultSession;
using test::item;
using test::KbFixture;

// D1 explains fever, rales and an infiltrate; D2 wheeze and, less well, rales; D3 only a rash
// the patient does not have.
KbFixture threeDiseases() {
  KbFixture f;
  f.finding("1.1.2", "age").finding("1.1.8", "sex").finding("1.1.8.1", "male").finding("1.1.8.2", "female");
  f.finding("1.10", "fever").finding("1.10.1", "high fever").finding("1.10.2", "low fever");
  f.finding("1.12.1", "wheeze").finding("1.13.1", "rash").finding("6.1.1", "rales").finding("7.1.1", "infiltrate");
  f.bayes("{1.1", "pneumonia", 0.1f,
          {item("1.10.1", 0.8f, 0.1f), item("6.1.1", 0.7f, 0.1f), item("7.1.1", 0.6f, 0.05f), item("1.1.2", 0.5f, 0.5f)});
  f.bayes("{1.2", "asthma", 0.1f, {item("1.12.1", 0.8f, 0.1f), item("6.1.1", 0.5f, 0.2f)});
  f.bayes("{1.3", "measles", 0.05f, {item("1.13.1", 0.2f, 0.1f)});
  return f;
}

// A consultation whose knowledge base also stands on disk, so that a step can reset it.
struct MinimalSession : ConsultSession {
  explicit MinimalSession(const KbFixture& f) {
    build(f);
    const auto dir = fs.dir.path() / "ZRDFILES";
    auto put = [&](const char* name, const KbTable& t) {
      test::writeBytes(dir / name, test::Bytes(t.data, t.data + t.size));
    };
    put(kbfile::dvalue, kb.dvalue);
    put(kbfile::framekey, kb.framekey);
    put(kbfile::itemflag, kb.itemflag);
    put(kbfile::itemsens, kb.itemsens);
    put(kbfile::itemspec, kb.itemspec);
    EXPECT_TRUE(testSnapshotDisk(s));
    enterNewCaseDemographics(s, "Test", 50, kMale, false);
    showDifferential(s);
  }
};

// Everything the restore must give back.
struct WholeState {
  test::TableImage tables;
  std::vector<std::uint8_t> findings;
  std::vector<std::uint8_t> previous;
  float testCharge;
  std::vector<std::string> differential;
  bool operator==(const WholeState&) const = default;
};

WholeState stateOf(ConsultSession& c) {
  WholeState w;
  w.tables = test::imageOf(c.kb);
  const FindingList& l = c.list();
  w.findings.assign(l.block, l.block + l.count * FindingEntry::kSize);
  w.previous.assign(c.s.work.previousProbabilities, c.s.work.previousProbabilities + c.kb.frameCount * 8);
  w.testCharge = c.s.caseRecord.testCharge;
  for (const auto& row : buildDifferentialRows(c.s, false).diseases) w.differential.push_back(row.text);
  return w;
}

std::vector<std::int16_t> codesOf(const std::vector<FindingEntry>& entries) {
  std::vector<std::int16_t> out;
  for (const FindingEntry& e : entries) out.push_back(e.codeIndex);
  return out;
}

TEST(MinimalDifferential, StepsExplainTheCaseDiseaseByDiseaseAndTheRestoreGivesBackEveryByte) {
  MinimalSession c(threeDiseases());
  for (const char* code : {"1.10.1", "6.1.1", "7.1.1", "1.12.1"}) ASSERT_TRUE(c.yes(code));
  c.s.caseRecord.testCharge = 35.0f;
  refreshDifferential(c.s);
  const WholeState before = stateOf(c);
  const std::int16_t d1 = c.frame("{1.1"), d2 = c.frame("{1.2"), d3 = c.frame("{1.3");

  // Scores: the TPRs of the findings each explains, times its closeness to true.
  EXPECT_NEAR(explanationScore(c.s, d1), (0.8 + 0.7 + 0.6) * c.ctt("{1.1"), 1e-5);
  EXPECT_NEAR(explanationScore(c.s, d2), (0.8 + 0.5) * c.ctt("{1.2"), 1e-5);
  EXPECT_EQ(explanationScore(c.s, d3), 0.0f);
  EXPECT_EQ(explainedFindings(c.s, d1), (std::vector<std::int16_t>{c.code("1.10.1"), c.code("6.1.1"), c.code("7.1.1")}));

  const float d1Probability = c.ctt("{1.1");
  ASSERT_EQ(proposeMinimal(c.s, true), MinimalOutcome::ran);
  EXPECT_EQ(c.ui.cancelWindowChanges, (std::vector<bool>{true, false}));  // shown while the steps run
  const auto& rows = c.s.minimal.rows;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].frame, d1);
  EXPECT_EQ(rows[0].probabilityText, formatPercent(d1Probability));
  EXPECT_EQ(codesOf(rows[0].explained), (std::vector<std::int16_t>{c.code("1.10.1"), c.code("6.1.1"), c.code("7.1.1")}));
  // Rales went with the first disease; the second explains what is left.
  EXPECT_EQ(rows[1].frame, d2);
  EXPECT_EQ(codesOf(rows[1].explained), std::vector<std::int16_t>{c.code("1.12.1")});
  EXPECT_EQ(c.list().count, 0);
  EXPECT_TRUE(c.s.caseRecord.minimalDifferentialActive);
  EXPECT_EQ(c.s.minimal.patientTitle, "Remaining Data:");
  EXPECT_EQ(codesOf(showExplained(c.s, 1)), std::vector<std::int16_t>{c.code("1.12.1")});
  EXPECT_EQ(c.s.minimal.patientTitle, "Explained By: asthma");
  EXPECT_TRUE(showExplained(c.s, 2).empty());

  ASSERT_TRUE(restoreMinimal(c.s));
  EXPECT_FALSE(c.s.caseRecord.minimalDifferentialActive);
  EXPECT_TRUE(c.s.minimal.rows.empty());
  EXPECT_EQ(c.s.minimal.patientTitle, "Patient Data: ");
  EXPECT_TRUE(stateOf(c) == before) << "the restore did not give back the case";
  EXPECT_FALSE(restoreMinimal(c.s));
}

TEST(MinimalDifferential, OneStepRunsOnceAndAChosenDiseaseThatExplainsNothingLeavesNoRow) {
  MinimalSession c(threeDiseases());
  for (const char* code : {"1.10.1", "6.1.1", "1.12.1"}) ASSERT_TRUE(c.yes(code));
  refreshDifferential(c.s);
  const WholeState before = stateOf(c);

  ASSERT_EQ(proposeMinimal(c.s, false, c.frame("{1.3")), MinimalOutcome::ran);
  EXPECT_TRUE(c.s.minimal.rows.empty());
  EXPECT_EQ(c.list().count, 3);
  for (const auto& row : c.s.differential.rows.diseases) EXPECT_NE(row.frameIndex, c.frame("{1.3"));

  // The next single step takes the best explainer, and only it.
  ASSERT_EQ(proposeMinimal(c.s, false), MinimalOutcome::ran);
  ASSERT_EQ(c.s.minimal.rows.size(), 1u);
  EXPECT_EQ(c.s.minimal.rows[0].frame, c.frame("{1.1"));
  EXPECT_EQ(c.list().count, 1);
  EXPECT_EQ(c.list().codeIndexAt(0), c.code("1.12.1"));
  // The rest is re-run on its own: rales no longer counts for asthma.
  EXPECT_EQ(c.status("6.1.1"), status::notSet);

  ASSERT_TRUE(restoreMinimal(c.s));
  EXPECT_TRUE(stateOf(c) == before);
}

TEST(MinimalDifferential, AChosenDiseaseLeavesTheSelectionAndItsExplainedFindingsAreShownApart) {
  MinimalSession c(threeDiseases());
  for (const char* code : {"1.10.1", "6.1.1", "1.12.1"}) ASSERT_TRUE(c.yes(code));
  refreshDifferential(c.s);
  const std::int16_t asthma = c.frame("{1.2");
  c.s.differential.selected[0] = {asthma};
  ASSERT_EQ(proposeMinimal(c.s, true), MinimalOutcome::ran);
  ASSERT_EQ(c.s.minimal.rows.size(), 1u);  // the chosen disease makes the step the last
  EXPECT_EQ(c.s.minimal.rows[0].frame, asthma);
  // Its row left the disease list, and with it the selection: the next step chooses afresh.
  EXPECT_TRUE(c.s.differential.selected[0].empty());
  const int remaining = c.list().count;
  const std::int16_t first = c.list().codeIndexAt(0);

  // The patient data of the explained findings; then the list holds the remaining ones again.
  const std::vector<PatientDataLine> lines = explainedDataLines(c.s, 0);
  std::string shown;
  for (const PatientDataLine& l : lines) shown += l.text + "|";
  EXPECT_NE(shown.find("wheeze"), std::string::npos) << shown;
  EXPECT_NE(shown.find("rales"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("high fever"), std::string::npos) << shown;
  EXPECT_EQ(c.s.minimal.patientTitle, "Explained By: asthma");
  EXPECT_EQ(c.list().count, remaining);
  EXPECT_EQ(c.list().codeIndexAt(0), first);
  // The remaining findings come back even when their file was lost.
  std::filesystem::remove(c.s.paths.installPath(snapshotfile::remaining));
  EXPECT_FALSE(explainedDataLines(c.s, 0).empty());
  EXPECT_EQ(c.list().count, remaining);
  EXPECT_TRUE(explainedDataLines(c.s, 1).empty());
  ASSERT_TRUE(restoreMinimal(c.s));
  EXPECT_TRUE(explainedDataLines(c.s, 0).empty());
}

TEST(MinimalDifferential, RefusedWithoutTheDifferentialOrTheDiskAndRestoredAtOnceWhenEmpty) {
  MinimalSession c(threeDiseases());
  closeDifferential(c.s);
  EXPECT_EQ(proposeMinimal(c.s, true), MinimalOutcome::refused);
  EXPECT_TRUE(c.ui.saw("Please bring up the Differential Window before selecting this function."));
  showDifferential(c.s);
  c.s.snapshot.diskUsable = false;
  EXPECT_EQ(proposeMinimal(c.s, true), MinimalOutcome::refused);
  EXPECT_TRUE(c.ui.saw("Sorry - there is not enough disk space to process this command."));
  EXPECT_FALSE(c.s.caseRecord.minimalDifferentialActive);

  c.s.snapshot.diskUsable = true;
  EXPECT_EQ(proposeMinimal(c.s, true), MinimalOutcome::restored);
  EXPECT_FALSE(c.s.caseRecord.minimalDifferentialActive);
  EXPECT_TRUE(c.s.minimal.rows.empty());
}

TEST(MinimalDifferential, ALostSnapshotFileStillRestoresTheCase) {
  MinimalSession c(threeDiseases());
  for (const char* code : {"1.10.1", "6.1.1", "1.12.1"}) ASSERT_TRUE(c.yes(code));
  refreshDifferential(c.s);
  const WholeState before = stateOf(c);
  ASSERT_EQ(proposeMinimal(c.s, true), MinimalOutcome::ran);
  std::filesystem::remove(c.s.paths.installPath(snapshotfile::itemsens));
  ASSERT_TRUE(restoreMinimal(c.s));
  EXPECT_TRUE(stateOf(c) == before);
}

TEST(MinimalDifferential, AQuestionGoesWithItsAnswersUnlessAnotherYesAnswerStays) {
  struct Case {
    const char* otherAnswer;  // the question's other answer in the case, or none
    AnswerClass otherClass;
    bool questionSetAside;
  } cases[] = {{nullptr, AnswerClass::Yes, true},
               {"1.10.2", AnswerClass::No, true},
               {"1.10.2", AnswerClass::Yes, false}};
  for (const Case& k : cases) {
    MinimalSession c(threeDiseases());
    ASSERT_TRUE(c.yes("1.10"));
    ASSERT_TRUE(c.yes("1.10.1"));
    if (k.otherAnswer) {
      ASSERT_TRUE(c.enter(k.otherAnswer, k.otherClass == AnswerClass::Yes ? 5.0f : 1.0f, k.otherClass));
    }
    MinimalRow row;
    ASSERT_TRUE(setAsideExplained(c.s, c.frame("{1.1"), row));
    std::vector<std::int16_t> expected;
    if (k.questionSetAside) expected.push_back(c.code("1.10"));
    expected.push_back(c.code("1.10.1"));
    EXPECT_EQ(codesOf(row.explained), expected) << (k.otherAnswer ? "with the other answer" : "alone");
    EXPECT_EQ(c.list().count, (k.otherAnswer ? 1 : 0) + (k.questionSetAside ? 0 : 1));
  }
}

}  // namespace
}  // namespace zorad
