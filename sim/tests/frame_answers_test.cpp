// Frame answer generation on small knowledge bases: the bayesian draws with their groups and
// passes, the assignments that make boolean logic true or false, numeric values against their
// bins and conditions, and the answers each answer implies.
#include "sim/frame_answers.h"

#include <gtest/gtest.h>

#include <map>

#include "inference/frame_logic.h"
#include "sim/tests/sim_test_support.h"

namespace zorad::test {
namespace {

struct Gen {
  SimSession ss;
  std::unique_ptr<FrameGeneration> g;
  void build(KbFixture& f, const std::vector<Relation>& r = {}) {
    ss.build(demographics(f), r);
    g = std::make_unique<FrameGeneration>(ss.s);
  }
  // The value generated for a code, or 0 when it has none.
  float value(const std::string& c) const {
    const int i = g->lists.generatedAnswers.find(ss.code(c));
    return i >= 0 ? g->lists.generatedAnswers[i].value : 0.0f;
  }
  bool answered(const std::string& c) const { return g->lists.generatedAnswers.contains(ss.code(c)); }
  int frame(const std::string& c) const { return ss.code(c); }
  void reset(std::uint32_t seed) {
    g->lists.clear();
    ss.s.random.reseed(seed);
  }
};

TEST(BayesianFrameAnswers, AGroupOfAlternativesGetsExactlyOneYesWhenPresentAndNoneWhenAbsent) {
  KbFixture f;
  f.finding("2.1").finding("2.2").finding("2.3").finding("2.4");
  f.bayes("{1.1", "disease", 0.5f,
          {item("2.1", 0.3f, 0.1f).inGroup(1), item("2.2", 0.3f, 0.1f).inGroup(1), item("2.3", 0.3f, 0.1f).inGroup(1),
           item("2.4", 0.9f, 0.1f)});
  Gen t;
  t.build(f);
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    for (float target : {5.0f, 1.0f}) {
      t.reset(seed);
      // Nested: one pass, so the group is drawn exactly once.
      ASSERT_TRUE(generateBayesianFrame(*t.g, t.ss.frame("{1.1"), target, 1.0f, true));
      int yes = 0;
      for (const char* c : {"2.1", "2.2", "2.3"}) {
        ASSERT_TRUE(t.answered(c) || t.g->lists.pendingAnswers.contains(t.ss.code(c))) << c;
        yes += t.value(c) == 5.0f;
      }
      EXPECT_EQ(yes, target == 5.0f ? 1 : 0) << "seed " << seed;
    }
  }
}

TEST(BayesianFrameAnswers, ADiseaseThatCannotReachItsTargetFailsAfterTenPasses) {
  KbFixture f;
  f.finding("2.1").finding("2.2");
  // Even both findings yes leave the posterior far below 0.9.
  f.bayes("{1.1", "rare", 0.0001f, {item("2.1", 0.5f, 0.4f), item("2.2", 0.5f, 0.4f)});
  Gen t;
  t.build(f);
  t.reset(7);
  const long before = t.ss.s.random.drawCount();
  EXPECT_FALSE(generateBayesianFrame(*t.g, t.ss.frame("{1.1"), 0.9f, 0.0f, false));
  EXPECT_EQ(t.ss.s.random.drawCount() - before, 10 * 2);  // one draw per slot per pass
  EXPECT_LE(t.g->lists.generatedAnswers.size(), 2);     // every pass starts from the frame's start
}

TEST(BayesianFrameAnswers, BoostRaisesTheYesRateOfLaterPasses) {
  // A slot with TPR 0.5 is yes on a draw <= 500; boosted it is yes more often. With a disease
  // that needs several passes the share of yes answers over all passes exceeds one half.
  KbFixture f;
  f.finding("2.1");
  f.bayes("{1.1", "d", 0.3f, {item("2.1", 0.5f, 0.05f)});
  Gen t;
  t.build(f);
  int success = 0;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    t.reset(seed);
    if (generateBayesianFrame(*t.g, t.ss.frame("{1.1"), 0.8f, 0.0f, false)) {
      ++success;
      EXPECT_EQ(t.value("2.1"), 5.0f);  // only a yes lifts 0.3 to 0.8
    }
  }
  // Without the boost half the passes fail; with ten passes nearly every seed succeeds.
  EXPECT_GT(success, 195);
}

