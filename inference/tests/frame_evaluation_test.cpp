// Frame evaluation: the running bayesian posterior with exact removal, threshold and binned
// items, groups of alternatives, partial evidence of nested frames, boolean and value frames
// under the user's assertions, the what-if form that leaves the tables byte for byte as they
// were, and the evaluation skip mask.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "case/case_record.h"
#include "inference/frame_evaluation.h"
#include "inference/frame_logic.h"
#include "app/session.h"
#include "tests/support/kb_fixture.h"

namespace zorad {
namespace {

using test::FixtureSession;
using test::item;
using test::KbFixture;
using test::Pcode;

// The posterior formulas, worked in double and stored as floats.
float applied(double p, double a, double b) { return static_cast<float>(a * p / (a * p + (1.0 - p) * b)); }
// Absence: the likelihoods 1 - TPR and 1 - FPR, as floats.
float absent(double p, float tpr, float fpr) { return applied(p, 1.0f - tpr, 1.0f - fpr); }
float appliedPartial(double p, double a, double b, double c, double d) {
  const double e = std::sqrt(c), f = std::sqrt(d);
  const double num = p * std::pow(a, e) * std::pow(1.0 - a, f);
  return static_cast<float>(num / (num + (1.0 - p) * std::pow(b, e) * std::pow(1.0 - b, f)));
}

// The same for a nested logic frame (criteria): nothing up to a closeness of one half, then the
// exponent rises from 0 to 1.
float criteriaPartial(double p, double a, double b, double c, double d) {
  auto x = [](double v) { return v <= 0.5 ? 0.0 : std::sqrt((v - 0.5) / 0.5); };
  const double e = x(c), f = x(d);
  const double num = p * std::pow(a, e) * std::pow(1.0 - a, f);
  return static_cast<float>(num / (num + (1.0 - p) * std::pow(b, e) * std::pow(1.0 - b, f)));
}

// A small knowledge base with one frame of every kind and a nested frame.
//   {1.1 bayesian, prior 0.01: 2.1 (0.8/0.1), 3.1 numeric > 5 (0.7/0.2), 3.2 binned,
//        {3.1 nested boolean (0.9/0.05)
//   {1.2 bayesian, prior 0.2: group of 2.2 (0.6/0.3), 2.3 (0.9/0.1), 2.4 (0.5/0.4)
//   {3.1 boolean, nested: a = yes and b = yes (2.1 weight 0.2, 2.5 weight 0.5)
//   {3.2 value: if 2.1 then 5 (yes/no value frame)
//   {3.3 value: if 2.1 then 3.1 * 2 (a value)
struct Eval {
  FixtureSession fs;
  KnowledgeBase& kb = fs.s.kb;
  KbFixture f;
  std::vector<std::uint8_t> listBlock = std::vector<std::uint8_t>(FindingList::kCapacity * FindingEntry::kSize);

  Eval() {
    f.finding("2.1", "fever").finding("2.5", "cough").numeric("3.1", "potassium").numeric("3.2", "sodium");
    f.bayes("{1.1", "pneumonia", 0.01f,
            {item("2.1", 0.8f, 0.1f), item("3.1", 0.7f, 0.2f).above(5.0f),
             item("3.2", 0.0f, 0.0f).binned({{0, 0.2f, 0.5f}, {130, 0.5f, 0.4f}, {145, 0.3f, 0.1f}}),
             item("{3.1", 0.9f, 0.05f)});
    f.bayes("{1.2", "sepsis", 0.2f,
            {item("2.2", 0.6f, 0.3f).inGroup(1), item("2.3", 0.9f, 0.1f).inGroup(1),
             item("2.4", 0.5f, 0.4f).inGroup(1)});
    f.boolean("{3.1", "infiltrate", Pcode().isYes(1).isYes(2).andOp().end(),
              {item("2.1", 0.2f), item("2.5", 0.5f)});
    f.value("{3.2", "febrile", Pcode().isYes(1).then().yes().endExpression(9).finishValue(), {item("2.1", 0.5f)});
    f.value("{3.3", "double potassium",
            Pcode().isYes(1).then().item(2).u8(2).raw({5}).endExpression(9).finishValue(),
            {item("2.1", 0.5f), item("3.1", 0.5f)});
    f.writeDescriptions(fs.dir.path());
    f.build(fs.s);
    FindingList& list = caseFindings(fs.s);
    if (!list.usable()) list.block = listBlock.data();
  }
  ~Eval() {
    FindingList& list = caseFindings(fs.s);
    if (list.block == listBlock.data()) list.block = nullptr;
  }
  // Enters the user's assertion of a frame into the case.
  void assertFrame(const char* fr, std::uint8_t setting) {
    FindingEntry entry;
    entry.codeIndex = code(fr);
    entry.value = setting == 1 ? 5.0f : 1.0f;
    entry.setClass(setting == 1 ? AnswerClass::Yes : AnswerClass::No);
    ASSERT_TRUE(caseFindings(fs.s).append(entry));
    kb.setFrameUserSetting(frame(fr), setting);
  }

