// Evidence counted once: a frame that scores a symptom and its details counts the symptom's
// "no" once, not again for every detail the no makes absent, whichever order the family is
// processed in; a detail answered no for itself still counts, and so does a detail whose symptom
// the frame does not score. The calculator and the what-if evaluation of best information agree.
#include <gtest/gtest.h>

#include <cmath>

#include "inference/calculator.h"
#include "inference/frame_evaluation.h"
#include "inference/tests/consult_fixture.h"

namespace zorad {
namespace {

using test::item;

constexpr float kPrior = 0.1f;

test::KbFixture onceKb() {
  test::KbFixture f;
  f.numeric("1.1.2", "age (years)").finding("1.1.8", "sex").finding("1.1.8.1", "male").finding("1.1.8.2", "female");
  f.finding("1.10.1", "chest pain").finding("1.10.1.1", "pressure-like").finding("1.10.1.2", "radiating to the arm");
  f.finding("2.1.1", "fever");
  // The infarct scores the symptom and both details; the other frame only one detail.
  f.bayes("{1.1", "infarct", kPrior,
          {item("1.10.1", 0.8f, 0.2f), item("1.10.1.1", 0.6f, 0.3f), item("1.10.1.2", 0.4f, 0.1f), item("2.1.1", 0.3f, 0.3f)});
  f.bayes("{1.2", "other", kPrior, {item("1.10.1.2", 0.4f, 0.1f)});
  return f;
}

// The posterior of the prior odds times the likelihood ratios.
float posteriorOf(std::initializer_list<double> ratios) {
  double odds = kPrior / (1.0 - kPrior);
  for (double r : ratios) odds *= r;
  return static_cast<float>(odds / (1.0 + odds));
}

const double kNoPain = 0.2 / 0.8, kPain = 0.8 / 0.2, kNoPressure = 0.4 / 0.7, kNoRadiating = 0.6 / 0.9;

struct EvidenceOnce : ::testing::Test {
  test::ConsultSession c;
  void SetUp() override { c.build(onceKb()); }
};

TEST_F(EvidenceOnce, ASymptomsNoCountsOnceInTheFrameThatScoresIt) {
  ASSERT_TRUE(c.no("1.10.1"));
  EXPECT_EQ(c.status("1.10.1.1"), status::no);
  EXPECT_NEAR(c.posterior("{1.1"), posteriorOf({kNoPain}), 1e-6f);
  // The frame that scores only the detail counts the detail's absence.
  EXPECT_NEAR(c.posterior("{1.2"), posteriorOf({kNoRadiating}), 1e-6f);
  // The factors the explanations show: the symptom's absence, and nothing for its details.
  const std::int16_t f = c.frame("{1.1");
  const std::int32_t first = c.kb.frameFirstSlot(f);
  const int n = c.kb.frameItemCount(f);
  EXPECT_NEAR(appliedLikelihoodRatio(c.kb, first, first, n), kNoPain, 1e-6);
  EXPECT_DOUBLE_EQ(appliedLikelihoodRatio(c.kb, first + 1, first, n), 1.0);
  EXPECT_DOUBLE_EQ(appliedLikelihoodRatio(c.kb, first + 2, first, n), 1.0);
  EXPECT_DOUBLE_EQ(appliedLikelihoodRatio(c.kb, first + 3, first, n), 1.0) << "fever not asked";
  const std::int16_t o = c.frame("{1.2");
  EXPECT_NEAR(appliedLikelihoodRatio(c.kb, c.kb.frameFirstSlot(o), c.kb.frameFirstSlot(o), 1), kNoRadiating, 1e-6);
}

TEST_F(EvidenceOnce, ADetailAnsweredForItselfCounts) {
  ASSERT_TRUE(c.yes("1.10.1"));
  ASSERT_TRUE(c.no("1.10.1.1"));
  EXPECT_NEAR(c.posterior("{1.1"), posteriorOf({kPain, kNoPressure}), 1e-6f);
  // Its symptom not asked: the detail's no counts all the same.
  test::ConsultSession d;
  d.build(onceKb());
  ASSERT_TRUE(d.no("1.10.1.1"));
  EXPECT_NEAR(d.posterior("{1.1"), posteriorOf({kNoPressure}), 1e-6f);
}

TEST_F(EvidenceOnce, TheOrderOfTheAnswersDoesNotMatter) {
  // The details answered no first, then the symptom: the symptom's no takes their place.
  ASSERT_TRUE(c.no("1.10.1.1"));
  ASSERT_TRUE(c.no("1.10.1.2"));
  ASSERT_TRUE(c.no("1.10.1"));
  EXPECT_NEAR(c.posterior("{1.1"), posteriorOf({kNoPain}), 1e-6f);
  // Withdrawn, the symptom leaves the frame as if nothing had been said.
  ASSERT_TRUE(c.queue("1.10.1", 0.0f));
  EXPECT_NEAR(c.posterior("{1.1"), kPrior, 1e-6f);
}

TEST_F(EvidenceOnce, TheCalculatorAndTheWhatIfAgree) {
  const std::int16_t f = c.frame("{1.1");
  std::vector<CalculatorRow> rows = calculatorRows(c.kb, f);
  ASSERT_EQ(rows.size(), 4u);
  rows[0].choice = 2;  // no chest pain
  rows[1].choice = 2;  // not pressure-like
  rows[2].choice = 2;  // not radiating
  EXPECT_NEAR(bayesResult(c.kb, kPrior, rows), posteriorOf({kNoPain}), 1e-6f);
  rows[0].choice = 0;  // the symptom left open: each detail's no counts
  EXPECT_NEAR(bayesResult(c.kb, kPrior, rows), posteriorOf({kNoPressure, 0.6 / 0.9}), 1e-6f);

  // Best information weighs asking the symptom with a detail already answered no: what the
  // what-if says the no would do is what the answer does.
  ASSERT_TRUE(c.no("1.10.1.1"));
  auto ref = test::itemRef("{1.1", 1);
  const float before = c.posterior("{1.1");
  const float fa = whatIfFrameForItem(c.s, ref.data(), Closeness::no()).closeness.toFalse;
  EXPECT_EQ(c.posterior("{1.1"), before) << "the what-if leaves the frame as it was";
  ASSERT_TRUE(c.no("1.10.1"));
  EXPECT_NEAR(c.posterior("{1.1"), posteriorOf({kNoPain}), 1e-6f);
  EXPECT_NEAR(fa, c.ctf("{1.1"), 1e-5f);
}

}  // namespace
}  // namespace zorad
