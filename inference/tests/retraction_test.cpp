// Retractions and the answers that stand for several findings: a retraction (a plain 0, -2.0,
// a sex change, a question retracted) leaves no value behind and takes back what a relation key
// had determined; a question answered no gives its numeric details the midpoint of their
// normal range, in a live case as in a reopened one; a nested frame that falls back hands that
// on however small its last change; a frame answer that is retracted gives the frame back to
// its items; a detail retracted releases the parent its presence marked; an entry answered again
// is the one a retraction takes out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kb/case_state.h"
#include "inference/propagation.h"
#include "inference/tests/consult_fixture.h"
#include "app/session.h"

namespace zorad {
namespace {

using test::ConsultSession;
using test::item;
using test::KbFixture;
using test::Relation;

// Tests of the laboratory, with the frames that read them:
//   {1.1 hypoglycaemia (0.05): random glucose < 60
//   {1.2 myocardial infarction (0.05): troponin > 0.04
//   {1.3 ectopic pregnancy (0.02): beta-hCG > 25, hCG positive
//   {1.4 pulmonary embolism (0.05): {2.1 (nested bayes 0.1: immobilization, long flight)
//   {1.5 hyperkalaemia (0.05): potassium > 5.0
//   {1.6 angina at rest (0.05): chest pain at rest (which a pressure-like pain marks present)
// The capillary glucose determines the random glucose (type 3); a hysterectomy rules out a
// positive hCG (type 2); the pregnancy test cannot apply to a male.
KbFixture labKb() {
  KbFixture f;
  f.numeric("1.1.2", "age (years)")
      .finding("1.1.8", "sex")
      .finding("1.1.8.1", "male")
      .finding("1.1.8.2", "female")
      .finding("1.20", "past history")
      .finding("1.20.2", "prior hysterectomy")
      .finding("1.20.3", "recent immobilization")
      .finding("1.20.4", "long flight")
      .finding("1.30", "chest pain")
      .finding("1.30.1", "chest pain at rest")
      .finding("1.30.1.1", "pressure-like")
      .finding("7.2", "blood glucose")
      .numeric("7.2.1", "plasma glucose, random, mg/dL === (70-140)")
      .numeric("7.2.3", "capillary glucose, mg/dL === (70-140)")
      .finding("7.4", "cardiac troponin")
      .numeric("7.4.1", "troponin I, ng/mL === (0-0.04)")
      .finding("7.5", "electrolytes")
      .numeric("7.5.1", "serum potassium, mEq/L === (3.5-5.0)")
      .finding("10.2", "urine pregnancy test")
      .finding("10.2.1", "positive pregnancy test")
      .numeric("10.2.2", "beta-hCG, mIU/mL === (0-5)");
  f.bayes("{1.1", "hypoglycaemia", 0.05f, {item("7.2.1", 0.9f, 0.05f).threshold(12, 60.0f)});
  f.bayes("{1.2", "myocardial infarction", 0.05f, {item("7.4.1", 0.9f, 0.1f).above(0.04f)});
  f.bayes("{1.3", "ectopic pregnancy", 0.02f,
          {item("10.2.2", 0.95f, 0.1f).above(25.0f), item("10.2.1", 0.98f, 0.05f)});
  f.bayes("{1.4", "pulmonary embolism", 0.05f, {item("{2.1", 0.9f, 0.05f)});
  f.bayes("{2.1", "risk of thrombosis", 0.1f, {item("1.20.3", 0.3f, 0.25f), item("1.20.4", 0.26f, 0.25f)});
  f.bayes("{1.5", "hyperkalaemia", 0.05f, {item("7.5.1", 0.9f, 0.1f).above(5.0f)});
  f.bayes("{1.6", "angina at rest", 0.05f, {item("1.30.1", 0.9f, 0.2f)});
  return f;
}

const std::vector<Relation> kLabRelations = {
    {"7.2.3", 3, {"7.2.1"}},
    {"1.20.2", 2, {"10.2.1"}},
    {"1.1.8.1", 2, {"10.2"}},
};

struct Retraction : ::testing::Test {
  ConsultSession c;
  void SetUp() override { c.build(labKb(), kLabRelations); }
  float prior(const char* f) { return c.kb.framePrior(c.frame(f)); }
  // The frame is at its prior with closeness 0.
  void expectAtPrior(const char* f) {
    const float p = c.posterior(f);  // 0 until the frame is first evaluated
    EXPECT_NEAR(p == 0.0f ? prior(f) : p, prior(f), 1e-6f) << f;
    EXPECT_NEAR(c.ctt(f), 0.0f, 1e-5f) << f;
    EXPECT_NEAR(c.ctf(f), 0.0f, 1e-5f) << f;
  }
  // Retracts as the patient data's change mode does: the entry leaves, 0 (or -2.0) is queued.
  void retract(const char* code, float value = 0.0f) {
    markRemoved(c.s, c.code(code));
    c.s.evaluation.revisionMode = true;
    ASSERT_TRUE(c.queue(code, value));
    c.s.evaluation.revisionMode = false;
  }
};

TEST_F(Retraction, AQuestionAnsweredNoGivesANumericKeyItsMidpoint) {
  ASSERT_TRUE(c.no("7.2"));
  for (const char* detail : {"7.2.1", "7.2.3"}) {
    EXPECT_EQ(c.status(detail), status::determinedValue) << detail;
    EXPECT_NEAR(c.posterior(detail), 105.0f, 1e-4f) << detail << ": the midpoint, never 0";
  }
  // 105 < 60 fails: the condition's absence applies, nothing like a measured 0.
  EXPECT_LT(c.posterior("{1.1"), prior("{1.1"));
  EXPECT_GT(c.posterior("{1.1"), 0.004f);
}

TEST_F(Retraction, ARetractionLeavesNoMeasuredZero) {
  struct Case {
    const char* name;
    float queued;
  };
  // Each way of retracting a measured value, on the same case.
  for (const Case& k : {Case{"plain 0", 0.0f}, Case{"numeric retraction", codevalue::retract}}) {
    ConsultSession fresh;
    fresh.build(labKb(), kLabRelations);
    ASSERT_TRUE(fresh.value("7.4.1", 0.8f));
    ASSERT_GT(fresh.posterior("{1.2"), 0.05f);
    markRemoved(fresh.s, fresh.code("7.4.1"));
    ASSERT_TRUE(fresh.queue("7.4.1", k.queued));
    EXPECT_EQ(fresh.status("7.4.1"), status::notSet) << k.name;
    EXPECT_EQ(fresh.posterior("7.4.1"), codevalue::unknown) << k.name;
    EXPECT_NEAR(fresh.posterior("{1.2"), 0.05f, 1e-6f) << k.name;
  }
  // A measured 0 is a value all the same: potassium 0 is no retraction.
  ASSERT_TRUE(c.value("7.5.1", 0.0f));
  EXPECT_EQ(c.status("7.5.1"), status::value);
  EXPECT_EQ(c.posterior("7.5.1"), 0.0f);
  EXPECT_LT(c.posterior("{1.5"), 0.05f) << "0 > 5.0 fails: the condition's absence applies";
}

TEST_F(Retraction, ARetractedQuestionTakesItsDetailsBack) {
  // Answered no: the troponin takes its midpoint; retracted: it is open again.
  ASSERT_TRUE(c.no("7.4"));
  ASSERT_EQ(c.status("7.4.1"), status::determinedValue);
  ASSERT_LT(c.posterior("{1.2"), 0.05f);
  retract("7.4");
  EXPECT_EQ(c.status("7.4.1"), status::notSet);
  EXPECT_EQ(c.posterior("7.4.1"), codevalue::unknown);
  expectAtPrior("{1.2");

  // A measured value below a question that is retracted goes with it.
  ASSERT_TRUE(c.yes("7.4"));
  ASSERT_TRUE(c.value("7.4.1", 0.8f));
  retract("7.4");
  EXPECT_EQ(c.status("7.4.1"), status::notSet);
  expectAtPrior("{1.2");
  EXPECT_EQ(findEntry(c.s, c.code("7.4.1")) >= 0 ? c.list().classAt(findEntry(c.s, c.code("7.4.1"))) : AnswerClass::Removed,
            AnswerClass::Removed)
      << "its entry left the case with the question";
}

TEST_F(Retraction, ASexChangeRetractsAnExcludedMeasurement) {
  enterNewCaseDemographics(c.s, "Ms Test", 30, kFemale, false);
  ASSERT_TRUE(c.value("10.2.2", 2.0f));  // below 25: the condition's absence applies
  ASSERT_LT(c.posterior("{1.3"), 0.02f);
  changeDemographics(c.s, "Mr Test", 30, kMale);
  EXPECT_EQ(c.status("10.2.2"), status::notApplicable);
  EXPECT_EQ(c.posterior("10.2.2"), codevalue::unknown);
  expectAtPrior("{1.3");
}

TEST_F(Retraction, ARetractedKeyTakesBackWhatItDetermined) {
  struct Case {
    const char* name;
    float queued;
  };
  for (const Case& k : {Case{"numeric retraction", codevalue::retract}, Case{"plain 0", 0.0f},
                        Case{"unknown", codevalue::unknown}}) {
    ConsultSession fresh;
    fresh.build(labKb(), kLabRelations);
    ASSERT_TRUE(fresh.value("7.2.3", 40.0f));
    ASSERT_EQ(fresh.status("7.2.1"), status::determinedValue);
    ASSERT_GT(fresh.posterior("{1.1"), 0.05f);
    ASSERT_TRUE(fresh.queue("7.2.3", k.queued));
    EXPECT_EQ(fresh.status("7.2.1"), status::notSet) << k.name;
    EXPECT_EQ(fresh.posterior("7.2.1"), codevalue::unknown) << k.name;
    EXPECT_NEAR(fresh.posterior("{1.1"), 0.05f, 1e-6f) << k.name;
  }
  // A yes/no key changed to an answer its record does not decide on.
  ASSERT_TRUE(c.yes("1.20.2"));
  ASSERT_EQ(c.status("10.2.1"), status::determinedNo);
  ASSERT_TRUE(c.queue("1.20.2", codevalue::no));
  EXPECT_EQ(c.status("10.2.1"), status::notSet);
  expectAtPrior("{1.3");
}

TEST_F(Retraction, AReopenedCaseKeepsAQuestionAnsweredNo) {
  ASSERT_TRUE(c.no("7.4"));
  ASSERT_TRUE(c.value("7.5.1", 6.0f));
  rebuildFindingList(c.s);
  ConsultSession reopened;
  reopened.build(labKb(), kLabRelations);
  for (int i = 0; i < c.list().count; ++i) ASSERT_TRUE(reopened.list().append(c.list().at(i)));
  ASSERT_TRUE(replayFindingList(reopened.s));
  EXPECT_EQ(reopened.status("7.4"), c.status("7.4"));
  EXPECT_EQ(reopened.status("7.4.1"), status::determinedValue);
  for (const char* f : {"{1.2", "{1.5"}) {
    EXPECT_FLOAT_EQ(reopened.posterior(f), c.posterior(f)) << f;
    EXPECT_FLOAT_EQ(reopened.ctf(f), c.ctf(f)) << f;
  }
}

TEST_F(Retraction, ANestedFrameThatFallsBackLeavesNoEvidenceInItsCaller) {
  // The immobilization lifts the risk frame past 0.01; the long flight adds a little; with the
  // immobilization gone the risk frame holds 0.004, and with the flight gone nothing.
  ASSERT_TRUE(c.yes("1.20.3"));
  ASSERT_TRUE(c.yes("1.20.4"));
  ASSERT_GT(c.ctt("{2.1"), 0.01f);
  retract("1.20.3");
  ASSERT_GT(c.ctt("{2.1"), 0.0f);
  ASSERT_LE(c.ctt("{2.1"), 0.01f);
  retract("1.20.4");
  expectAtPrior("{2.1");
  expectAtPrior("{1.4");
  // The same without revision mode.
  ASSERT_TRUE(c.yes("1.20.3"));
  ASSERT_TRUE(c.yes("1.20.4"));
  ASSERT_TRUE(c.queue("1.20.3", 0.0f));
  ASSERT_TRUE(c.queue("1.20.4", 0.0f));
  expectAtPrior("{1.4");
}

TEST_F(Retraction, ARetractedFrameAnswerGivesTheFrameBackToItsItems) {
  ASSERT_TRUE(c.yes("{2.1"));
  ASSERT_GT(c.posterior("{1.4"), 0.05f);
  retract("{2.1");
  EXPECT_EQ(c.kb.frameUserSetting(c.frame("{2.1")), 0);
  expectAtPrior("{2.1");
  expectAtPrior("{1.4");
}

TEST_F(Retraction, ARetractedDetailReleasesTheParentItMarkedPresent) {
  ASSERT_TRUE(c.yes("1.30.1.1"));
  ASSERT_EQ(c.status("1.30.1"), status::yes);
  ASSERT_GT(c.posterior("{1.6"), 0.05f);
  retract("1.30.1.1");
  EXPECT_EQ(c.status("1.30.1"), status::notSet);
  expectAtPrior("{1.6");
  // The parent's own yes holds it.
  ASSERT_TRUE(c.yes("1.30.1"));
  ASSERT_TRUE(c.yes("1.30.1.1"));
  retract("1.30.1.1");
  EXPECT_EQ(c.status("1.30.1"), status::yes);
}

TEST_F(Retraction, AFindingAnsweredAgainIsRetractedAgain) {
  // The first entry stays in the list, Removed, until the next rebuild; the second is the one
  // in force and is the one to leave.
  ASSERT_TRUE(c.value("7.5.1", 6.0f));
  retract("7.5.1");
  ASSERT_TRUE(c.value("7.5.1", 6.5f));
  retract("7.5.1");
  rebuildFindingList(c.s);
  EXPECT_EQ(findEntry(c.s, c.code("7.5.1")), -1);
  EXPECT_EQ(c.status("7.5.1"), status::notSet);
  expectAtPrior("{1.5");
}

}  // namespace
}  // namespace zorad
