// Finding entry and propagation: nested frames reached through two levels, retraction, the
// answer hierarchy, determined relations, the sex exclusions, the lazy demographic callers,
// cancellation by Escape, the queue's compaction and limit, and the replay of a whole case.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "inference/propagation.h"
#include "inference/tests/consult_fixture.h"
#include "app/session.h"

namespace zorad {
namespace {

using test::ConsultSession;
using test::item;
using test::KbFixture;
using test::Pcode;
using test::Relation;

// The consultation knowledge base:
//   {1.1 myocardial infarction (bayes 0.01): 1.5.1, {2.1
//     {2.1 unstable plaque (nested bayes 0.1): {2.2
//       {2.2 exertional angina (nested boolean): 1.5.1.1 yes
//   {1.2 pneumonia (bayes 0.02): fever, cough, febrile, age > 60, male
//   {1.3 prostatitis (bayes 0.01): prostate enlarged, fever
//   {1.4 ectopic pregnancy (bayes 0.005): pregnant
//   {1.5 bronchitis (bayes 0.05): {2.3
//     {2.3 weak sign (nested bayes 0.1): cough, barely informative
//   {1.6 hyperglycaemia (bayes 0.05): 3.1.2 repeat glucose > 11
// Relations: fever determines febrile (type 3); glucose determines its repeat (type 3, numeric);
// a positive pregnancy test rules pregnancy out of nothing (type 1 on 2.4.1 -> 2.4.2);
// pregnancy cannot apply to a male, an enlarged prostate not to a female.
KbFixture consultKb() {
  KbFixture f;
  f.numeric("1.1.2", "age (years)")
      .finding("1.1.8", "sex")
      .finding("1.1.8.1", "male")
      .finding("1.1.8.2", "female")
      .finding("1.5", "chest pain")
      .finding("1.5.1", "with exercise")
      .finding("1.5.1.1", "radiating to the left arm")
      .finding("1.5.2", "at rest")
      .numeric("1.5.3", "lasting === hours (1-10)")
      .numeric("1.5.4", "pain score")
      .numeric("1.5.5", "episodes === per day (0-3)")
      .numeric("3.3", "plasma glucose === mmol/L (4-8)")
      .finding("3.2.1", "electrolytes")
      .numeric("3.2.1.1", "serum potassium === mEq/L (3.5-5.0)")
      .finding("2.1.1", "fever")
      .finding("2.1.2", "cough")
      .finding("2.3.1", "febrile")
      .finding("2.4.1", "influenza swab positive")
      .finding("2.4.2", "influenza swab negative")
      .numeric("3.1.1", "serum glucose === mmol/L")
      .numeric("3.1.2", "repeat glucose === mmol/L")
      .finding("4.1.1", "pregnant")
      .finding("4.1.1.1", "first trimester")
      .finding("5.1.1", "prostate enlarged");
  f.bayes("{1.1", "myocardial_infarction", 0.01f, {item("1.5.1", 0.8f, 0.1f), item("{2.1", 0.9f, 0.05f)});
  f.bayes("{2.1", "unstable plaque", 0.1f, {item("{2.2", 0.9f, 0.1f)});
  f.boolean("{2.2", "exertional angina", Pcode().isYes(1).end(), {item("1.5.1.1", 0.5f)});
  f.bayes("{1.2", "pneumonia", 0.02f,
          {item("2.1.1", 0.8f, 0.2f), item("2.1.2", 0.7f, 0.3f), item("2.3.1", 0.6f, 0.3f),
           item("1.1.2", 0.6f, 0.3f).above(60.0f), item("1.1.8.1", 0.6f, 0.5f)});
  f.bayes("{1.3", "prostatitis", 0.01f, {item("5.1.1", 0.9f, 0.05f), item("2.1.1", 0.6f, 0.2f)});
  f.bayes("{1.4", "ectopic pregnancy", 0.005f, {item("4.1.1", 0.95f, 0.05f), item("2.4.2", 0.6f, 0.4f)});
  f.bayes("{1.5", "bronchitis", 0.05f, {item("{2.3", 0.8f, 0.2f)});
  f.bayes("{2.3", "weak sign", 0.1f, {item("2.1.2", 0.51f, 0.5f)});
  f.bayes("{1.6", "hyperglycaemia", 0.05f, {item("3.1.2", 0.8f, 0.1f).above(11.0f), item("3.3", 0.8f, 0.1f).above(11.0f)});
  return f;
}

const std::vector<Relation> kRelations = {
    {"2.1.1", 3, {"2.3.1"}},
    {"3.1.1", 3, {"3.1.2"}},
    {"2.4.1", 1, {"2.4.2"}},
    {"1.1.8.1", 2, {"4.1.1"}},
    {"1.1.8.2", 2, {"5.1.1"}},
};

struct Propagation : ::testing::Test {
  ConsultSession c;
  void SetUp() override { c.build(consultKb(), kRelations); }
  float applied(float p, float a, float b) { return a * p / (a * p + (1 - p) * b); }
};

TEST_F(Propagation, ReachesADiseaseThroughTwoNestedFrames) {
  ASSERT_TRUE(c.yes("1.5.1.1"));
  EXPECT_EQ(c.status("1.5.1.1"), status::yes);
  EXPECT_EQ(c.status("1.5.1"), status::yes) << "the ancestor takes the answer";
  EXPECT_EQ(c.status("1.5"), status::notSet) << "ancestors stop at the first level";

  EXPECT_GT(c.ctt("{2.2"), 0.01f);
  EXPECT_GT(c.posterior("{2.1"), 0.1f);
  // The disease has both the ancestor's evidence and the nested chain's.
  EXPECT_GT(c.posterior("{1.1"), applied(0.01f, 0.8f, 0.1f));
  // A re-evaluated nested frame's closeness is what its callers now hold.
  for (const char* nested : {"{2.1", "{2.2"}) {
    EXPECT_EQ(c.kb.previousClosenessToTrue(c.frame(nested)), c.ctt(nested)) << nested;
    EXPECT_EQ(c.kb.previousClosenessToFalse(c.frame(nested)), c.ctf(nested)) << nested;
  }
  EXPECT_EQ(queueCount(c.s), 0);
}

TEST_F(Propagation, RetractionInRevisionRestoresFindingsFramesAndRelations) {
  ASSERT_TRUE(c.yes("2.1.1"));
  ASSERT_TRUE(c.yes("2.1.2"));
  ASSERT_TRUE(c.yes("1.5.1.1"));
  ASSERT_EQ(c.status("2.3.1"), status::determinedYes);
  ASSERT_GT(c.posterior("{1.2"), 0.02f);

  c.s.evaluation.revisionMode = true;
  for (const char* f : {"2.1.1", "2.1.2", "1.5.1.1", "1.5.1"}) ASSERT_TRUE(queueFinding(c.s, c.code(f), 0.0f));
  ASSERT_TRUE(propagateFindings(c.s));
  c.s.evaluation.revisionMode = false;

  for (const char* f : {"2.1.1", "2.1.2", "2.3.1", "1.5.1.1", "1.5.1"}) EXPECT_EQ(c.status(f), status::notSet) << f;
  for (const char* d : {"{1.1", "{1.2", "{1.3", "{2.1"}) {
    const float prior = c.kb.framePrior(c.frame(d));
    EXPECT_NEAR(c.posterior(d), prior, 1e-6f) << d;
    EXPECT_NEAR(c.ctt(d), 0.0f, 1e-5f) << d;
    EXPECT_NEAR(c.ctf(d), 0.0f, 1e-5f) << d;
  }
  // Finding items are back to their compiled states (nested frames stay applied with no weight).
  for (std::int32_t slot = 0; slot < c.kb.slotCount; ++slot) {
    const std::int16_t item = c.kb.itemCodeIndex(slot);
    if (c.kb.isFrameCode(item) || c.kb.valueKind(item) == 1) continue;
    EXPECT_EQ(c.kb.itemState(slot), 1) << "slot " << slot;
  }
}

TEST_F(Propagation, AQuestionAnsweredNoSettlesItsDetails) {
  ASSERT_TRUE(c.yes("1.5.1"));
  ASSERT_TRUE(c.yes("1.5.2"));
  ASSERT_TRUE(c.value("1.5.5", 2.0f));
  ASSERT_GT(c.posterior("{1.1"), 0.01f);

  ASSERT_TRUE(c.no("1.5"));
  for (const char* detail : {"1.5.1", "1.5.2"})
    EXPECT_EQ(c.list().classAt(findEntry(c.s, c.code(detail))), AnswerClass::Removed) << detail;
  // The measured value the no turns unknown stays in the case as unknown.
  EXPECT_EQ(c.list().classAt(findEntry(c.s, c.code("1.5.5"))), AnswerClass::Unknown);
  EXPECT_EQ(c.list().classAt(findEntry(c.s, c.code("1.5"))), AnswerClass::No);
  for (const char* detail : {"1.5.1", "1.5.1.1", "1.5.2"}) EXPECT_EQ(c.status(detail), status::no) << detail;
  EXPECT_LT(c.posterior("{1.1"), 0.01f) << "the exertional finding now counts as absent";
  // Numeric details: the midpoint of the normal range moved 20 % inward (2.8 .. 8.2), normal
  // when the text holds no range, unknown when a value had been entered.
  EXPECT_EQ(c.status("1.5.3"), status::determinedValue);
  EXPECT_NEAR(c.posterior("1.5.3"), 5.5f, 1e-5f);
  EXPECT_EQ(c.status("1.5.4"), status::determinedValue);
  EXPECT_EQ(c.posterior("1.5.4"), codevalue::normal);
  EXPECT_EQ(c.status("1.5.5"), status::unknown);
}

TEST_F(Propagation, AQuestionAnsweredUnknownLeavesItsDetailsUnknown) {
  ASSERT_TRUE(c.yes("1.5.1.1"));
  ASSERT_TRUE(c.value("1.5.5", 2.0f));
  ASSERT_GT(c.posterior("{1.1"), 0.01f);

  ASSERT_TRUE(c.queue("1.5", codevalue::unknown));
  for (const char* detail : {"1.5.1", "1.5.1.1", "1.5.2", "1.5.3", "1.5.4", "1.5.5"})
    EXPECT_EQ(c.status(detail), status::unknown) << detail;
  for (const char* numeric : {"1.5.3", "1.5.4", "1.5.5"}) EXPECT_EQ(c.posterior(numeric), codevalue::unknown) << numeric;
  // The chain through the nested frames lost its evidence as well.
  EXPECT_EQ(c.ctt("{2.2"), 0.0f);
  EXPECT_NEAR(c.posterior("{1.1"), 0.01f, 1e-6f);
}

TEST_F(Propagation, ChangingAQuestionFromNoToYesInRevisionReopensItsDetails) {
  ASSERT_TRUE(c.yes("1.5.1"));
  ASSERT_TRUE(c.no("1.5"));
  ASSERT_EQ(c.status("1.5.3"), status::determinedValue);
  ASSERT_LT(c.posterior("{1.1"), 0.01f);

  c.s.evaluation.revisionMode = true;
  ASSERT_TRUE(c.queue("1.5", codevalue::yes));
  EXPECT_TRUE(c.s.evaluation.revisionMode) << "the caller's mode is restored";
  c.s.evaluation.revisionMode = false;

  EXPECT_EQ(c.status("1.5"), status::yes) << "entered once more outside revision mode";
  for (const char* detail : {"1.5.1", "1.5.1.1", "1.5.2", "1.5.3", "1.5.4"})
    EXPECT_EQ(c.status(detail), status::notSet) << detail;
  EXPECT_NEAR(c.posterior("{1.1"), 0.01f, 1e-6f) << "the details' absence no longer counts";
}

TEST_F(Propagation, AnAbnormalValueMarksItsAncestorsPresent) {
  struct Case {
    float value;
    std::uint8_t ancestor;
  };
  for (const Case& k : {Case{6.1f, status::yes}, Case{4.2f, status::notSet}, Case{codevalue::unknown, status::notSet}}) {
    ConsultSession fresh;
    fresh.build(consultKb(), kRelations);
    ASSERT_TRUE(fresh.queue("3.2.1.1", k.value));
    EXPECT_EQ(fresh.status("3.2.1"), k.ancestor) << k.value;
    EXPECT_EQ(fresh.posterior("3.2.1.1"), k.value);
    EXPECT_EQ(fresh.status("3.2.1.1"), k.value < 0 ? status::unknown : status::value);
  }
  // A numeric retraction clears the status and leaves the value unknown; it is no abnormal
  // value, so its ancestors stay as they were.
  ASSERT_TRUE(c.value("3.2.1.1", 4.2f));
  ASSERT_TRUE(c.queue("3.2.1.1", codevalue::retract));
  EXPECT_EQ(c.status("3.2.1.1"), status::notSet);
  EXPECT_EQ(c.posterior("3.2.1.1"), codevalue::unknown);
  EXPECT_EQ(c.status("3.2.1"), status::notSet);
}

TEST_F(Propagation, YesTwiceEvaluatesTheCallersOnce) {
  c.s.propagation.cancelWindowShown = true;  // every caller evaluation polls Escape
  ASSERT_TRUE(c.yes("2.1.2"));
  // cough's callers: pneumonia and the weak sign; the weak sign moved too little to pass on.
  EXPECT_EQ(c.ui.escapePolls, 2);
  EXPECT_LE(c.ctt("{2.3"), 0.01f);
  EXPECT_EQ(c.status("{1.5"), status::notSet) << "bronchitis was not re-evaluated";
  const float pneumonia = c.posterior("{1.2");

  ASSERT_TRUE(c.queue("2.1.2", codevalue::yes));
  EXPECT_EQ(c.ui.escapePolls, 2);
  EXPECT_EQ(c.posterior("{1.2"), pneumonia);
}

TEST_F(Propagation, DeterminedRelations) {
  struct Case {
    const char* key;
    float value;
    const char* related;
    std::uint8_t status;
  };
  const Case cases[] = {
      {"2.1.1", codevalue::yes, "2.3.1", status::determinedYes},
      {"2.1.1", codevalue::no, "2.3.1", status::determinedNo},
      {"2.4.1", codevalue::yes, "2.4.2", status::determinedNo},
      {"2.4.1", codevalue::no, "2.4.2", status::notSet},  // type 1 decides only on yes
      {"3.1.1", 14.0f, "3.1.2", status::determinedValue},
  };
  for (const Case& k : cases) {
    ConsultSession fresh;
    fresh.build(consultKb(), kRelations);
    ASSERT_TRUE(fresh.queue(k.key, k.value));
    EXPECT_EQ(fresh.status(k.related), k.status) << k.key << " " << k.value;
  }

  // The determined finding's callers are re-evaluated with it.
  ASSERT_TRUE(c.yes("2.1.1"));
  EXPECT_EQ(c.kb.itemState(test::slotOf(c.kb, "{1.2", 3)), 11) << "febrile applied as present";
  // A numeric key hands its value on.
  ASSERT_TRUE(c.value("3.1.1", 14.0f));
  EXPECT_EQ(c.posterior("3.1.2"), 14.0f);
  EXPECT_GT(c.posterior("{1.6"), 0.05f) << "the repeat's condition (> 11) now holds";
}

TEST_F(Propagation, SexExclusionsAndChangeOfSex) {
  enterNewCaseDemographics(c.s, "Mr Test", 45, kMale, false);
  EXPECT_EQ(c.status("4.1.1"), status::notApplicable);
  EXPECT_EQ(c.status("4.1.1.1"), status::notApplicable) << "descendants too";
  EXPECT_EQ(c.status("5.1.1"), status::notSet);
  EXPECT_EQ(c.status("1.1.8.1"), status::yes);
  EXPECT_EQ(c.status("1.1.8.2"), status::no);

  ASSERT_TRUE(c.yes("5.1.1"));
  ASSERT_GT(c.posterior("{1.3"), 0.01f);

  changeDemographics(c.s, "Ms Test", 45, kFemale);
  EXPECT_EQ(c.list().classAt(findEntry(c.s, c.code("5.1.1"))), AnswerClass::Removed);
  EXPECT_EQ(c.status("5.1.1"), status::notApplicable);
  EXPECT_NEAR(c.posterior("{1.3"), 0.01f, 1e-6f) << "the retracted finding no longer counts";
  EXPECT_EQ(c.status("4.1.1"), status::notSet);
  EXPECT_EQ(c.status("4.1.1.1"), status::notSet);
  EXPECT_EQ(c.status("1.1.8.2"), status::yes);
  EXPECT_EQ(c.s.caseRecord.sex, kFemale);
  EXPECT_EQ(c.s.propagation.sexCallers.value, static_cast<float>(kFemale));
  rebuildFindingList(c.s);
  EXPECT_EQ(findEntry(c.s, c.code("5.1.1")), -1);
}

TEST_F(Propagation, OpeningACaseOnlyMarksTheSexExclusions) {
  ASSERT_TRUE(c.yes("4.1.1"));
  ASSERT_TRUE(c.yes("5.1.1"));
  const float pregnancy = c.posterior("{1.4");
  markSexExclusions(c.s, kMale);
  EXPECT_EQ(c.status("4.1.1"), status::notApplicable);
  EXPECT_EQ(c.status("4.1.1.1"), status::notApplicable);
  EXPECT_EQ(c.status("5.1.1"), status::yes) << "the other sex's exclusions are left";
  EXPECT_EQ(c.list().classAt(findEntry(c.s, c.code("4.1.1"))), AnswerClass::Yes) << "the entry stays";
  EXPECT_EQ(queueCount(c.s), 0);
  EXPECT_EQ(c.posterior("{1.4"), pregnancy) << "nothing is propagated";
}

TEST_F(Propagation, DemographicCallersAreEvaluatedOnlyOnceAFrameRises) {
  enterNewCaseDemographics(c.s, "Mr Test", 70, kMale, false);
  const DemographicList& age = c.s.propagation.ageCallers;
  const DemographicList& sex = c.s.propagation.sexCallers;
  ASSERT_EQ(age.total, 1);
  ASSERT_EQ(age.pending, 1);
  ASSERT_EQ(sex.total, 1);
  const std::int32_t ageSlot = test::slotOf(c.kb, "{1.2", 4);
  const std::int32_t maleSlot = test::slotOf(c.kb, "{1.2", 5);

  ASSERT_TRUE(c.no("2.1.2"));  // pneumonia falls: age and sex stay unevaluated
  ASSERT_LT(c.posterior("{1.2"), 0.02f);
  EXPECT_EQ(age.pending, 1);
  EXPECT_EQ(c.kb.itemState(ageSlot), 3);

  ASSERT_TRUE(c.yes("2.1.1"));  // now it rises above its prior
  EXPECT_EQ(age.pending, 0);
  EXPECT_EQ(sex.pending, 0);
  EXPECT_EQ(c.kb.itemState(ageSlot), 13) << "70 > 60 applied";
  EXPECT_EQ(c.kb.itemState(maleSlot), 11);
  const float withAge70 = c.posterior("{1.2");

  changeDemographics(c.s, "Mr Test", 40, kMale);
  EXPECT_EQ(c.kb.itemState(ageSlot), 14) << "40 > 60 fails";
  EXPECT_LT(c.posterior("{1.2"), withAge70);
  EXPECT_EQ(age.value, 40.0f);
  EXPECT_EQ(c.posterior("1.1.2"), 40.0f);
}

TEST_F(Propagation, AUserActionSnapshotsTheClosenessBeforeItsEntry) {
  auto previousTrue = [&](const char* f) { return le::f32(c.s.work.previousProbabilities + c.frame(f) * 8); };
  auto previousFalse = [&](const char* f) { return le::f32(c.s.work.previousProbabilities + c.frame(f) * 8 + 4); };
  ASSERT_TRUE(c.no("2.1.2"));
  const float pneumoniaFalse = c.ctf("{1.2");
  ASSERT_GT(pneumoniaFalse, 0.0f);

  // Requested with nothing queued, the snapshot waits for the propagation that has work.
  c.s.propagation.userAction = true;
  ASSERT_TRUE(propagateFindings(c.s));
  EXPECT_TRUE(c.s.propagation.userAction);

  const float prostatitisTrue = c.ctt("{1.3");
  ASSERT_TRUE(c.yes("5.1.1"));
  EXPECT_FALSE(c.s.propagation.userAction);
  EXPECT_EQ(previousFalse("{1.2"), pneumoniaFalse);
  EXPECT_EQ(previousTrue("{1.3"), prostatitisTrue);
  EXPECT_GT(c.ctt("{1.3"), prostatitisTrue);

  // A propagation without a user action leaves the snapshot as it was.
  ASSERT_TRUE(c.queue("2.1.1", codevalue::yes));
  EXPECT_EQ(previousTrue("{1.3"), prostatitisTrue);
}

TEST_F(Propagation, EscapeCancelsWhileTheCancelWindowIsShown) {
  // Without the cancel window Escape is not even polled.
  ASSERT_TRUE(c.yes("2.1.2"));
  EXPECT_EQ(c.ui.escapePolls, 0);

  c.s.propagation.cancelWindowShown = true;
  c.ui.escapeAfterPolls = 1;  // fever's first caller is evaluated, then Escape
  EXPECT_FALSE(c.yes("2.1.1"));
  EXPECT_TRUE(c.s.propagation.cancelled);
  EXPECT_EQ(queueCount(c.s), 0) << "the rest of the queue is discarded";
  EXPECT_EQ(c.status("2.1.1"), status::yes);
  EXPECT_EQ(c.kb.itemState(test::slotOf(c.kb, "{1.2", 1)), 11) << "pneumonia was evaluated";
  EXPECT_EQ(c.kb.itemState(test::slotOf(c.kb, "{1.3", 2)), 1) << "prostatitis was not";
  EXPECT_EQ(c.kb.itemState(test::slotOf(c.kb, "{1.2", 3)), 1) << "nor the determined febrile";

  c.ui.escapeAfterPolls = -1;
  EXPECT_TRUE(c.yes("5.1.1"));
  EXPECT_FALSE(c.s.propagation.cancelled);
}

TEST_F(Propagation, QueueCompactsEveryTenAndStopsAtItsLimit) {
  // Entries keep their order across the compactions: fever yes at 3, no at 17.
  for (int i = 0; i < 30; ++i) {
    const char* code = i == 3 || i == 17 ? "2.1.1" : "2.1.2";
    ASSERT_TRUE(queueFinding(c.s, c.code(code), i == 17 ? codevalue::no : codevalue::yes));
  }
  ASSERT_TRUE(propagateFindings(c.s));
  EXPECT_EQ(c.status("2.1.1"), status::no);
  EXPECT_EQ(c.kb.itemState(test::slotOf(c.kb, "{1.2", 1)), 12);
  EXPECT_EQ(c.kb.itemState(test::slotOf(c.kb, "{1.2", 2)), 11);
  EXPECT_EQ(queueCount(c.s), 0);

  // 600 entries fit, the 601st is refused; frames queued by a full queue are dropped safely.
  for (int i = 0; i < kQueueEntries; ++i)
    ASSERT_TRUE(queueFinding(c.s, c.code("1.5.1.1"), i % 2 ? codevalue::yes : codevalue::no)) << i;
  EXPECT_FALSE(queueFinding(c.s, c.code("2.1.1"), codevalue::yes));
  EXPECT_EQ(queueCount(c.s), kQueueEntries);
  ASSERT_TRUE(propagateFindings(c.s));
  EXPECT_EQ(queueCount(c.s), 0);
  EXPECT_EQ(c.status("1.5.1.1"), status::yes);
  EXPECT_GT(c.posterior("{1.1"), 0.01f) << "the chain was propagated once the queue had room";
}

TEST_F(Propagation, AFrameEnteredAsYesKeepsStatusOne) {
  ASSERT_TRUE(c.yes("{2.2"));
  EXPECT_EQ(c.status("{2.2"), status::yes);
  EXPECT_EQ(c.kb.frameUserSetting(c.frame("{2.2")), 1);
  EXPECT_GE(c.ctt("{2.2"), 0.999f);
  EXPECT_GT(c.posterior("{2.1"), 0.1f) << "its caller takes the asserted closeness";
}

// Enters the same case as findings one at a time and as a replay in batches of five.
TEST(Replay, GivesTheSameTablesAsTheOriginalEntry) {
  struct Answer {
    const char* code;
    float value;
    AnswerClass cls;
  };
  const Answer answers[] = {
      {"2.1.1", codevalue::yes, AnswerClass::Yes},      {"1.5.1.1", codevalue::yes, AnswerClass::Yes},
      {"2.1.2", codevalue::no, AnswerClass::No},        {"5.1.1", codevalue::unknown, AnswerClass::Unknown},
      {"3.1.1", 14.0f, AnswerClass::Value},             {"2.4.1", codevalue::yes, AnswerClass::Yes},
      {"{2.3", codevalue::yes, AnswerClass::Yes},       {"3.3", 14.0f, AnswerClass::Value},
  };
  ConsultSession original, replayed;
  original.build(consultKb(), kRelations);
  replayed.build(consultKb(), kRelations);
  for (ConsultSession* c : {&original, &replayed}) enterNewCaseDemographics(c->s, "Mr Test", 70, kMale, false);

  for (const Answer& a : answers) ASSERT_TRUE(original.enter(a.code, a.value, a.cls));
  rebuildFindingList(original.s);
  FindingList& from = original.list();
  FindingList& to = replayed.list();
  for (int i = 0; i < from.count; ++i) ASSERT_TRUE(to.append(from.at(i)));
  ASSERT_TRUE(replayFindingList(replayed.s));

  const KnowledgeBase& a = original.kb;
  const KnowledgeBase& b = replayed.kb;
  for (std::int16_t i = 0; i < a.codeCount; ++i) {
    EXPECT_EQ(a.codeStatus(i), b.codeStatus(i)) << "code " << i;
    EXPECT_NEAR(a.codeValue(i), b.codeValue(i), 1e-6f) << "code " << i;
  }
  for (std::int32_t slot = 0; slot < a.slotCount; ++slot) EXPECT_EQ(a.itemState(slot), b.itemState(slot)) << slot;
  for (std::int16_t f = 0; f < a.frameCount; ++f) {
    EXPECT_NEAR(a.closenessToTrue(f), b.closenessToTrue(f), 1e-6f) << "frame " << f;
    EXPECT_NEAR(a.closenessToFalse(f), b.closenessToFalse(f), 1e-6f) << "frame " << f;
    EXPECT_EQ(a.frameUserSetting(f), b.frameUserSetting(f)) << "frame " << f;
  }
  EXPECT_EQ(b.codeValue(replayed.code("3.3")), 14.0f) << "a numeric test at the question level keeps its value";
  ASSERT_EQ(from.count, to.count);
  for (int i = 0; i < from.count; ++i) EXPECT_EQ(from.codeIndexAt(i), to.codeIndexAt(i));
}

TEST(Replay, StopsWhenCancelled) {
  ConsultSession c;
  c.build(consultKb(), kRelations);
  for (const char* f : {"2.1.1", "2.1.2", "5.1.1", "1.5.1.1", "4.1.1", "2.4.1"}) {
    FindingEntry e;
    e.codeIndex = c.code(f);
    e.value = codevalue::yes;
    ASSERT_TRUE(c.list().append(e));
  }
  c.s.propagation.cancelWindowShown = true;
  c.ui.escapeAfterPolls = 0;
  EXPECT_FALSE(replayFindingList(c.s));
  EXPECT_EQ(c.status("2.4.1"), status::notSet) << "the second batch never ran";
  EXPECT_EQ(queueCount(c.s), 0);
}

}  // namespace
}  // namespace zorad