TEST(BayesianFrameAnswers, BinnedValuesFallInTheirBinAndNestedFramesDrawAbsentFindingsWithTheirFalseRatio) {
  KbFixture f;
  f.numeric("7.1.2", "troponin");
  f.finding("2.1");
  f.bayes("{1.1", "d", 0.5f,
          {item("7.1.2").binned({{0.0f, 0.05f, 0.9f}, {1.0f, 0.25f, 0.05f}, {10.0f, 0.7f, 0.05f}}),
           item("2.1", 0.999f, 0.001f)});
  Gen t;
  t.build(f);
  std::map<int, int> absentBins;
  for (std::uint32_t seed = 1; seed <= 150; ++seed) {
    for (float target : {5.0f, 1.0f}) {
      t.reset(seed);
      ASSERT_TRUE(generateBayesianFrame(*t.g, t.ss.frame("{1.1"), target, 1.0f, true));
      const float v = t.value("7.1.2");
      EXPECT_GE(v, 0.0f);
      EXPECT_LT(v, 12.0f);  // the last bin runs to 1.2 times its bound
      if (target == 1.0f) {
        ++absentBins[v < 1.0f ? 0 : v < 10.0f ? 1 : 2];
        // Absent: the finding with FPR 0.001 is yes only on a draw of 0.
        EXPECT_TRUE(t.g->lists.pendingAnswers.contains(t.ss.code("2.1")) || t.value("2.1") == 5.0f);
      }
    }
  }
  EXPECT_GT(absentBins[0], absentBins[1] + absentBins[2]);  // absent draws follow the FPRs
}

TEST(BayesianFrameAnswers, BinnedValuesStayWithinWhatAPatientShows) {
  // The first bin's bound of 0 and the last bin's fifth above its bound are cut to the usual
  // range (sodium) or the possible one (a scale that ends at 15).
  KbFixture f;
  f.numeric("7.1.1", "sodium === (135-145)").numeric("6.1.1", "coma scale === (15-15)");
  f.bayes("{1.1", "d", 0.5f,
          {item("7.1.1").binned({{0.0f, 0.5f, 0.1f}, {125.0f, 0.0f, 0.8f}, {150.0f, 0.5f, 0.1f}}),
           item("6.1.1").binned({{0.0f, 0.5f, 0.5f}, {15.0f, 0.5f, 0.5f}})});
  // Missing "< 13" by a tenth to a fifth above it would pass 15.
  f.numeric("6.1.2", "coma scale again === (15-15)");
  f.bayes("{1.2", "e", 0.5f, {item("6.1.2", 0.01f, 0.01f).threshold(12, 13.0f)});
  Gen t;
  t.build(f);
  ValueLimits sodium;
  sodium.possibleLow = 70, sodium.possibleHigh = 230, sodium.usualLow = 105, sodium.usualHigh = 175;
  ValueLimits scale;
  scale.possibleLow = 3, scale.possibleHigh = 15;
  t.ss.s.valueLimits.byCode[t.ss.code("7.1.1")] = sodium;
  t.ss.s.valueLimits.byCode[t.ss.code("6.1.1")] = scale;
  t.ss.s.valueLimits.byCode[t.ss.code("6.1.2")] = scale;
  std::map<int, int> seen;
  for (std::uint32_t seed = 1; seed <= 100; ++seed) {
    t.reset(seed);
    ASSERT_TRUE(generateBayesianFrame(*t.g, t.ss.frame("{1.1"), 5.0f, 1.0f, true));
    const float na = t.value("7.1.1"), gcs = t.value("6.1.1");
    EXPECT_TRUE((na >= 105.0f && na < 125.0f) || (na >= 150.0f && na <= 175.0f)) << na;
    EXPECT_TRUE((gcs >= 3.0f && gcs < 15.0f) || gcs == 15.0f) << gcs;
    ++seen[na < 125.0f];
    t.reset(seed);
    ASSERT_TRUE(generateBayesianFrame(*t.g, t.ss.frame("{1.2"), 5.0f, 1.0f, true));
    const AnswerList& pending = t.g->lists.pendingAnswers;  // a nested frame's noes wait there
    const int at = pending.find(t.ss.code("6.1.2"));
    const float missed = at >= 0 ? pending[at].value : t.value("6.1.2");
    if (missed >= 13.0f) ++seen[2];
    EXPECT_LE(missed, 15.0f);
  }
  EXPECT_GT(seen[2], 80);  // the condition mostly fails, and still within the scale
  EXPECT_GT(seen[0], 20);  // both bins are drawn
  EXPECT_GT(seen[1], 20);
}

