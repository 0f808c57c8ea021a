// The logic printer: operator precedence shown by parentheses, leaves, list counts, value
// frames with then and else, the browser's wording, damaged logic, and the frame groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inference/logic_printer.h"
#include "app/session.h"
#include "tests/support/kb_fixture.h"

namespace zorad {
namespace {

using test::FixtureSession;
using test::item;
using test::KbFixture;
using test::Pcode;

// Compiles short pieces of postfix logic into frames, prints them back and compares the text with
// the expected wording. The print helper puts one piece into frame {1.1, builds a session from it
// and returns the text with the flag that reports damaged logic. Table tests feed it case by case,
// while tests that need several frames, descriptions or unusual logic build their own session. In
// each of them the frames go into the fixture first, then the fixture is built into the session,
// and only then are frames looked up and printed.
struct Printed {
  std::string text;
  bool ok;
};

// Prints logic compiled into a frame of the given kind over four items A..D.
Printed print(const Pcode& logic, std::uint8_t kind = framekind::boolean) {
  FixtureSession fs;
  KbFixture f;
  std::vector<test::FrameItem> items = {item("2.1"), item("2.2"), item("2.3"), item("3.1")};
  if (kind == framekind::value)
    f.value("{1.1", "v", logic, items);
  else
    f.boolean("{1.1", "b", logic, items);
  // A second frame after it in the pcode area, which must not be printed.
  f.boolean("{1.2", "next", Pcode().isYes(1).isYes(1).orOp().end(), {item("2.1")});
  f.build(fs.s);
  Printed p;
  // The frame is found by its code rather than by an assumed index, and the flag comes back
  // through the pointer.
  p.text = frameLogicText(fs.s.kb, test::frameIndex(fs.s.kb, "{1.1"), &p.ok);
  return p;
}

// The input is postfix, so the printer has to work out the parentheses itself. In "A B C or and"
// the or joins B and C first, then the and meets an operand made by another operator and encloses
// it: A and (B or C). Parentheses appear wherever the joined operators differ, even in (A and B)
// or C, where the usual precedence would not need them. A chain of one operator stays flat.
TEST(LogicPrinter, ParenthesesFollowTheOperators) {
  struct Case {
    const char* what;
    Pcode logic;
    const char* text;
  } cases[] = {
      {"A B and C or", Pcode().isYes(1).isYes(2).andOp().isYes(3).orOp().end(), "(A and B) or C"},
      {"A B C or and", Pcode().isYes(1).isYes(2).isYes(3).orOp().andOp().end(), "A and (B or C)"},
      {"A B and C and", Pcode().isYes(1).isYes(2).andOp().isYes(3).andOp().end(), "A and B and C"},
      {"two ors joined by and", Pcode().isYes(1).isYes(2).orOp().isYes(3).isYes(4).orOp().andOp().end(),
       "(A or B) and (C or D)"},
      {"a single test", Pcode().isYes(2).end(), "B"},
  };
  for (auto& k : cases) {
    Printed p = print(k.logic);
    EXPECT_TRUE(p.ok) << k.what;
    EXPECT_EQ(p.text, k.text) << k.what;
  }
}

// Item numbers count from 1, so 3 prints as C. The cases vary the stored number form as well as
// the operator: codes 9 to 13 print as <>, >=, <=, < and >, and the width or sign of the stored
// number must not show in the text.
TEST(LogicPrinter, Leaves) {
  struct Case {
    Pcode logic;
    const char* text;
  } cases[] = {
      {Pcode().isNo(3).end(), "not C"},
      {Pcode().item(3).f64(40.5).op(10).end(), "C >= 40.5"},
      {Pcode().item(4).u8(7).op(9).end(), "D <> 7"},
      {Pcode().item(4).f32(1.0f / 3.0f).op(13).end(), "D > 0.333"},
      {Pcode().item(4).s16(-12).op(12).end(), "D < -12"},
      {Pcode().item(4).f32(-0.5f).op(11).end(), "D <= -0.5"},
  };
  for (auto& k : cases) EXPECT_EQ(print(k.logic).text, k.text);
  // With 99 as the first argument the result is a bare number. A third keeps six decimals here,
  // but only three in the comparison above.
  EXPECT_EQ(formatOperand(99, 0, 3.0f), "3");
  EXPECT_EQ(formatOperand(99, 0, 0.25f), "0.25");
  EXPECT_EQ(formatOperand(99, 0, 1.0f / 3.0f), "0.333333");
  EXPECT_EQ(formatOperand(99, 0, 0.1f), "0.1");
  EXPECT_EQ(formatOperand(99, 0, 123456.0f), "12345");  // integers are cut to five characters
  // A small first argument selects an item letter instead, 2 giving B, and with 0 as the second
  // argument the value is not shown.
  EXPECT_EQ(formatOperand(2, 0, 0.0f), "B");
  // With 8 as the second argument the value matters: 5 leaves the letter alone, while 2 is written
  // out as an equality.
  EXPECT_EQ(formatOperand(1, 8, 5.0f), "A");
  EXPECT_EQ(formatOperand(1, 8, 2.0f), "A = 2");
}

// Each sep() joins the two topmost texts: A and B become "A, B", then C makes it "A, B, C", and
// the count wraps the finished list. Code 13 is "greater than", so a limit of 1 has to be raised
// by one to read as "2 of".
TEST(LogicPrinter, ListCounts) {
  EXPECT_EQ(print(Pcode().isYes(1).isYes(2).sep().isYes(3).sep().count(2).end()).text, "2 of (A, B, C)");
  // "more than 1" reads as "2 of".
  EXPECT_EQ(print(Pcode().isYes(1).isYes(2).sep().isYes(3).sep().count(1, 13).end()).text, "2 of (A, B, C)");
  // A list inside an and.
  EXPECT_EQ(print(Pcode().isYes(4).isYes(1).isYes(2).sep().count(1).andOp().end()).text, "D and 1 of (A, B)");
}

// Here sep() prints as a plus, not as a list comma, and the raw bytes 4, 5 and 6 print as minus,
// times and divide. Grouping must survive the trip from postfix: B C D 5 6 multiplies C by D
// before dividing, so it prints B / (C * D). The condition before "then" is enclosed even when it
// is a single letter. A yes result prints as 5 and a no result as 1.
TEST(LogicPrinter, ArithmeticInConditionsAndValues) {
  struct Case {
    const char* what;
    Pcode logic;
    const char* text;
  } cases[] = {
      {"sum compared", Pcode().item(1).item(2).sep().u8(5).op(13).end(), "(A + B) > 5"},
      {"then 5", Pcode().isYes(1).then().yes().endExpression(5).finishValue(), "(A) then 5"},
      {"then 5 else 1",
       Pcode().isYes(1).isYes(2).andOp().then().yes().endExpression(5).elseMark().no().endExpression(5).finishValue(),
       "(A and B) then 5 else 1"},
      {"product of a sum", Pcode().isYes(1).then().item(2).item(3).u8(1).sep().raw({5}).endExpression(5).finishValue(),
       "(A) then B * (C + 1)"},
      {"sum times", Pcode().isYes(1).then().item(2).item(3).sep().item(4).raw({5}).endExpression(5).finishValue(),
       "(A) then (B + C) * D"},
      {"quotient of a product", Pcode().isYes(1).then().item(2).item(3).item(4).raw({5, 6}).endExpression(5).finishValue(),
       "(A) then B / (C * D)"},
      {"else expression", Pcode().isYes(1).then().item(4).u8(2).raw({6}).endExpression(5).elseMark()
                              .item(4).u8(1).raw({4}).endExpression(5).finishValue(),
       "(A) then D / 2 else D - 1"},
  };
  for (auto& k : cases) {
    Printed p = print(k.logic, framekind::value);
    EXPECT_TRUE(p.ok) << k.what;
    EXPECT_EQ(p.text, k.text) << k.what;
  }
}

// The browser replaces the constants 5 and 1 with true and false and drops the word "then" in
// front of them. A computed result keeps "then", as v2 and v3 show side by side.
TEST(LogicPrinter, BrowserWording) {
  FixtureSession fs;
  KbFixture f;
  f.boolean("{1.1", "b", Pcode().isYes(1).isNo(2).andOp().end(), {item("2.1"), item("2.2")});
  f.value("{1.2", "v1", Pcode().isYes(1).then().yes().endExpression(5).elseMark().no().endExpression(5).finishValue(),
          {item("2.1")});
  f.value("{1.3", "v2", Pcode().isYes(1).then().yes().endExpression(5).finishValue(), {item("2.1")});
  // The only item is 3.1, yet it prints as A, because letters follow the position in the frame's
  // own item list and not the finding code.
  f.value("{1.4", "v3", Pcode().isYes(1).then().item(1).endExpression(5).finishValue(), {item("3.1")});
  // A bayes frame carries no logic, so both printing functions must return an empty text for it,
  // without even the "if" prefix.
  f.bayes("{1.5", "d", 0.1f, {item("2.1")});
  f.build(fs.s);
  const KnowledgeBase& kb = fs.s.kb;
  EXPECT_EQ(ruleDisplayText(kb, test::frameIndex(kb, "{1.1")), "True if:  A and not B");
  EXPECT_EQ(ruleDisplayText(kb, test::frameIndex(kb, "{1.2")), "Value if:  (A) true else false");
  EXPECT_EQ(ruleDisplayText(kb, test::frameIndex(kb, "{1.3")), "Value if:  (A) true");
  EXPECT_EQ(ruleDisplayText(kb, test::frameIndex(kb, "{1.4")), "Value if:  (A) then A");
  EXPECT_EQ(ruleDisplayText(kb, test::frameIndex(kb, "{1.5")), "");
  EXPECT_EQ(frameLogicText(kb, test::frameIndex(kb, "{1.5")), "");
}

// Only the flag is checked for damaged logic; the text that comes with it is left open. The third
// case has a single text waiting when the and arrives, so there is nothing to join it with.
TEST(LogicPrinter, DamagedLogicIsReported) {
  struct Case {
    const char* what;
    Pcode logic;
  } cases[] = {
      {"unknown opcode", Pcode().isYes(1).raw({7}).end()},
      {"unknown operand form", Pcode().raw({1, 93, 1}).op(8).end()},
      {"join without two texts", Pcode().isYes(1).andOp().end()},
      {"end of expression without 91", Pcode().isYes(1).then().yes().raw({2, 90, 5}).end()},
  };
  for (auto& k : cases) {
    Printed p = print(k.logic, framekind::value);
    EXPECT_FALSE(p.ok) << k.what;
  }
  // Logic that runs to the end of the area without 88 prints what it has.
  FixtureSession fs;
  KbFixture f;
  // No end() is called and no other frame follows, so the area stops right after the or, when "A
  // or B" is already complete.
  f.boolean("{1.1", "b", Pcode().isYes(1).isYes(2).orOp(), {item("2.1"), item("2.2")});
  f.build(fs.s);
  bool ok = false;
  EXPECT_EQ(frameLogicText(fs.s.kb, 0, &ok), "A or B");
  EXPECT_TRUE(ok);
  // A negative second argument must give an empty text. The flag still holds true from the call
  // before, so the next check proves that this call overwrites it.
  EXPECT_FALSE(printFrameLogic(fs.s.kb, -5, framekind::boolean, &ok).size());
  EXPECT_FALSE(ok);
}

// The groups are entered as {1, {3, {4 but expected as abdominal, cardiac, respiratory, so neither
// entry order nor code order would pass. The plain finding 2.1 and the frame {1.1 must stay out of
// the list too.
TEST(LogicPrinter, FrameGroupsSortedByText) {
  FixtureSession fs;
  KbFixture f;
  f.finding("2.1", "fever")
      .finding("{1", "respiratory")
      .finding("{2", "internal")  // second byte 2: not a group
      .finding("{3", "cardiac")
      .finding("{4", "abdominal");
  f.bayes("{1.1", "pneumonia", 0.1f, {item("2.1")});
  // The texts go into the session's own directory before the build, as the expected order depends
  // on them.
  f.writeDescriptions(fs.dir.path());
  f.build(fs.s);
  std::vector<std::int16_t> groups = listFrameGroups(fs.s);
  std::vector<std::int16_t> expected = {test::codeIndex(fs.s.kb, "{4"), test::codeIndex(fs.s.kb, "{3"),
                                        test::codeIndex(fs.s.kb, "{1")};
  EXPECT_EQ(groups, expected);
}

}  // namespace
}  // namespace zorad
