// Findings outside the simulated disease's frames: their base rates, their draw (one member per
// group of alternatives, a detail only below its parent, the disease's own findings untouched,
// the same patient for the same seed), and the self-test they make honest: a frame that ignores a
// rival's definitive finding falls once patients carry that finding at its clinic rate.
#include "sim/outside_findings.h"

#include <gtest/gtest.h>

#include <memory>

#include "sim/case_generation.h"
#include "sim/self_test.h"
#include "sim/tests/sim_test_support.h"

namespace zorad::test {
namespace {

// alpha scores cough, fever and its own test; beta, its likelier rival, scores cough and fever
// too and has a definitive antigen that alpha ignores. The work-up of an alpha patient asks for
// beta's findings first: an absent antigen rules beta out, a present one settles it. gamma and
// delta score a group of alternatives, a finding with a detail below it, and the antigen again
// (its median rate 0.3).
KbFixture rivalsKb() {
  KbFixture f;
  demographics(f);
  f.finding("1.10").finding("1.10.1", "cough").finding("1.10.2", "fever");
  f.finding("1.11").finding("1.11.1", "rash").finding("1.11.1.1", "itching rash");
  f.finding("5.1").finding("5.1.1", "beta antigen").finding("5.1.2", "alpha test");
  f.finding("5.2").finding("5.2.1", "film normal").finding("5.2.2", "film patchy").finding("5.2.3", "film dense");
  f.bayes("{1.1", "alpha", 0.1f, {item("1.10.1", 0.9f, 0.3f), item("1.10.2", 0.8f, 0.2f), item("5.1.2", 0.95f, 0.02f)},
          0.97f);
  f.bayes("{1.2", "beta", 0.3f,
          {item("1.10.1", 0.95f, 0.1f), item("1.10.2", 0.95f, 0.1f), item("5.1.1", 0.99f, 0.4f)}, 0.98f);
  f.bayes("{1.3", "gamma", 0.02f,
          {item("5.2.1", 0.2f, 0.2f).inGroup(1), item("5.2.2", 0.3f, 0.3f).inGroup(1),
           item("5.2.3", 0.5f, 0.4f).inGroup(1), item("1.11.1", 0.6f, 0.2f), item("1.11.1.1", 0.6f, 0.5f),
           item("5.1.1", 0.5f, 0.3f)});
  f.bayes("{1.4", "delta", 0.02f, {item("5.1.1", 0.5f, 0.2f), item("1.10.1", 0.9f, 0.3f)});
  return f;
}

TEST(OutsideFindings, BaseRatesAreTheMedianFalsePositiveRatioOfTheFramesScoringThem) {
  SimSession ss;
  ss.build(rivalsKb());
  const std::vector<float> rates = outsideBaseRates(ss.s);
  auto rate = [&](const char* c) { return rates[static_cast<std::size_t>(ss.code(c))]; };
  EXPECT_FLOAT_EQ(rate("5.1.1"), 0.3f);  // 0.4, 0.3 and 0.2
  EXPECT_FLOAT_EQ(rate("1.10.1"), 0.3f);
  EXPECT_FLOAT_EQ(rate("1.11.1.1"), 0.5f);
  EXPECT_LT(rate("5.1"), 0.0f);  // a heading no frame scores
  EXPECT_LT(rate("{1.1"), 0.0f);
}

TEST(OutsideFindings, PatientsCarryThemAtTheirRatesByGroupAndParentAndTheSameSeedGivesTheSamePatient) {
  SimSession ss;
  ss.build(rivalsKb());
  SimContext& s = ss.s;
  const std::int16_t alpha = ss.frame("{1.1");
  auto yes = [&](const char* c) { return ss.status(c) == status::hiddenYes; };
  const int n = 400;
  int test = 0, rash = 0, itching = 0, dense = 0, films = 0;
  s.simulation.outsideAtBaseRate = true;
  for (std::uint32_t seed = 1; seed <= n; ++seed) {
    s.random.reseed(seed);
    ASSERT_TRUE(generateCase(s, 0.9f, generationmode::chosen, alpha));
    // alpha's own findings are its generation's: the patient has alpha's cough and fever.
    EXPECT_TRUE(yes("1.10.1") || yes("1.10.2")) << seed;
    const int present = yes("5.2.1") + yes("5.2.2") + yes("5.2.3");
    EXPECT_LE(present, 1) << "one film result per patient, seed " << seed;
    if (yes("1.11.1.1")) EXPECT_TRUE(yes("1.11.1")) << "a detail below an absent parent, seed " << seed;
    test += yes("5.1.1");
    rash += yes("1.11.1");
    itching += yes("1.11.1.1");
    dense += yes("5.2.3");
    films += present;
  }
  EXPECT_NEAR(test / double(n), 0.3, 0.06);
  EXPECT_NEAR(rash / double(n), 0.2, 0.06);
  EXPECT_NEAR(itching / double(rash), 0.5, 0.15);  // conditional on the rash
  EXPECT_NEAR(dense / double(n), 0.4, 0.07);
  EXPECT_NEAR(films / double(n), 0.9, 0.05);

  auto patient = [&](std::uint32_t seed) {
    s.random.reseed(seed);
    EXPECT_TRUE(generateCase(s, 0.9f, generationmode::chosen, alpha));
    std::vector<std::uint8_t> st;
    for (std::int16_t c = 0; c < s.kb.codeCount; ++c) st.push_back(s.kb.codeStatus(c));
    return st;
  };
  EXPECT_EQ(patient(7), patient(7));

  // The student's patient keeps the default: nothing outside alpha's frame is present.
  s.simulation.outsideAtBaseRate = false;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    s.random.reseed(seed);
    ASSERT_TRUE(generateCase(s, 0.9f, generationmode::chosen, alpha));
    for (const char* c : {"5.1.1", "1.11.1", "5.2.1", "5.2.2", "5.2.3"}) EXPECT_FALSE(yes(c)) << c << " seed " << seed;
  }
}

TEST(OutsideFindings, AFrameIgnoringARivalsDefinitiveTestFallsInTheSelfTest) {
  KbFixture f = rivalsKb();
  auto make = [&]() -> std::shared_ptr<SimContext> {
    auto ss = std::make_shared<SimSession>();
    ss->build(f);
    return std::shared_ptr<SimContext>(ss, &ss->s);
  };
  SelfTestOptions o;
  o.perDisease = 100;
  o.jobs = 2;
  o.outside = OutsideFindings::unknown;
  const SelfTestResult unknown = runSelfTest(make, o);
  o.outside = OutsideFindings::baseRate;
  const SelfTestResult baseRate = runSelfTest(make, o);
  ASSERT_EQ(unknown.rows.size(), 4u);
  ASSERT_EQ(baseRate.rows.size(), 4u);
  const SelfTestRow& before = unknown.rows[0];
  const SelfTestRow& after = baseRate.rows[0];
  ASSERT_EQ(after.name, "alpha");
  ASSERT_GT(after.patients, 80);
  // Without outside findings the rival's test is always absent and alpha always wins.
  EXPECT_GE(before.first * 10, before.patients * 9) << before.first << " of " << before.patients;
  // With them about three in ten of alpha's patients show beta's antigen, which alpha cannot weigh.
  EXPECT_LE(after.first * 100, before.first * 90) << after.first << " of " << after.patients;
  // beta scores everything its patients carry and does not fall.
  EXPECT_GE(baseRate.rows[1].first * 10, baseRate.rows[1].patients * 9);
  o.jobs = 1;
  EXPECT_EQ(formatSelfTest(runSelfTest(make, o)), formatSelfTest(baseRate));
}

}  // namespace
}  // namespace zorad::test