TEST(ValueFrameAnswers, AComputedValueDrawnForItsCallerIsBorneOutByTheItemsItIsComputedFrom) {
  KbFixture f;
  f.numeric("7.1.1", "sodium === (135-145)").numeric("7.1.3", "chloride === (98-106)");
  f.numeric("7.1.4", "bicarbonate === (22-28)");
  // gap = sodium - chloride - bicarbonate, once all three are known.
  const Pcode gap = Pcode()
                        .item(1).u8(0).op(13).item(2).u8(0).op(13).andOp().item(3).u8(0).op(13).andOp()
                        .then().item(1).item(2).raw({4}).item(3).raw({4}).endExpression(9).finishValue();
  f.value("{2.1", "gap", gap, {item("7.1.1"), item("7.1.3"), item("7.1.4")});
  f.bayes("{1.1", "caller", 0.5f,
          {item("{2.1").binned({{0.0f, 0.3f, 0.3f}, {12.0f, 0.3f, 0.3f}, {20.0f, 0.4f, 0.4f}})});
  Gen t;
  t.build(f);
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    t.reset(seed);
    t.g->lists.visit(t.frame("{1.1"));
    // The bicarbonate is already known: the gap of 24 is made from the sodium and chloride.
    commitAnswer(*t.g, answerSlot(t.ss.code("7.1.4"), 0.5f, 0.0f), 12.0f, t.g->lists.generatedAnswers);
    ASSERT_EQ(generateFrameAnswers(*t.g, t.frame("{2.1"), 24.0f, 0.5f, true), 1);
    EXPECT_EQ(t.value("7.1.4"), 12.0f);
    EXPECT_NEAR(t.value("7.1.1") - t.value("7.1.3") - 12.0f, 24.0f, 0.05f) << "seed " << seed;
    for (const char* c : {"7.1.1", "7.1.3"}) EXPECT_GT(t.value(c), 50.0f) << c;  // values a patient has
    // The tables the frames were computed on are left as they were.
    for (const char* c : {"7.1.1", "7.1.3", "7.1.4"}) EXPECT_EQ(t.ss.s.kb.codeStatus(t.ss.code(c)), 0) << c;
  }
}

TEST(BayesianFrameAnswers, TheHighestDrawableProbabilityTakesEachSlotsBetterSideAndOneRatioPerGroup) {
  KbFixture f;
  f.finding("2.1").finding("2.2").finding("2.3").numeric("7.1.2", "troponin");
  // Odds 1/9 x 4 (yes) x 2.25 (the no of 0.1/0.6) = 1.
  f.bayes("{1.1", "plain", 0.1f, {item("2.1", 0.8f, 0.2f), item("2.2", 0.1f, 0.6f)});
  // One ratio for the group: the best yes (6) beats the last member's no (0.8/0.5).
  f.bayes("{1.2", "group", 0.5f,
          {item("2.1", 0.3f, 0.1f).inGroup(1), item("2.2", 0.6f, 0.1f).inGroup(1), item("2.3", 0.2f, 0.5f).inGroup(1)});
  // The best bin (0.8 against 0.2) counts; a binned slot is always in force.
  f.bayes("{1.3", "binned", 0.5f, {item("7.1.2").binned({{0.0f, 0.2f, 0.8f}, {1.0f, 0.8f, 0.2f}})});
  // A finding no patient without the disease has settles it.
  f.bayes("{1.4", "certain", 0.001f, {item("2.1", 0.1f, 0.0f)});
  f.boolean("{1.5", "logic", Pcode().isYes(1).end(), {item("2.1")});
  Gen t;
  t.build(f);
  const struct {
    const char* frame;
    double p;
  } cases[] = {{"{1.1", 0.5}, {"{1.2", 6.0 / 7.0}, {"{1.3", 0.8}, {"{1.4", 1.0}, {"{1.5", 1.0}};
  for (const auto& c : cases)
    EXPECT_NEAR(highestDrawableProbability(t.ss.s, t.ss.frame(c.frame)), c.p, 1e-5) << c.frame;
}

