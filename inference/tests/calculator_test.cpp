// The calculator's results: the posterior of a bayesian frame from marked rows and nested
// closeness values, and the closeness of a boolean frame from hypothetical item values.
#include <gtest/gtest.h>

#include <cmath>

#include "inference/calculator.h"
#include "kb/format.h"
#include "app/session.h"
#include "tests/support/kb_fixture.h"

namespace zorad {
namespace {

using test::FixtureSession;
using test::item;
using test::KbFixture;
using test::Pcode;

struct Calc {
  FixtureSession fs;
  KnowledgeBase& kb = fs.s.kb;
  Calc() {
    KbFixture f;
    f.numeric("3.1");
    f.bayes("{1.1", "d", 0.1f,
            {item("2.1", 0.8f, 0.2f), item("{2.1", 0.6f, 0.3f),
             item("3.1", 0.0f, 0.0f).binned({{0, 0.2f, 0.5f}, {10, 0.9f, 0.3f}}),
             item("2.2", 0.6f, 0.3f).inGroup(1), item("2.3", 0.9f, 0.1f).inGroup(1),
             item("2.4", 0.5f, 0.4f).inGroup(1), item("2.5", 0.5f, 0.4f)});
    f.boolean("{2.1", "b", Pcode().isYes(1).isYes(2).andOp().end(), {item("2.1", 0.2f), item("{3.1", 0.5f)});
    f.bayes("{3.1", "n", 0.1f, {item("2.9")});
    f.build(fs.s);
  }
  std::vector<CalculatorRow> rows(const char* frame) { return calculatorRows(kb, test::frameIndex(kb, frame)); }
};

TEST(Calculator, BayesWorkedExample) {
  Calc c;
  auto rows = c.rows("{1.1");
  rows[0].choice = 1;  // present: TPR 0.8, FPR 0.2
  const float p = bayesResult(c.kb, 0.1f, rows);
  EXPECT_FLOAT_EQ(p, 0.30769231f);
  EXPECT_EQ(formatFixed(p, 8), "0.30769231");
  rows[0].choice = 2;  // absent
  EXPECT_FLOAT_EQ(bayesResult(c.kb, 0.1f, rows), 0.1f * 0.2f / (0.1f * 0.2f + 0.9f * 0.8f));
  // Nothing marked: the prior.
  EXPECT_EQ(bayesResult(c.kb, 0.1f, c.rows("{1.1")), 0.1f);
}

TEST(Calculator, BayesNestedAndBinnedRows) {
  Calc c;
  auto rows = c.rows("{1.1");
  // A nested logic frame: minus the closeness to false; its criteria count above one half, 0.75
  // giving the exponent (0.25 / 0.5) ^ 0.5, 0.25 nothing.
  rows[1].value = -0.25f;
  EXPECT_FLOAT_EQ(bayesResult(c.kb, 0.1f, rows), 0.1f);
  rows[1].value = -0.75f;
  const double h = std::sqrt(0.5);
  const double a = 0.1 * std::pow(1.0 - 0.6f, h);
  EXPECT_FLOAT_EQ(bayesResult(c.kb, 0.1f, rows), static_cast<float>(a / (a + 0.9 * std::pow(1.0 - 0.3f, h))));
  rows[1].value = 0.75f;
  const double b = 0.1 * std::pow(0.6f, h);
  EXPECT_FLOAT_EQ(bayesResult(c.kb, 0.1f, rows), static_cast<float>(b / (b + 0.9 * std::pow(0.3f, h))));
  // Binned rows: line k is bin k; 2k + 1 present, 2k + 2 absent.
  rows = c.rows("{1.1");
  rows[2].choice = 5;  // bin 2 present: 0.9 / 0.3
  EXPECT_FLOAT_EQ(bayesResult(c.kb, 0.1f, rows), 0.09f / (0.09f + 0.27f));
  rows[2].choice = 4;  // bin 1 absent: 0.8 / 0.5
  EXPECT_FLOAT_EQ(bayesResult(c.kb, 0.1f, rows), 0.08f / (0.08f + 0.45f));
}

TEST(Calculator, GroupRowsAreFlagged) {
  Calc c;
  auto rows = c.rows("{1.1");
  ASSERT_EQ(rows.size(), 7u);
  std::vector<bool> flags;
  for (auto& r : rows) flags.push_back(r.orFlag);
  EXPECT_EQ(flags, (std::vector<bool>{false, false, false, true, true, false, false}));
}

TEST(Calculator, BooleanResult) {
  Calc c;
  const std::int16_t f = test::frameIndex(c.kb, "{2.1");
  // Nothing marked: every item not given.
  BooleanResult r = booleanResult(c.fs.s, f, c.rows("{2.1"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.closenessTrue, 0.0f);
  EXPECT_EQ(r.closenessFalse, 0.0f);
  // a present and the nested frame at 0.5: (5 * 1 + 2 * 0.5) / 7.
  auto rows = c.rows("{2.1");
  rows[0].choice = 1;
  rows[1].value = 0.5f;
  r = booleanResult(c.fs.s, f, rows);
  EXPECT_FLOAT_EQ(r.closenessTrue, (5.0f * 1.0f / 7.0f) + (2.0f * 0.5f / 7.0f));
  EXPECT_EQ(r.closenessFalse, 0.0f);
  // a absent decides the frame false.
  rows[0].choice = 2;
  r = booleanResult(c.fs.s, f, rows);
  EXPECT_EQ(r.closenessTrue, 0.0f);
  EXPECT_EQ(r.closenessFalse, 1.0f);
  // The patient's own answers play no part.
  c.kb.setCodeStatus(test::codeIndex(c.kb, "2.1"), status::yes);
  r = booleanResult(c.fs.s, f, c.rows("{2.1"));
  EXPECT_EQ(r.closenessTrue, 0.0f);
}

}  // namespace
}  // namespace zorad
