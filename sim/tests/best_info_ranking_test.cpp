// Best-information ranking on small knowledge bases whose answer is worked out by hand: the
// likelihood ranking of a bayesian hypothesis with its nearly-as-useful findings, the descent
// into a nested frame, costs from dollar charges, the categories and the decided threshold.
#include "sim/best_info_ranking.h"

#include <gtest/gtest.h>

#include <cmath>

#include "inference/tests/consult_fixture.h"
#include "app/session.h"

namespace zorad {
namespace {

using test::ConsultSession;
using test::item;
using test::KbFixture;

std::int16_t findingOf(const Session& s, const ItemCandidate& c) { return s.kb.itemCodeIndex(c.slot); }

RankResult rank(ConsultSession& c, const char* hypothesis, InfoCategory category = InfoCategory::any,
                SearchGoal goal = SearchGoal::either, FramePath* pathOut = nullptr) {
  RankResult r;
  FramePath path;
  rankHypothesis(c.s, c.frame(hypothesis), category, goal, r, path);
  if (pathOut) *pathOut = path;
  return r;
}

// Scores chosen to be exact in binary: A 4 (cost 1), B 2 at cost 2, C 2 at cost 3, D 2 at cost 1,
// E 1.5 at cost 1.
KbFixture nearEqualKb() {
  KbFixture f;
  f.finding("1.10.1", "A").finding("7.1", "B").finding("7.2", "C").finding("6.1.1", "D").finding("1.10.2", "E");
  f.bayes("{1.1", "hypothesis", 0.1f,
          {item("1.10.1", 0.5f, 0.125f), item("7.1", 0.25f, 0.0625f), item("7.2", 0.75f, 0.125f),
           item("6.1.1", 0.5f, 0.25f), item("1.10.2", 0.375f, 0.25f)});
  return f;
}

TEST(BestInfoRanking, BayesianWinnerAndTheNearlyAsUsefulFindings) {
  ConsultSession c;
  c.build(nearEqualKb());
  c.kb.setTestCost(c.code("7.1"), 4);
  c.kb.setTestCost(c.code("7.2"), 9);
  const test::TableImage before = test::imageOf(c.kb);
  const RankResult r = rank(c, "{1.1");
  ASSERT_EQ(r.count, 3);
  // B has exactly half the winner's score at exactly twice its cost, and is still offered; C is
  // as useful as B but costs more than twice as much; E is below half.
  EXPECT_EQ(findingOf(c.s, r.items[0]), c.code("1.10.1"));
  EXPECT_EQ(findingOf(c.s, r.items[1]), c.code("7.1"));
  EXPECT_EQ(findingOf(c.s, r.items[2]), c.code("6.1.1"));
  EXPECT_FLOAT_EQ(r.items[0].gainScore, 4.0f);
  EXPECT_FLOAT_EQ(r.items[1].gainScore, 2.0f);
  EXPECT_FLOAT_EQ(r.items[1].cost, 2.0f);
  EXPECT_EQ(r.items[0].answer, trialanswer::yes);
  // The trial gain of A yes: p' = 4 * 0.1 / (4 * 0.1 + 0.9), gain (p' - p) / (1 - p).
  const double p1 = 0.4 / 1.3;
  EXPECT_NEAR(r.items[0].itemScore, (p1 - 0.1) / 0.9, 1e-6);
  EXPECT_NEAR(r.items[0].trialTrue, (p1 - 0.1) / 0.9, 1e-6);
  EXPECT_EQ(r.items[0].trialFalse, 0.0f);
  EXPECT_TRUE(before == test::imageOf(c.kb)) << "the search changed the tables";
}

TEST(BestInfoRanking, GoalsChooseTheAnswerThatMovesTheHypothesisTheWayAsked) {
  ConsultSession c;
  KbFixture f;
  // Yes multiplies the odds by 2, no divides them by 1.5 (ratio2 = 0.75 / 0.5).
  f.bayes("{1.1", "hypothesis", 0.1f, {item("1.10.1", 0.5f, 0.25f)});
  f.bayes("{1.2", "strong absence", 0.1f, {item("1.10.1", 0.0625f, 0.75f)});
  c.build(f);
  struct Case {
    const char* frame;
    SearchGoal goal;
    std::int16_t answer;
    float score;
  } cases[] = {
      {"{1.1", SearchGoal::either, trialanswer::yes, 2.0f},
      {"{1.1", SearchGoal::confirm, trialanswer::yes, 2.0f},
      {"{1.1", SearchGoal::ruleOut, trialanswer::no, 1.5f},
      // A finding against the frame: ratio1 = 12 (its presence lowers), ratio2 = 0.9375 / 0.25.
      {"{1.2", SearchGoal::either, trialanswer::yes, 12.0f},
      {"{1.2", SearchGoal::confirm, trialanswer::no, 3.75f},
      {"{1.2", SearchGoal::ruleOut, trialanswer::yes, 12.0f},
  };
  for (const Case& k : cases) {
    const RankResult r = rank(c, k.frame, InfoCategory::any, k.goal);
    ASSERT_EQ(r.count, 1) << k.frame << " goal " << int(k.goal);
    EXPECT_EQ(r.first().answer, k.answer) << k.frame << " goal " << int(k.goal);
    EXPECT_FLOAT_EQ(r.first().gainScore, k.score) << k.frame << " goal " << int(k.goal);
  }
}

// H (bayesian, prior 0.1) holds the nested bayesian frame N (prior 0.2) and the finding X; N
// holds Y. The first pass rates N at 6 and X at 2, so N is searched: Y yes moves N to closeness
// 7/12, which rates N's slot in H at 6 * 7/12 = 3.5 > 2; Y no rates it at 3.5 * 0.41 only.
KbFixture nestedKb() {
  KbFixture f;
  f.finding("1.10.1", "X").finding("1.10.2", "Y");
  f.bayes("{1.1", "H", 0.1f, {item("{1.2", 0.75f, 0.125f), item("1.10.1", 0.5f, 0.25f)});
  f.bayes("{1.2", "N", 0.2f, {item("1.10.2", 0.5f, 0.0625f)});
  return f;
}

TEST(BestInfoRanking, DescendsIntoANestedFrameAndRatesItsWinnerAtTheTop) {
  ConsultSession c;
  c.build(nestedKb());
  FramePath path;
  const RankResult r = rank(c, "{1.1", InfoCategory::any, SearchGoal::either, &path);
  ASSERT_EQ(r.count, 1);
  const ItemCandidate& y = r.first();
  EXPECT_EQ(findingOf(c.s, y), c.code("1.10.2"));
  EXPECT_EQ(y.frame, c.frame("{1.2"));
  EXPECT_EQ(y.answer, trialanswer::yes);
  EXPECT_EQ(y.cost, 1.0f);
  const double nestedTrue = (1.6 / 2.4 - 0.2) / 0.8;  // N after Y yes
  EXPECT_NEAR(y.gainScore, 6.0 * nestedTrue, 1e-5);
  // H after N assumed at (7/12, 0): partial evidence with exponent sqrt(7/12).
  const double e = std::sqrt(nestedTrue);
  const double p = 0.1 * std::pow(0.75, e) / (0.1 * std::pow(0.75, e) + 0.9 * std::pow(0.125, e));
  EXPECT_NEAR(y.itemScore, (p - 0.1) / 0.9, 1e-5);
  EXPECT_NEAR(y.trialTrue, (p - 0.1) / 0.9, 1e-5);
  EXPECT_EQ(path.frames[0], c.frame("{1.1"));
  EXPECT_EQ(path.frames[1], c.frame("{1.2"));
  EXPECT_EQ(path.frames[2], -1);

  // When X beats the nested frame's first-pass rating it wins at once.
  c.kb.setItemTPR(test::slotOf(c.kb, "{1.1", 2), 0.875f);
  c.kb.setItemFPR(test::slotOf(c.kb, "{1.1", 2), 0.125f);
  const RankResult direct = rank(c, "{1.1", InfoCategory::any, SearchGoal::either, &path);
  ASSERT_EQ(direct.count, 1);
  EXPECT_EQ(findingOf(c.s, direct.first()), c.code("1.10.1"));
  EXPECT_EQ(path.frames[1], -1);
}

TEST(BestInfoRanking, ANestedFrameIsSearchedUpToClosenessPointNineNine) {
  ConsultSession c;
  c.build(nestedKb());
  const std::int16_t n = c.frame("{1.2");
  for (float closeness : {0.99f, 0.995f}) {
    c.kb.setClosenessToFalse(n, closeness);
    const RankResult r = rank(c, "{1.1");
    ASSERT_EQ(r.count, 1);
    // At 0.99 the frame is open; its no side cannot move it further (b = 0 < f), its yes side
    // raises the rating to 3.5 as before. Above 0.99 it is decided and X is all there is.
    const char* expected = closeness == 0.99f ? "1.10.2" : "1.10.1";
    EXPECT_EQ(findingOf(c.s, r.first()), c.code(expected)) << closeness;
  }
}

TEST(BestInfoRanking, CategoriesAdmitTheirClassesOnly) {
  ConsultSession c;
  KbFixture f;
  f.finding("1.10.1", "history").finding("6.1.1", "exam").finding("7.1", "test");
  // The test is the strongest, then the exam, then the history.
  f.bayes("{1.1", "hypothesis", 0.1f,
          {item("1.10.1", 0.5f, 0.25f), item("6.1.1", 0.75f, 0.25f), item("7.1", 0.5f, 0.0625f)});
  c.build(f);
  struct Case {
    InfoCategory category;
    const char* winner;
  } cases[] = {{InfoCategory::any, "7.1"},
               {InfoCategory::history, "1.10.1"},
               {InfoCategory::physicalExam, "6.1.1"},
               {InfoCategory::test, "7.1"},
               {InfoCategory::historyOrExam, "6.1.1"}};
  for (const Case& k : cases) {
    const RankResult r = rank(c, "{1.1", k.category);
    ASSERT_GE(r.count, 1);
    EXPECT_EQ(findingOf(c.s, r.first()), c.code(k.winner)) << int(k.category);
  }
  // With the test answered, the test category has nothing; the others skip the answered test.
  c.kb.setCodeStatus(c.code("7.1"), status::no);
  EXPECT_EQ(rank(c, "{1.1", InfoCategory::test).count, 0);
  EXPECT_EQ(findingOf(c.s, rank(c, "{1.1").first()), c.code("6.1.1"));
  // Hidden simulated answers still count as open, determined ones as answered.
  c.kb.setCodeStatus(c.code("7.1"), status::hiddenNo);
  EXPECT_EQ(findingOf(c.s, rank(c, "{1.1").first()), c.code("7.1"));
  c.kb.setCodeStatus(c.code("7.1"), status::determinedNo);
  EXPECT_EQ(rank(c, "{1.1", InfoCategory::test).count, 0);
}

TEST(BestInfoRanking, ARatioWithoutTrialGainStillRanks) {
  ConsultSession c;
  KbFixture f;
  f.bayes("{1.1", "hypothesis", 0.1f, {item("1.10.1", 0.5f, 0.5f)});
  c.build(f);
  const RankResult r = rank(c, "{1.1");
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.first().gainScore, 1.0f);
  EXPECT_EQ(r.first().itemScore, 0.0f);
}

TEST(BestInfoRanking, ItemCostIsTheSquareRootOfTheChargeWithTheOrdersNotYetObtained) {
  ConsultSession c;
  KbFixture f;
  f.finding("1.10.1").finding("1.61").finding("1.61.1").finding("6.1").finding("6.1.1");
  f.finding("7.1").finding("7.1.2").finding("7.1.2.3").finding("7.1.4");
  f.bayes("{1.1", "frame", 0.1f, {item("7.1.2.3")});
  c.build(f);
  auto cost = [&](const char* code, int charge) { c.kb.setTestCost(c.code(code), static_cast<std::int16_t>(charge)); };
  cost("1.10.1", 0);
  cost("6.1", 50);
  cost("6.1.1", 100);
  cost("1.61", 3);
  cost("1.61.1", 1);
  cost("7.1", 4);
  cost("7.1.2", 5);
  cost("7.1.2.3", 7);
  cost("7.1.4", 1);
  struct Case {
    const char* code;
    float charge;
  } cases[] = {
      {"1.10.1", 0.0f},    // history: its own charge (none: cost 1)
      {"6.1.1", 100.0f},   // examination: its own charge only
      {"1.61.1", 4.0f},    // a history code under "=" is charged like a test
      {"7.1.4", 5.0f},     // 1 + the order 7.1
      {"7.1.2.3", 16.0f},  // 7 + 5 + 4
  };
  for (const Case& k : cases) EXPECT_EQ(dollarCharge(c.s, c.code(k.code)), k.charge) << k.code;
  EXPECT_EQ(itemCost(c.s, c.code("1.10.1")), 1.0f);
  EXPECT_EQ(itemCost(c.s, c.code("6.1.1")), 10.0f);
  EXPECT_EQ(itemCost(c.s, c.code("7.1.2.3")), 4.0f);
  EXPECT_EQ(itemCost(c.s, c.code("{1.1")), 1.0f);
  EXPECT_EQ(itemCost(c.s, c.code("1.61.1")), 2.0f);

  // An answered intermediate order stops the walk (unknown does not); a test of the same order
  // in the case's list, answered other than unknown, stops it at the top.
  c.kb.setCodeStatus(c.code("7.1.2"), status::unknown);
  EXPECT_EQ(dollarCharge(c.s, c.code("7.1.2.3")), 16.0f);
  c.kb.setCodeStatus(c.code("7.1.2"), status::yes);
  EXPECT_EQ(dollarCharge(c.s, c.code("7.1.2.3")), 7.0f);
  c.kb.setCodeStatus(c.code("7.1.2"), status::notSet);
  ASSERT_TRUE(recordFinding(c.s, c.code("7.1.4"), codevalue::unknown, AnswerClass::Unknown));
  EXPECT_EQ(dollarCharge(c.s, c.code("7.1.2.3")), 16.0f);
  ASSERT_TRUE(recordFinding(c.s, c.code("7.1.4"), codevalue::no, AnswerClass::No));
  EXPECT_EQ(dollarCharge(c.s, c.code("7.1.2.3")), 12.0f);
}

TEST(BestInfoRanking, UnknownHypothesisAndNothingOpenGiveNoResults) {
  ConsultSession c;
  c.build(nearEqualKb());
  RankResult r;
  FramePath path;
  ReferenceStack refs;
  refs.levels[0] = {kFrameCodeByte, 9, 9, kNoItemNumber};
  int depth = 0;
  rankFrameItems(c.s, refs, InfoCategory::any, SearchGoal::either, depth, r, path);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(depth, 0);
  for (const char* code : {"1.10.1", "7.1", "7.2", "6.1.1", "1.10.2"}) c.kb.setCodeStatus(c.code(code), status::no);
  EXPECT_EQ(rank(c, "{1.1").count, 0);
}

}  // namespace
}  // namespace zorad