TEST(LogicFrameAnswers, AnOrOfThreeKeepsOneTestWhenTrueAndNeedsAllWhenFalse) {
  KbFixture f;
  f.finding("2.1").finding("2.1.1").finding("2.1.2").finding("2.1.3");
  f.boolean("{1.1", "d", Pcode().isYes(1).isYes(2).orOp().isYes(3).orOp().end(),
            {item("2.1.1"), item("2.1.2"), item("2.1.3")});
  Gen t;
  t.build(f);
  std::map<std::string, int> chosen;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    t.reset(seed);
    t.g->lists.generatedAnswers.add({t.ss.code("2.1.2"), 0, 0, 1.0f});  // 2.2 already no: it contradicts
    ASSERT_TRUE(generateLogicFrame(*t.g, t.ss.frame("{1.1"), 5.0f, 0.0f, false));
    int yes = 0;
    for (const char* c : {"2.1.1", "2.1.3"})
      if (t.value(c) == 5.0f) ++yes, ++chosen[c];
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(t.value("2.1.2"), 1.0f);

    t.reset(seed);
    ASSERT_TRUE(generateLogicFrame(*t.g, t.ss.frame("{1.1"), 1.0f, 0.0f, true));
    for (const char* c : {"2.1.1", "2.1.2", "2.1.3"}) EXPECT_EQ(t.value(c), 1.0f) << c;
  }
  EXPECT_GT(chosen["2.1.1"], 10);
  EXPECT_GT(chosen["2.1.3"], 10);
}

TEST(LogicFrameAnswers, ListsSetTheMembersTheyNeedAndOneOfsWhoseMembersAllContradictFail) {
  KbFixture f;
  f.finding("2.1").finding("2.1.1").finding("2.1.2").finding("2.1.3").finding("2.1.4");
  // 2 of (2.1, 2.2, 2.3, 2.4)
  f.boolean("{1.1", "list", Pcode().isYes(1).isYes(2).sep().isYes(3).sep().isYes(4).sep().count(2).end(),
            {item("2.1.1"), item("2.1.2"), item("2.1.3"), item("2.1.4")});
  f.boolean("{1.2", "and", Pcode().isYes(1).isYes(2).andOp().end(), {item("2.1.1"), item("2.1.2")});
  Gen t;
  t.build(f);
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    for (float target : {5.0f, 1.0f}) {
      t.reset(seed);
      ASSERT_TRUE(generateLogicFrame(*t.g, t.ss.frame("{1.1"), target, 0.0f, true));
      int set = 0;
      for (const char* c : {"2.1.1", "2.1.2", "2.1.3", "2.1.4"})
        if (t.answered(c)) {
          ++set;
          EXPECT_EQ(t.value(c), target);
        }
      EXPECT_EQ(set, target == 5.0f ? 2 : 3);
    }
  }
  // "2.1 and 2.2" made false needs one of them no; both are already yes.
  t.reset(3);
  t.g->lists.generatedAnswers.add({t.ss.code("2.1.1"), 0, 0, 5.0f});
  t.g->lists.generatedAnswers.add({t.ss.code("2.1.2"), 0, 0, 5.0f});
  EXPECT_FALSE(generateLogicFrame(*t.g, t.ss.frame("{1.2"), 1.0f, 0.0f, true));
  // Made true, an answer already no leaves the logic false: the frame fails rather than
  // produce a patient its logic does not allow.
  t.reset(3);
  t.g->lists.generatedAnswers.add({t.ss.code("2.1.1"), 0, 0, 1.0f});
  EXPECT_FALSE(generateLogicFrame(*t.g, t.ss.frame("{1.2"), 5.0f, 0.0f, false));
}