  std::int16_t code(const char* c) { return test::codeIndex(kb, c); }
  std::int16_t frame(const char* c) { return test::frameIndex(kb, c); }
  std::int32_t slot(const char* fr, int n) { return test::slotOf(kb, fr, static_cast<std::uint8_t>(n)); }
  void answer(const char* c, std::uint8_t st, float value) {
    kb.setCodeStatus(code(c), st);
    kb.setCodeValue(code(c), value);
  }
  // Re-evaluates frame fr for its item n; returns the result.
  float evaluate(const char* fr, int n) {
    auto ref = test::itemRef(fr, static_cast<std::uint8_t>(n));
    return evaluateFrameForItem(fs.s, ref.data());
  }
  struct WhatIf {
    float result, closenessTrue, closenessFalse;
  };
  WhatIf whatIf(const char* fr, int n, float c1, float c2) {
    auto ref = test::itemRef(fr, static_cast<std::uint8_t>(n));
    const WhatIfOutcome o = whatIfFrameForItem(fs.s, ref.data(), {c1, c2});
    return {o.movement, o.closeness.toTrue, o.closeness.toFalse};
  }
  float posterior(const char* fr) { return kb.codeValue(code(fr)); }
  // What the propagation driver does after a nested frame's callers are updated.
  void settleNested(const char* fr) {
    kb.setPreviousClosenessToTrue(frame(fr), kb.closenessToTrue(frame(fr)));
    kb.setPreviousClosenessToFalse(frame(fr), kb.closenessToFalse(frame(fr)));
  }
};

TEST(BayesianFrame, WorkedExampleAppliesAndRemovesExactly) {
  Eval e;
  e.answer("2.1", status::yes, 5.0f);
  const float p = e.evaluate("{1.1", 1);
  EXPECT_NEAR(p, 0.0748f, 0.00005f);
  EXPECT_EQ(p, applied(0.01f, 0.8f, 0.1f));
  EXPECT_EQ(e.kb.itemState(e.slot("{1.1", 1)), 11);
  EXPECT_EQ(e.kb.codeStatus(e.code("{1.1")), status::yes);
  EXPECT_FLOAT_EQ(e.kb.closenessToTrue(e.frame("{1.1")), (p - 0.01f) / 0.99f);
  EXPECT_EQ(e.kb.closenessToFalse(e.frame("{1.1")), 0.0f);

  // Absent afterwards: 0.01 comes back, then 0.2 and 0.9 apply.
  e.answer("2.1", status::no, 1.0f);
  const float q = e.evaluate("{1.1", 1);
  EXPECT_EQ(q, absent(0.01f, 0.8f, 0.1f));
  EXPECT_EQ(e.kb.itemState(e.slot("{1.1", 1)), 12);
  EXPECT_EQ(e.kb.closenessToTrue(e.frame("{1.1")), 0.0f);
  EXPECT_FLOAT_EQ(e.kb.closenessToFalse(e.frame("{1.1")), (0.01f - q) / 0.01f);

  // Retracted: back to the prior and to the compiled item state.
  e.answer("2.1", status::notSet, 0.0f);
  EXPECT_EQ(e.evaluate("{1.1", 1), 0.01f);
  EXPECT_EQ(e.kb.itemState(e.slot("{1.1", 1)), 1);
  EXPECT_EQ(e.kb.closenessToTrue(e.frame("{1.1")), 0.0f);
  EXPECT_EQ(e.kb.closenessToFalse(e.frame("{1.1")), 0.0f);
}

TEST(BayesianFrame, EvidenceInAnyOrderReturnsToThePrior) {
  Eval e;
  e.answer("2.1", status::yes, 5.0f);
  e.evaluate("{1.1", 1);
  e.answer("3.1", status::value, 6.0f);
  e.evaluate("{1.1", 2);
  e.answer("3.2", status::value, 150.0f);
  e.evaluate("{1.1", 3);
  // Removed in another order than applied.
  e.answer("3.1", status::notSet, codevalue::retract);
  e.evaluate("{1.1", 2);
  e.answer("2.1", status::notSet, 0.0f);
  e.evaluate("{1.1", 1);
  e.answer("3.2", status::unknown, -1.0f);
  const float p = e.evaluate("{1.1", 3);
  // Several items in another order come back to within a float step of the prior.
  EXPECT_NEAR(p, 0.01f, 2e-9f);
  EXPECT_EQ(e.kb.itemState(e.slot("{1.1", 1)), 1);
  EXPECT_EQ(e.kb.itemState(e.slot("{1.1", 2)), 3);
  EXPECT_EQ(e.kb.itemState(e.slot("{1.1", 3)), 4);
}

TEST(BayesianFrame, SameAnswerAgainChangesNothing) {
  Eval e;
  e.answer("2.1", status::yes, 5.0f);
  e.evaluate("{1.1", 1);
  const auto before = test::imageOf(e.kb);
  e.evaluate("{1.1", 1);
  EXPECT_EQ(test::imageOf(e.kb), before);
}

TEST(BayesianFrame, UnknownAndNotApplicable) {
  Eval e;
  // Unknown applies nothing.
  e.answer("2.1", status::unknown, -1.0f);
  EXPECT_EQ(e.evaluate("{1.1", 1), 0.01f);
  EXPECT_EQ(e.kb.itemState(e.slot("{1.1", 1)), 1);
  // Not applicable counts as absent, and is divided out again exactly like an absence.
  e.answer("2.1", status::notApplicable, 0.0f);
  EXPECT_EQ(e.evaluate("{1.1", 1), absent(0.01f, 0.8f, 0.1f));
  e.answer("2.1", status::notApplicable, 0.0f);
  EXPECT_EQ(e.evaluate("{1.1", 1), absent(0.01f, 0.8f, 0.1f));
  e.answer("2.1", status::notSet, 0.0f);
  EXPECT_EQ(e.evaluate("{1.1", 1), 0.01f);
  // A determined yes reads as yes.
  e.answer("2.1", status::determinedYes, 5.0f);
  EXPECT_EQ(e.evaluate("{1.1", 1), applied(0.01f, 0.8f, 0.1f));
}

TEST(BayesianFrame, OnceFlagSkipsOneRemoval) {
  FixtureSession fs;
  KbFixture f;
  f.bayes("{1.1", "d", 0.1f, {item("2.1", 0.8f, 0.2f).onceFlag()});
  f.build(fs.s);
  KnowledgeBase& kb = fs.s.kb;
  const std::int16_t ci = test::codeIndex(kb, "2.1");
  auto ref = test::itemRef("{1.1", 1);
  kb.setCodeStatus(ci, status::yes);
  float r = evaluateFrameForItem(fs.s, ref.data());
  const float once = applied(0.1f, 0.8f, 0.2f);
  EXPECT_EQ(r, once);
  // Changing to no: the removal is skipped once (the flag clears), then absence applies.
  kb.setCodeStatus(ci, status::no);
  r = evaluateFrameForItem(fs.s, ref.data());
  EXPECT_EQ(r, absent(once, 0.8f, 0.2f));
  EXPECT_EQ(kb.itemOnceFlag(test::slotOf(kb, "{1.1", 1)), 0);
}

TEST(Evidence, RemovalInvertsApplication) {
  FixtureSession fs;
  struct Case {
    Evidence e;
    float p;
  } cases[] = {
      {{false, 1, 0.8f, 0.1f}, 0.01f},
      {{false, 2, 0.8f, 0.1f}, 0.3f},
      {{true, 1, 0.7f, 0.2f, {0.5f, 0.0f}}, 0.05f},
      {{true, 1, 0.7f, 0.2f, {0.3f, 0.6f}}, 0.4f},
  };
  for (const Case& k : cases) {
    float p = k.p;
    applyEvidence(fs.s, k.e, p);
    EXPECT_NE(p, k.p);
    removeEvidence(fs.s, k.e, p);
    EXPECT_NEAR(p, k.p, k.p * 1e-6f);
  }
  // A posterior of 0 stays 0.
  float zero = 0.0f;
  removeEvidence(fs.s, {false, 1, 0.8f, 0.1f}, zero);
  EXPECT_EQ(zero, 0.0f);
  removeEvidence(fs.s, {true, 1, 0.8f, 0.1f, {0.5f, 0.0f}}, zero);
  EXPECT_EQ(zero, 0.0f);
}

TEST(Evidence, PartialEvidenceNearCertaintyIsFull) {
  FixtureSession fs;
  struct Case {
    float c, d;
    float expected;
  } cases[] = {
      {1.0f, 0.0f, applied(0.1f, 0.8f, 0.3f)},
      {0.9999f, 0.0f, applied(0.1f, 0.8f, 0.3f)},
      {0.0f, 1.0f, absent(0.1f, 0.8f, 0.3f)},
      {0.5f, 0.0f, appliedPartial(0.1f, 0.8f, 0.3f, 0.5f, 0.0f)},
  };
  for (const Case& k : cases) {
    float p = 0.1f;
    applyEvidence(fs.s, {true, 1, 0.8f, 0.3f, k.c, k.d}, p);
    EXPECT_FLOAT_EQ(p, k.expected) << k.c << " " << k.d;
  }
  // (0.5, 0) weighs the likelihoods with exponents 0.7071 and 0.
  EXPECT_NEAR(appliedPartial(0.1f, 0.8f, 0.3f, 0.5f, 0.0f),
              0.1f * std::pow(0.8f, 0.70710678f) /
                  (0.1f * std::pow(0.8f, 0.70710678f) + 0.9f * std::pow(0.3f, 0.70710678f)),
              1e-6f);
}

TEST(BayesianFrame, NestedFrameGivesPartialEvidence) {
  Eval e;
  const std::int16_t nested = e.frame("{3.1");
  e.kb.setCodeStatus(e.code("{3.1"), status::yes);
  // Criteria half met are no evidence yet; the item is evaluated all the same.
  e.kb.setClosenessToTrue(nested, 0.5f);
  float p = e.evaluate("{1.1", 4);
  EXPECT_FLOAT_EQ(p, 0.01f);
  EXPECT_EQ(e.kb.itemState(e.slot("{1.1", 4)), 11);
  e.settleNested("{3.1");
  e.kb.setClosenessToTrue(nested, 0.8f);
  p = e.evaluate("{1.1", 4);
  EXPECT_NEAR(p, criteriaPartial(0.01f, 0.9f, 0.05f, 0.8f, 0.0f), 1e-7f);
  EXPECT_GT(p, 0.01f);
  e.settleNested("{3.1");
  // The nested frame moves on: its previous closeness is divided out, the new one applied.
  e.kb.setClosenessToTrue(nested, 0.0f);
  e.kb.setClosenessToFalse(nested, 0.6f);
  p = e.evaluate("{1.1", 4);
  EXPECT_NEAR(p, criteriaPartial(0.01f, 0.9f, 0.05f, 0.0f, 0.6f), 1e-7f);
  EXPECT_LT(p, 0.01f);
  e.settleNested("{3.1");
  // Certain: full presence.
  e.kb.setClosenessToTrue(nested, 1.0f);
  e.kb.setClosenessToFalse(nested, 0.0f);
  p = e.evaluate("{1.1", 4);
  EXPECT_NEAR(p, applied(0.01f, 0.9f, 0.05f), 1e-7f);
}

TEST(BayesianFrame, ThresholdItems) {
  struct Case {
    std::uint8_t st;
    float x;
    std::uint8_t state;
    float p;
  } cases[] = {
      {status::value, 6.0f, 13, applied(0.01f, 0.7f, 0.2f)},
      {status::value, 5.0f, 14, absent(0.01f, 0.7f, 0.2f)},
      {status::value, -3.0f, 14, absent(0.01f, 0.7f, 0.2f)},  // normal
      {status::value, -1.0f, 3, 0.01f},                        // unknown value
      {status::unknown, 6.0f, 3, 0.01f},
  };
  for (const Case& k : cases) {
    Eval e;
    e.answer("3.1", k.st, k.x);
    EXPECT_EQ(e.evaluate("{1.1", 2), k.p) << k.x;
    EXPECT_EQ(e.kb.itemState(e.slot("{1.1", 2)), k.state) << k.x;
  }
  // In revision mode an unset threshold item counts as unknown and its evidence leaves.
  Eval e;
  e.answer("3.1", status::value, 6.0f);
  e.evaluate("{1.1", 2);
  e.answer("3.1", status::notSet, 6.0f);
  e.fs.s.evaluation.revisionMode = true;
  EXPECT_EQ(e.evaluate("{1.1", 2), 0.01f);
  EXPECT_EQ(e.kb.itemState(e.slot("{1.1", 2)), 3);
}

TEST(ThresholdCondition, Operators) {
  struct Case {
    std::uint8_t op, op2;
    float c1, c2, x;
    int result;
  } cases[] = {
      {8, 0, 5, 0, 5, 1},     {8, 0, 5, 0, 6, 2},      {9, 0, 5, 0, 6, 1},
      {10, 0, 5, 0, 5, 1},    {10, 11, 5, 9, 9, 1},    {10, 11, 5, 9, 9.5f, 2},
      {10, 12, 5, 9, 9, 2},   {10, 10, 5, 9, 20, 1},   // a second operator equal to the first is none
      {11, 10, 9, 5, 5, 1},   {11, 13, 9, 5, 5, 2},    {12, 10, 9, 5, 4, 2},
      {12, 13, 9, 5, 6, 1},   {13, 11, 5, 9, 7, 1},    {13, 12, 5, 9, 9, 2},
      {13, 0, 5, 0, 5, 2},    {10, 13, 5, 9, 7, 0},    // not a range: unknown
      {7, 0, 5, 0, 5, 0},
      {10, 0, 5, 0, -3, 2},   {10, 0, 5, 0, -1, 0},
  };
  for (const Case& k : cases) {
    FixtureSession fs;
    KbFixture f;
    f.numeric("3.1").bayes("{1.1", "d", 0.1f, {item("3.1").threshold(k.op, k.c1, k.op2, k.c2)});
    f.build(fs.s);
    fs.s.kb.setCodeValue(test::codeIndex(fs.s.kb, "3.1"), k.x);
    EXPECT_EQ(testCondition(fs.s.kb, test::slotOf(fs.s.kb, "{1.1", 1)), k.result)
        << int(k.op) << " " << int(k.op2) << " " << k.x;
  }
}

TEST(BayesianFrame, BinnedItems) {
  Eval e;
  const std::int32_t s = e.slot("{1.1", 3);
  e.answer("3.2", status::value, 135.0f);
  EXPECT_EQ(e.evaluate("{1.1", 3), applied(0.01f, 0.5f, 0.4f));
  EXPECT_EQ(e.kb.itemState(s), 25);
  EXPECT_EQ(e.kb.itemTPR(s), 0.5f);
  EXPECT_EQ(e.kb.itemFPR(s), 0.4f);
  // Another bin: the old bin's ratios are divided out.
  e.answer("3.2", status::value, 150.0f);
  EXPECT_EQ(e.evaluate("{1.1", 3), applied(0.01f, 0.3f, 0.1f));
  EXPECT_EQ(e.kb.itemState(s), 26);
  // Below the second bound: the first bin.
  e.answer("3.2", status::value, 20.0f);
  EXPECT_EQ(e.evaluate("{1.1", 3), applied(0.01f, 0.2f, 0.5f));
  EXPECT_EQ(e.kb.itemState(s), 24);
  // No value: nothing applied.
  e.answer("3.2", status::value, -1.0f);
  EXPECT_EQ(e.evaluate("{1.1", 3), 0.01f);
  EXPECT_EQ(e.kb.itemState(s), 4);
  // In what-if the strongest bin (0.3 / 0.1) is chosen whatever the value.
  BinChoice b = selectStrongestBin(e.kb, s);
  EXPECT_EQ(b.state, 1);
  EXPECT_EQ(b.bin, 3);
}

TEST(BayesianFrame, GroupAppliesOnlyItsStrongestMember) {
  Eval e;
  const std::int32_t head = e.slot("{1.2", 1);
  e.answer("2.2", status::yes, 5.0f);
  EXPECT_EQ(e.evaluate("{1.2", 1), applied(0.2f, 0.6f, 0.3f));
  EXPECT_EQ(e.kb.itemGroupLink(head), 0);
  // A stronger member takes over: the first member's evidence leaves.
  e.answer("2.3", status::yes, 5.0f);
  EXPECT_EQ(e.evaluate("{1.2", 2), applied(0.2f, 0.9f, 0.1f));
  EXPECT_EQ(e.kb.itemGroupLink(head), 1);
  EXPECT_EQ(e.kb.itemState(head), 11);
  EXPECT_EQ(e.kb.itemState(head + 1), 11);
  // A weaker member joining changes nothing.
  e.answer("2.4", status::no, 1.0f);
  EXPECT_EQ(e.evaluate("{1.2", 3), applied(0.2f, 0.9f, 0.1f));
  EXPECT_EQ(e.kb.itemGroupLink(head), 1);
  // The strong member retracted: the strongest of the rest applies (2.2 present, LR 2, beats
  // 2.4 absent, LR 1.2).
  e.answer("2.3", status::notSet, 0.0f);
  EXPECT_EQ(e.evaluate("{1.2", 2), applied(0.2f, 0.6f, 0.3f));
  EXPECT_EQ(e.kb.itemGroupLink(head), 0);
  EXPECT_EQ(e.kb.itemState(head + 1), 1);
  // All retracted: the prior.
  e.answer("2.2", status::notSet, 0.0f);
  e.evaluate("{1.2", 1);
  e.answer("2.4", status::notSet, 0.0f);
  EXPECT_EQ(e.evaluate("{1.2", 3), 0.2f);
}

TEST(EvidenceStrength, LikelihoodRatiosAsStrengths) {
  Eval e;
  EvidenceStrength s = evidenceStrength(e.kb, e.slot("{1.1", 1));  // 0.8 / 0.1
  EXPECT_FLOAT_EQ(s.presence, 8.0f);
  EXPECT_FLOAT_EQ(s.absence, 0.9f / 0.2f);
  s = evidenceStrength(e.kb, e.slot("{1.2", 3));  // 0.5 / 0.4
  EXPECT_FLOAT_EQ(s.presence, 1.25f);
  EXPECT_FLOAT_EQ(s.absence, 0.6f / 0.5f);
  // Binned with no bin selected: the strongest bin, no absence.
  s = evidenceStrength(e.kb, e.slot("{1.1", 3));
  EXPECT_FLOAT_EQ(s.presence, 3.0f);
  EXPECT_EQ(s.absence, 0.0f);
  // A nested frame's strengths are raised to its closeness.
  e.kb.setClosenessToTrue(e.frame("{3.1"), 0.5f);
  e.kb.setClosenessToFalse(e.frame("{3.1"), 1.0f);
  s = evidenceStrength(e.kb, e.slot("{1.1", 4));
  EXPECT_FLOAT_EQ(s.presence, std::pow(18.0f, 0.5f));
  EXPECT_FLOAT_EQ(s.absence, 0.95f / 0.1f);
}

// --- boolean and value frames ---

std::string quoted(const std::string& name, const char* tail) { return "\"" + name + tail; }

TEST(BooleanFrame, StoresClosenessStatusAndValue) {
  Eval e;
  e.answer("2.1", status::yes, 5.0f);
  e.answer("2.5", status::unknown, -1.0f);
  const float r = e.evaluate("{3.1", 1);
  const std::int16_t f = e.frame("{3.1");
  EXPECT_FLOAT_EQ(e.kb.closenessToTrue(f), 5.0f / 7.0f);
  EXPECT_EQ(e.kb.closenessToFalse(f), 0.0f);
  EXPECT_EQ(e.kb.codeStatus(e.code("{3.1")), status::yes);
  EXPECT_FLOAT_EQ(r, 5.0f / 7.0f);
}

TEST(BooleanFrame, UserAssertionsAgainstTheLogic) {
  struct Case {
    const char* what;
    std::uint8_t setting;
    std::uint8_t a, b;  // statuses of 2.1 and 2.5
    float t, f;         // stored closeness
    float value;        // codeValue: the larger of the logic's two degrees
    std::uint8_t settingAfter;
    const char* tail;   // message tail, or null for none
  } cases[] = {
      // yes asserted (0.999 to true); the logic gives 5/7 and 0: the assertion stands.
      {"yes kept", 1, status::yes, status::unknown, 0.999f, 0.0f, 5.0f / 7.0f, 1, nullptr},
      {"yes confirmed", 1, status::yes, status::yes, 1.0f, 0.0f, 1.0f, 0, nullptr},
      {"yes overturned", 1, status::yes, status::no, 0.0f, 1.0f, 1.0f, 0, kUserYesOverturned},
      {"no kept", 2, status::yes, status::unknown, 5.0f / 7.0f, 0.999f, 5.0f / 7.0f, 2, nullptr},
      {"no confirmed", 2, status::no, status::no, 0.0f, 1.0f, 1.0f, 0, nullptr},
      {"no overturned", 2, status::yes, status::yes, 1.0f, 0.0f, 1.0f, 0, kUserNoOverturned},
  };
  for (const Case& k : cases) {
    Eval e;
    const std::int16_t f = e.frame("{3.1");
    const std::int16_t ci = e.code("{3.1");
    e.assertFrame("{3.1", k.setting);
    e.kb.setCodeStatus(ci, k.setting);
    if (k.setting == 1) e.kb.setClosenessToTrue(f, 0.999f);
    if (k.setting == 2) e.kb.setClosenessToFalse(f, 0.999f);
    FindingList& list = caseFindings(e.fs.s);
    e.answer("2.1", k.a, 0.0f);
    e.answer("2.5", k.b, 0.0f);
    e.evaluate("{3.1", 1);
    EXPECT_FLOAT_EQ(e.kb.closenessToTrue(f), k.t) << k.what;
    EXPECT_FLOAT_EQ(e.kb.closenessToFalse(f), k.f) << k.what;
    EXPECT_EQ(e.kb.frameUserSetting(f), k.settingAfter) << k.what;
    EXPECT_EQ(e.kb.codeStatus(ci), status::yes) << k.what;
    EXPECT_FLOAT_EQ(e.kb.codeValue(ci), k.value) << k.what;
    if (k.tail) {
      ASSERT_EQ(e.fs.ui.messages.size(), 1u) << k.what;
      EXPECT_EQ(e.fs.ui.messages[0].text, quoted("infiltrate", k.tail)) << k.what;
      EXPECT_EQ(list.classAt(0), AnswerClass::Removed) << k.what;
    } else {
      EXPECT_TRUE(e.fs.ui.messages.empty()) << k.what;
      // A confirmed answer is taken over by the evidence and leaves the case; a kept one stays.
      EXPECT_EQ(list.classAt(0) == AnswerClass::Removed, k.settingAfter == 0) << k.what;
    }
  }
}

TEST(BooleanFrame, DamagedLogicLeavesTheFrameAsItWas) {
  FixtureSession fs;
  KbFixture f;
  f.boolean("{3.1", "broken", Pcode().isYes(1).raw({7}).end(), {item("2.1", 0.5f)});
  f.build(fs.s);
  KnowledgeBase& kb = fs.s.kb;
  kb.setClosenessToTrue(test::frameIndex(kb, "{3.1"), 0.4f);
  kb.setCodeStatus(test::codeIndex(kb, "2.1"), status::yes);
  const auto before = test::imageOf(kb);
  auto ref = test::itemRef("{3.1", 1);
  const float r = evaluateFrameForItem(fs.s, ref.data());
  EXPECT_EQ(test::imageOf(kb), before);
  EXPECT_FLOAT_EQ(r, 0.0f);
  EXPECT_TRUE(fs.ui.saw("An error was encountered in the frame logic code."));
}

TEST(ValueFrame, ComputesAndStoresTheValue) {
  Eval e;
  e.answer("2.1", status::yes, 5.0f);
  e.answer("3.1", status::value, 4.5f);
  EXPECT_FLOAT_EQ(e.evaluate("{3.3", 1), 9.0f);
  EXPECT_EQ(e.kb.codeStatus(e.code("{3.3")), status::value);
  EXPECT_EQ(e.kb.closenessToTrue(e.frame("{3.3")), 1.0f);
  // Condition false, no else: undetermined.
  e.answer("2.1", status::no, 1.0f);
  e.evaluate("{3.3", 1);
  EXPECT_EQ(e.kb.codeStatus(e.code("{3.3")), status::notSet);
  EXPECT_EQ(e.kb.closenessToFalse(e.frame("{3.3")), 1.0f);
}

TEST(ValueFrame, UserAssertions) {
  struct Case {
    const char* what;
    const char* frame;
    std::uint8_t setting;
    std::uint8_t a;  // status of 2.1
    bool stored;
    std::uint8_t settingAfter;
    const char* tail;
  } cases[] = {
      {"yes/no frame, yes overturned", "{3.2", 1, status::no, true, 0, kUserYesOverturned},
      {"yes/no frame, yes confirmed", "{3.2", 1, status::yes, true, 0, nullptr},
      {"yes/no frame, yes open", "{3.2", 1, status::unknown, false, 1, nullptr},
      {"yes/no frame, no overturned", "{3.2", 2, status::yes, true, 0, kUserNoOverturned},
      {"yes/no frame, no confirmed", "{3.2", 2, status::no, true, 0, nullptr},
      {"entered value, decided", "{3.3", 1, status::yes, true, 0, kUserValueOverturned},
      {"entered value, open", "{3.3", 1, status::unknown, false, 1, nullptr},
  };
  for (const Case& k : cases) {
    Eval e;
    const std::int16_t f = e.frame(k.frame);
    const std::int16_t ci = e.code(k.frame);
    e.assertFrame(k.frame, k.setting);
    e.kb.setCodeValue(ci, 42.0f);  // the user's value
    e.kb.setCodeStatus(ci, status::unknown);
    e.answer("2.1", k.a, 0.0f);
    e.answer("3.1", status::value, 3.0f);
    e.evaluate(k.frame, 1);
    EXPECT_EQ(e.kb.frameUserSetting(f), k.settingAfter) << k.what;
    EXPECT_EQ(e.kb.codeValue(ci) != 42.0f, k.stored) << k.what;
    if (k.tail) {
      ASSERT_EQ(e.fs.ui.messages.size(), 1u) << k.what;
      const std::string name = std::string(k.frame) == "{3.2" ? "febrile" : "double potassium";
      EXPECT_EQ(e.fs.ui.messages[0].text, quoted(name, k.tail)) << k.what;
      EXPECT_EQ(caseFindings(e.fs.s).classAt(0), AnswerClass::Removed) << k.what;
    } else {
      EXPECT_TRUE(e.fs.ui.messages.empty()) << k.what;
      EXPECT_EQ(caseFindings(e.fs.s).classAt(0) == AnswerClass::Removed, k.settingAfter == 0) << k.what;
    }
  }
}

// --- what-if ---

TEST(WhatIf, LeavesEveryTableByteForByte) {
  struct Case {
    const char* what;
    const char* frame;
    int item;
    float c1, c2;
  } cases[] = {
      {"bayesian yes/no", "{1.1", 1, 1.0f, 0.0f},
      {"bayesian threshold", "{1.1", 2, 0.0f, 1.0f},
      {"bayesian binned", "{1.1", 3, 1.0f, 0.0f},
      {"bayesian nested", "{1.1", 4, 0.7f, 0.1f},
      {"bayesian group", "{1.2", 2, 1.0f, 0.0f},
      {"boolean", "{3.1", 2, 1.0f, 0.0f},
      {"value", "{3.3", 1, 1.0f, 0.0f},
      {"yes/no value frame under a user's yes", "{3.2", 1, 0.0f, 1.0f},
  };
  for (const Case& k : cases) {
    Eval e;
    // A case in progress: answers applied, a user assertion, a group member in force.
    e.answer("2.1", status::yes, 5.0f);
    e.evaluate("{1.1", 1);
    e.answer("3.2", status::value, 135.0f);
    e.evaluate("{1.1", 3);
    e.answer("2.2", status::yes, 5.0f);
    e.evaluate("{1.2", 1);
    e.answer("2.5", status::no, 1.0f);
    e.evaluate("{3.1", 2);
    e.assertFrame("{3.2", 1);
    e.assertFrame("{3.1", 2);  // overturned by a what-if yes of item 2
    const auto before = test::imageOf(e.kb);
    auto w = e.whatIf(k.frame, k.item, k.c1, k.c2);
    EXPECT_EQ(test::imageOf(e.kb), before) << k.what;
    EXPECT_TRUE(e.fs.ui.messages.empty()) << k.what;
    EXPECT_GE(w.result, 0.0f) << k.what;
  }
}

TEST(WhatIf, MeasuresTheMove) {
  Eval e;
  // Bayesian increase: (w - A) / (1 - A); the outputs are the resulting closeness.
  auto w = e.whatIf("{1.1", 1, 1.0f, 0.0f);
  const float up = applied(0.01f, 0.8f, 0.1f);
  EXPECT_FLOAT_EQ(w.result, (up - 0.01f) / 0.99f);
  EXPECT_FLOAT_EQ(w.closenessTrue, (up - 0.01f) / 0.99f);
  EXPECT_EQ(w.closenessFalse, 0.0f);
  // Bayesian decrease: (A - w) / A.
  w = e.whatIf("{1.1", 1, 0.0f, 1.0f);
  const float down = absent(0.01f, 0.8f, 0.1f);
  EXPECT_FLOAT_EQ(w.result, (0.01f - down) / 0.01f);
  EXPECT_EQ(w.closenessTrue, 0.0f);
  // Boolean: item 2 yes with item 1 yes decides the frame: (v - A) / (1 - A) from A = 0.
  e.answer("2.1", status::yes, 5.0f);
  w = e.whatIf("{3.1", 2, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(w.result, 1.0f);
  EXPECT_EQ(w.closenessTrue, 1.0f);
  // Boolean moving away from true gives the token decrease 1e-8.
  e.evaluate("{3.1", 1);
  ASSERT_FLOAT_EQ(e.kb.closenessToTrue(e.frame("{3.1")), 5.0f / 7.0f);
  w = e.whatIf("{3.1", 2, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(w.result, 0.0f);  // unchanged
  e.kb.setClosenessToTrue(e.frame("{3.1"), 0.9f);
  w = e.whatIf("{3.1", 2, 0.0f, 0.0f);
  EXPECT_EQ(w.result, 1.0e-8f);
  // An unknown frame: result 0 and both closeness values 0.
  auto ref = test::itemRef("{9.9", 1);
  const WhatIfOutcome o = whatIfFrameForItem(e.fs.s, ref.data(), {0.5f, 0.5f});
  EXPECT_EQ(o.movement, 0.0f);
  EXPECT_EQ(o.closeness.toTrue, 0.0f);
  EXPECT_EQ(o.closeness.toFalse, 0.0f);
}

TEST(WhatIf, FrameUnderOneQuestionCountsAsDecisive) {
  FixtureSession fs;
  KbFixture f;
  f.bayes("{1.1", "d", 0.1f, {item("4.3.1", 0.6f, 0.3f), item("4.3.2", 0.3f, 0.4f)});
  f.build(fs.s);
  EXPECT_TRUE(itemsUnderOneQuestion(fs.s.kb, fs.s.kb.frameFirstSlot(0), 2));
  const auto before = test::imageOf(fs.s.kb);
  auto ref = test::itemRef("{1.1", 2);
  EXPECT_FLOAT_EQ(whatIfFrameForItem(fs.s, ref.data(), Closeness::yes()).movement, 1.0f);
  EXPECT_EQ(test::imageOf(fs.s.kb), before);
}

// --- the skip mask ---

TEST(SkipMask, MaskedFramesAreLeftAlone) {
  Eval e;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(e.kb.frameCount), 0);
  for (const char* fr : {"{1.1", "{3.1", "{3.3"}) mask[static_cast<std::size_t>(e.frame(fr))] = 1;
  e.fs.s.evaluation.skipMask = mask.data();
  e.answer("2.1", status::yes, 5.0f);
  e.answer("2.5", status::yes, 5.0f);
  e.answer("3.1", status::value, 2.0f);
  const auto before = test::imageOf(e.kb);
  e.evaluate("{1.1", 1);
  e.evaluate("{3.1", 1);
  EXPECT_EQ(test::imageOf(e.kb), before);
  // Value frames do not consult the mask; unmasked frames evaluate as usual.
  EXPECT_FLOAT_EQ(e.evaluate("{3.3", 1), 4.0f);
  EXPECT_EQ(e.evaluate("{3.2", 1), 5.0f);
  // Without the mask the same frames evaluate.
  e.fs.s.evaluation.skipMask = nullptr;
  EXPECT_EQ(e.evaluate("{1.1", 1), applied(0.01f, 0.8f, 0.1f));
  e.evaluate("{3.1", 1);
  EXPECT_EQ(e.kb.closenessToTrue(e.frame("{3.1")), 1.0f);
}

}  // namespace
}  // namespace zorad
