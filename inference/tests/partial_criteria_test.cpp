// Partial criteria: a disease that scores a logic frame of criteria (all three of a high glucose,
// an acidosis and ketones) takes no evidence from it while only one criterion is known, some
// once most of the criteria's weight is met, and all of it when the criteria are decided. What is
// in force depends only on the answers standing, whatever their order and retractions.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "inference/frame_evaluation.h"
#include "kb/case_state.h"
#include "inference/tests/consult_fixture.h"

namespace zorad {
namespace {

using test::item;
using test::Pcode;

constexpr float kPrior = 0.01f, kTpr = 0.9f, kFpr = 0.02f;
const std::vector<std::string> kCriteria = {"7.1.1", "7.2.1", "7.3.1"};

test::KbFixture criteriaKb() {
  test::KbFixture f;
  f.numeric("1.1.2", "age (years)").finding("1.1.8", "sex").finding("1.1.8.1", "male").finding("1.1.8.2", "female");
  f.finding("7.1", "glucose").finding("7.1.1", "above 250").finding("7.2", "acid-base").finding("7.2.1", "acidosis");
  f.finding("7.3", "urine").finding("7.3.1", "ketones");
  f.boolean("{2.1", "criteria met", Pcode().isYes(1).isYes(2).andOp().isYes(3).andOp().end(),
            {item("7.1.1", 0.95f), item("7.2.1", 0.9f), item("7.3.1", 0.9f)});
  f.bayes("{1.1", "ketoacidosis", kPrior, {item("{2.1", kTpr, kFpr)});
  return f;
}

// The posterior the criteria's closeness c (to true) or d (to false) gives.
float expected(float c, float d) {
  auto x = [](double v) { return v >= 0.9999 ? 1.0 : v <= 0.5 ? 0.0 : std::sqrt((v - 0.5) / 0.5); };
  const double e = x(c), g = x(d);
  const double num = kPrior * std::pow(kTpr, e) * std::pow(1.0 - kTpr, g);
  return static_cast<float>(num / (num + (1.0 - kPrior) * std::pow(kFpr, e) * std::pow(1.0 - kFpr, g)));
}

struct PartialCriteria : ::testing::Test {
  test::ConsultSession c;
  void SetUp() override { c.build(criteriaKb()); }
};

TEST_F(PartialCriteria, OneCriterionKnownLiftsNothing) {
  ASSERT_TRUE(c.yes("7.1.1"));
  const float t = c.ctt("{2.1");
  EXPECT_GT(t, 0.0f) << "the logic still shows how near the criteria are";
  EXPECT_LT(t, 0.5f);
  EXPECT_FLOAT_EQ(c.posterior("{1.1"), kPrior);
  const std::int16_t f = c.frame("{1.1");
  EXPECT_DOUBLE_EQ(appliedLikelihoodRatio(c.kb, c.kb.frameFirstSlot(f), c.kb.frameFirstSlot(f), 1), 1.0);
}

TEST_F(PartialCriteria, MoreCriteriaMetWeighMoreAndDecidedCriteriaCountFully) {
  ASSERT_TRUE(c.yes("7.1.1"));
  ASSERT_TRUE(c.yes("7.2.1"));
  const float t = c.ctt("{2.1");
  ASSERT_GT(t, 0.5f);
  ASSERT_LT(t, 0.99f);
  const float two = c.posterior("{1.1");
  EXPECT_NEAR(two, expected(t, c.ctf("{2.1")), 1e-6f);
  EXPECT_GT(two, kPrior);
  ASSERT_TRUE(c.yes("7.3.1"));
  EXPECT_NEAR(c.posterior("{1.1"), expected(1.0f, 0.0f), 1e-6f);
  EXPECT_GT(c.posterior("{1.1"), two);
  // One criterion absent decides the criteria false: their whole absence counts.
  test::ConsultSession d;
  d.build(criteriaKb());
  ASSERT_TRUE(d.yes("7.1.1"));
  ASSERT_TRUE(d.no("7.2.1"));
  EXPECT_NEAR(d.posterior("{1.1"), expected(0.0f, 1.0f), 1e-6f);
}

// Every state reached by answering and retracting, in several orders, holds the posterior a
// fresh consultation with the same answers standing holds.
TEST_F(PartialCriteria, TheEvidenceInForceDependsOnTheAnswersStandingOnly) {
  struct Step {
    std::string code;
    bool retract;
  };
  const std::vector<std::vector<Step>> orders = {
      {{"7.1.1", false}, {"7.2.1", false}, {"7.3.1", false}, {"7.2.1", true}, {"7.1.1", true}},
      {{"7.3.1", false}, {"7.1.1", false}, {"7.1.1", true}, {"7.2.1", false}, {"7.1.1", false}},
      {{"7.2.1", false}, {"7.3.1", false}, {"7.1.1", false}, {"7.3.1", true}, {"7.2.1", true}, {"7.3.1", false}},
  };
  for (const auto& order : orders) {
    test::ConsultSession s;
    s.build(criteriaKb());
    std::set<std::string> standing;
    for (const Step& step : order) {
      if (step.retract) {
        // as the patient data's change mode retracts: the entry leaves, 0 is queued
        markRemoved(s.s, s.code(step.code));
        s.s.evaluation.revisionMode = true;
        ASSERT_TRUE(s.queue(step.code, 0.0f));
        s.s.evaluation.revisionMode = false;
        standing.erase(step.code);
      } else {
        ASSERT_TRUE(s.yes(step.code));
        standing.insert(step.code);
      }
      test::ConsultSession fresh;
      fresh.build(criteriaKb());
      for (const std::string& code : kCriteria)
        if (standing.count(code)) {
          ASSERT_TRUE(fresh.yes(code));
        }
      const float expectedPosterior = standing.empty() ? kPrior : fresh.posterior("{1.1");
      EXPECT_NEAR(s.posterior("{1.1"), expectedPosterior, 1e-6f) << step.code << (step.retract ? " retracted" : "");
      EXPECT_NEAR(s.ctt("{2.1"), fresh.ctt("{2.1"), 1e-6f) << step.code;
    }
  }
}

}  // namespace
}  // namespace zorad