TEST(LogicFrameAnswers, AListTakesNoTwoMembersThatTestOneFindingBothWays) {
  // 2 of (temperature > 38, temperature < 36, heart rate > 90): a temperature both above 38 and
  // below 36 cannot be drawn, so the heart rate is always one of the two.
  KbFixture f;
  f.numeric("6.1.1", "temperature === (36.0-37.5)").numeric("6.1.2", "heart rate === (60-100)");
  f.boolean("{1.1", "sirs",
            Pcode().item(1).u8(38).op(13).item(2).u8(36).op(12).sep().item(3).u8(90).op(13).sep().count(2).end(),
            {item("6.1.1").threshold(13, 38.0f), item("6.1.1").threshold(12, 36.0f), item("6.1.2").threshold(13, 90.0f)});
  Gen t;
  t.build(f);
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    t.reset(seed);
    ASSERT_TRUE(generateLogicFrame(*t.g, t.ss.frame("{1.1"), 5.0f, 0.0f, true)) << "seed " << seed;
    EXPECT_GT(t.value("6.1.2"), 90.0f) << "seed " << seed;
    const float temperature = t.value("6.1.1");
    EXPECT_TRUE(temperature > 38.0f || temperature < 36.0f) << "seed " << seed << ": " << temperature;
  }
}

TEST(LogicFrameAnswers, UnexpectedOpcodesAndListOperatorsFailTheFrame) {
  KbFixture f;
  f.finding("2.1").finding("2.1.1").finding("2.1.2");
  f.boolean("{1.1", "minus", Pcode().isYes(1).isYes(2).raw({4}).end(), {item("2.1.1"), item("2.1.2")});
  f.boolean("{1.2", "list<=", Pcode().isYes(1).isYes(2).sep().count(1, 11).end(), {item("2.1.1"), item("2.1.2")});
  f.boolean("{1.3", "list>", Pcode().isYes(1).isYes(2).sep().count(1, 13).end(), {item("2.1.1"), item("2.1.2")});
  Gen t;
  t.build(f);
  EXPECT_FALSE(generateLogicFrame(*t.g, t.ss.frame("{1.1"), 5.0f, 0.0f, false));
  EXPECT_FALSE(generateLogicFrame(*t.g, t.ss.frame("{1.2"), 5.0f, 0.0f, false));
  t.reset(1);
  ASSERT_TRUE(generateLogicFrame(*t.g, t.ss.frame("{1.3"), 5.0f, 0.0f, false));  // "> 1" needs both
  EXPECT_EQ(t.value("2.1.1"), 5.0f);
  EXPECT_EQ(t.value("2.1.2"), 5.0f);
}

// The comparison the frame logic makes, for checking generated values.
bool compares(std::uint8_t op, float x, float a) {
  switch (op) {
    case 8: return x == a;
    case 9: return x != a;
    case 10: return x >= a;
    case 11: return x <= a;
    case 12: return x < a;
    case 13: return x > a;
  }
  return false;
}

TEST(ConditionValues, GeneratedValuesMeetOrMissTheConditionAsAsked) {
  struct Case {
    std::uint8_t op, op2;
    float a, a2;
    const char* text;
  } cases[] = {
      {13, 0, 12.0f, 0, "wbc === (4-11)"},        {10, 0, 45.0f, 0, "age === years"},
      {12, 0, 60.0f, 0, "egfr === (90-120)"},     {11, 0, 0.5f, 0, "ratio"},
      {8, 0, 7.0f, 0, "ph === (7.35-7.45)"},      {9, 0, 3.0f, 0, "grade"},
      {10, 12, 3.5f, 5.0f, "k === (3.5-5.0)"},    {12, 13, 140.0f, 100.0f, "glucose === (70-110)"},
      {10, 11, 3.5f, 3.8f, "narrow === (1-2)"},
  };
  for (const Case& c : cases) {
    KbFixture f;
    f.numeric("7.1.1", c.text);
    f.bayes("{1.1", "d", 0.5f, {item("7.1.1", 0.5f, 0.5f).threshold(c.op, c.a, c.op2, c.a2)});
    Gen t;
    t.build(f);
    const SlotCopy slot = copySlot(t.ss.s, t.ss.kb.frameFirstSlot(t.ss.frame("{1.1")));
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
      t.ss.s.random.reseed(seed);
      for (bool hold : {true, false}) {
        const ConditionValue v = generateConditionValue(*t.g, slot, hold);
        ASSERT_TRUE(v.ok);
        EXPECT_EQ(v.holds, hold);
        bool meets = compares(c.op, v.value, c.a);
        if (c.op2) meets = meets && compares(c.op2, v.value, c.a2);
        EXPECT_EQ(meets, hold) << c.text << " op " << int(c.op) << " value " << v.value;
        EXPECT_EQ(conditionHoldsFor(t.ss.s, slot, v.value).holds, hold);
      }
    }
  }
}

