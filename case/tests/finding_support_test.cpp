// The finding support test: likelihood ratios of bayesian slots, the item test in boolean and
// value logic, items judged by an ancestor's slot, and abnormal numeric values.
#include <gtest/gtest.h>

#include "case/finding_support.h"
#include "inference/frame_logic.h"
#include "inference/tests/consult_fixture.h"
#include "app/session.h"

namespace zorad {
namespace {

using test::ConsultSession;
using test::item;
using test::KbFixture;
using test::Pcode;

KbFixture supportKb() {
  KbFixture f;
  f.finding("2.1", "respiratory").finding("2.1.1", "cough").finding("2.1.2", "wheeze").finding("2.1.3", "sputum");
  f.finding("1.10", "history of").finding("1.11.3", "smoking");
  f.numeric("3.1.1", "serum potassium === mEq/L (3.5-5.0)");
  f.bayes("{1.1", "bronchitis", 0.05f,
          {item("2.1.1", 0.8f, 0.2f), item("2.1.2", 0.2f, 0.4f), item("2.1.3", 0.5f, 0.0f), item("1.10", 0.6f, 0.3f),
           item("3.1.1", 0.3f, 0.6f).above(5.0f)});
  // Item 1 tested for yes, item 2 for no, item 3 against a number; item 4 never tested.
  f.boolean("{1.2", "asthma", Pcode().isYes(1).isNo(2).andOp().item(3).u8(4).op(13).andOp().end(),
            {item("2.1.1", 0.5f), item("2.1.2", 0.5f), item("3.1.1", 0.5f), item("2.1", 0.5f)});
  f.bayes("{1.3", "chest disease", 0.05f, {item("2.1", 2.0f / 3, 1.0f / 3)});
  return f;
}

TEST(FindingSupport, ByStatisticsAndByLogic) {
  ConsultSession c;
  c.build(supportKb());
  struct Case {
    const char* frame;
    const char* finding;
    int supports;
  };
  const Case cases[] = {
      {"{1.1", "2.1.1", 1},   // likelihood ratio 4
      {"{1.1", "2.1.2", 0},   // 0.5
      {"{1.1", "2.1.3", 0},   // no false positives: the ratio counts as 0
      {"{1.1", "1.11.3", 1},  // judged by the slot of 1.10: 1.10 and 1.11 are one question
      {"{1.1", "6.1.1", 0},   // not an item of the frame at all (and no such code)
      {"{1.2", "2.1.1", 1},   // tested against "K"
      {"{1.2", "2.1.2", 0},   // tested against "G"
      {"{1.2", "3.1.1", 1},   // tested against a number
      {"{1.2", "2.1", 0},     // never tested
      {"{1.3", "2.1.2", 1},   // below the slot's code: judged by it
      {"2.1.1", "2.1.1", 0},  // not a frame
  };
  for (const Case& k : cases) {
    const std::int16_t item = c.kb.findCode(test::parseCode(k.finding).data(), kCodeSize);
    if (item < 0) {
      EXPECT_STREQ(k.finding, "6.1.1");
      continue;
    }
    EXPECT_EQ(findingSupportsFrame(c.s, c.code(k.frame), item), k.supports) << k.frame << " " << k.finding;
  }
}

TEST(FindingSupport, AnAbnormalValueSupportsLogicFramesAndCountsItsRatioInBayesianOnes) {
  ConsultSession c;
  c.build(supportKb());
  c.kb.setCodeStatus(c.code("3.1.1"), status::value);
  c.kb.setCodeValue(c.code("3.1.1"), 6.2f);
  EXPECT_EQ(findingSupportsFrame(c.s, c.code("{1.1"), c.code("3.1.1")), 0) << "ratio 0.5 even when abnormal";
  EXPECT_EQ(findingSupportsFrame(c.s, c.code("{1.2"), c.code("3.1.1")), 1);
}

TEST(FindingSupport, LogicScanStaysInsideThePcode) {
  KbFixture f;
  f.finding("2.1.1", "cough");
  // The frame's logic ends right after the item operand.
  f.boolean("{1.1", "cut", Pcode().raw({1, 91, 1}), {item("2.1.1", 0.5f)});
  ConsultSession c;
  c.build(f);
  EXPECT_EQ(pcodeByteAfterItem(c.kb, c.frame("{1.1"), 1), -1);
  EXPECT_EQ(findingSupportsFrame(c.s, c.code("{1.1"), c.code("2.1.1")), 1) << "no G follows";
  EXPECT_FALSE(pcodeTestsItem(c.kb, c.frame("{1.1"), 1, pcodeop::yes));
}

}  // namespace
}  // namespace zorad