TEST(ConditionValues, TwoLowerBoundsOrAnUnknownOperatorCannotBeInterpreted) {
  KbFixture f;
  f.numeric("7.1.1", "x");
  f.bayes("{1.1", "d", 0.5f,
          {item("7.1.1").threshold(10, 1.0f, 13, 2.0f), item("7.1.1").threshold(14, 1.0f).numbered(2)});
  Gen t;
  t.build(f);
  const std::int32_t first = t.ss.kb.frameFirstSlot(t.ss.frame("{1.1"));
  for (int k = 0; k < 2; ++k) {
    const ConditionValue v = generateConditionValue(*t.g, copySlot(t.ss.s, first + k), true);
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.value, -1.0f);
  }
  t.g->hangupsShown = true;
  t.g->disease = t.ss.frame("{1.1");
  EXPECT_FALSE(generateBayesianFrame(*t.g, t.ss.frame("{1.1"), 0.9f, 0.0f, false));
  EXPECT_TRUE(t.ss.ui.saw("Simulation hangup: Noninterpretable 'if' logic encountered; "));
  EXPECT_TRUE(t.ss.ui.saw("; from: d"));
}

TEST(ImpliedAnswers, ANoCoversTheCodesBelowAYesItsAncestorsAndRelationsTheirFindings) {
  KbFixture f;
  f.finding("3.1").finding("3.1.1").finding("3.1.1.1").finding("3.1.2").finding("3.2");
  f.finding("3.1.1.1.1").finding("3.1.1.1.1.1").finding("4.1").finding("4.1.1").numeric("4.2").numeric("4.3");
  Gen t;
  t.build(f, {{"4.1.1", 1, {"3.2"}}, {"4.2", 3, {"4.3"}}});
  FrameGeneration& g = *t.g;
  commitAnswer(g, answerSlot(t.ss.code("3.1.1"), 0.4f, 0.1f), 1.0f, g.lists.generatedAnswers);
  for (const char* c : {"3.1.1", "3.1.1.1", "3.1.1.1.1", "3.1.1.1.1.1"}) EXPECT_EQ(t.value(c), 1.0f) << c;
  EXPECT_FALSE(t.answered("3.1"));
  EXPECT_FALSE(t.answered("3.1.2"));

  t.reset(1);
  commitAnswer(g, answerSlot(t.ss.code("3.1.1.1.1.1"), 0.4f, 0.1f), 5.0f, g.lists.generatedAnswers);
  for (const char* c : {"3.1.1.1.1.1", "3.1.1.1.1", "3.1.1.1", "3.1.1"}) EXPECT_EQ(t.value(c), 5.0f) << c;
  EXPECT_FALSE(t.answered("3.1"));  // three ancestors, down to three bytes
  EXPECT_EQ(g.lists.generatedAnswers[1].sourceTPR, 0.4f);

  t.reset(1);
  g.lists.pendingAnswers.add({t.ss.code("4.1.1"), 0, 0, 1.0f});
  commitAnswer(g, answerSlot(t.ss.code("4.1.1"), 0, 0), 5.0f, g.lists.generatedAnswers);
  EXPECT_TRUE(g.lists.pendingAnswers.empty());
  EXPECT_FALSE(t.answered("4.1"));  // a three-byte code has no ancestors to add
  EXPECT_EQ(t.value("3.2"), 1.0f);  // type 1: a yes makes it no
  commitAnswer(g, answerSlot(t.ss.code("4.2"), 0, 0), 7.5f, g.lists.generatedAnswers);
  EXPECT_EQ(t.value("4.3"), 7.5f);  // type 3: the value is copied
}

}  // namespace
}  // namespace zorad::test
