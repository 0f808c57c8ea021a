// The frame-logic interpreter: closeness to true and false of and-groups, or, lists and nested
// frames; the hypothetical, item and condition modes; value expressions and value frames; and
// damaged logic refused without reading outside the pcode area or the stacks.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "inference/frame_logic.h"
#include "app/session.h"
#include "tests/support/kb_fixture.h"

namespace zorad {
namespace {

using test::FixtureSession;
using test::item;
using test::FrameItem;
using test::KbFixture;
using test::Pcode;

constexpr const char* kErrorText = "An error was encountered in the frame logic code.";

// One boolean frame {1.1 over the given items, plus a bayesian frame {2.1 that the items may
// nest; statuses and values are set per test.
struct LogicCase {
  FixtureSession fs;
  KnowledgeBase& kb = fs.s.kb;
  std::int16_t frame = -1;

  LogicCase(const Pcode& logic, std::vector<FrameItem> items, std::uint8_t kind = framekind::boolean) {
    KbFixture f;
    f.numeric("3.1", "potassium");
    f.bayes("{2.1", "nested", 0.1f, {item("2.9", 0.5f, 0.5f)});
    if (kind == framekind::value)
      f.value("{1.1", "rule", logic, std::move(items));
    else
      f.boolean("{1.1", "rule", logic, std::move(items));
    f.build(fs.s);
    frame = test::frameIndex(kb, "{1.1");
  }

  void set(const std::string& code, std::uint8_t st, float value = 0.0f) {
    const std::int16_t ci = test::codeIndex(kb, code);
    kb.setCodeStatus(ci, st);
    kb.setCodeValue(ci, value);
  }
  void nested(float ctt, float ctf) {
    const std::int16_t f = test::frameIndex(kb, "{2.1");
    kb.setCodeStatus(test::codeIndex(kb, "{2.1"), status::yes);
    kb.setClosenessToTrue(f, ctt);
    kb.setClosenessToFalse(f, ctf);
  }

  struct Result {
    float t, f;
    int error;
    std::int32_t stop;
  };
  Result run(int mode = kLogicNormal, const std::vector<float>& values = {}, float inT = -7, float inF = -7) {
    Result r{inT, inF, -1, 0};
    r.stop = runFrameLogic(fs.s, kb.frameFirstSlot(frame), kb.frameItemCount(frame),
                           kb.framePcodeOffset(frame), r.t, r.f, mode,
                           values.empty() ? nullptr : values.data(), &r.error);
    return r;
  }
};

// The weighted mean of an and-group as the interpreter forms it.
float groupMean(std::vector<std::pair<float, float>> weightDegree) {
  float sumR = 0, d = 0;
  for (auto [w, _] : weightDegree) sumR += 1.0f / w;
  for (auto [w, deg] : weightDegree) d += (1.0f / w) * deg / sumR;
  return d;
}

TEST(FrameLogic, AndGroupAveragesByInverseFrequency) {
  // a = yes (weight 0.2), b unknown (weight 0.5): (5 * 1 + 2 * 0) / 7.
  LogicCase c(Pcode().isYes(1).isYes(2).andOp().end(), {item("2.1", 0.2f), item("2.2", 0.5f)});
  c.set("2.1", status::yes, 5.0f);
  c.set("2.2", status::unknown, -1.0f);
  auto r = c.run();
  EXPECT_EQ(r.error, 0);
  EXPECT_FLOAT_EQ(r.t, 5.0f / 7.0f);
  EXPECT_EQ(r.f, 0.0f);
  EXPECT_TRUE(c.fs.ui.messages.empty());
}

TEST(FrameLogic, DecidedFalseElementVetoesTheGroup) {
  LogicCase c(Pcode().isYes(1).isYes(2).andOp().end(), {item("2.1", 0.2f), item("2.2", 0.5f)});
  c.set("2.1", status::yes, 5.0f);
  c.set("2.2", status::no, 1.0f);
  auto r = c.run();
  EXPECT_EQ(r.t, 0.0f);
  EXPECT_EQ(r.f, 1.0f);
}

TEST(FrameLogic, NegatedTestOfAnOpenItemWeighsOneMinusItsFrequency) {
  // x = G with x unknown contributes degree 0 with weight 1 - 0.8 = 0.2; y = yes, weight 0.5.
  LogicCase c(Pcode().isNo(1).isYes(2).andOp().end(), {item("2.1", 0.8f), item("2.2", 0.5f)});
  c.set("2.1", status::unknown, -1.0f);
  c.set("2.2", status::yes, 5.0f);
  auto r = c.run();
  EXPECT_FLOAT_EQ(r.t, groupMean({{0.2f, 0.0f}, {0.5f, 1.0f}}));
  EXPECT_EQ(r.f, 0.0f);
}

TEST(FrameLogic, OrOnTheFalseSideIsAWeightedGroup) {
  // a no (weight 0.2), b unknown (0.5): nothing is true; on the false side both count as
  // negated (1 - weight).
  LogicCase c(Pcode().isYes(1).isYes(2).orOp().end(), {item("2.1", 0.2f), item("2.2", 0.5f)});
  c.set("2.1", status::no, 1.0f);
  c.set("2.2", status::unknown, -1.0f);
  auto r = c.run();
  EXPECT_EQ(r.t, 0.0f);
  EXPECT_FLOAT_EQ(r.f, groupMean({{0.8f, 1.0f}, {0.5f, 0.0f}}));
  // One true branch decides the or.
  c.set("2.2", status::yes, 5.0f);
  r = c.run();
  EXPECT_EQ(r.t, 1.0f);
  EXPECT_EQ(r.f, 0.0f);
}

TEST(FrameLogic, NearlyTrueOrClearsItsFalseSide) {
  // a (a nested frame at 0.985 true) or b (answered no): the true side is 0.985, above 0.98,
  // so the two false degrees of the or are cleared instead of averaging to about 0.5.
  LogicCase c(Pcode().isYes(1).isYes(2).orOp().end(), {item("{2.1", 0.5f), item("2.1", 0.5f)});
  c.nested(0.985f, 0.0f);
  c.set("2.1", status::no, 1.0f);
  auto r = c.run();
  EXPECT_FLOAT_EQ(r.t, 0.985f);
  EXPECT_EQ(r.f, 0.0f);
  // At 0.98 the false side stays the group of the two.
  c.nested(0.98f, 0.0f);
  r = c.run();
  EXPECT_FLOAT_EQ(r.t, 0.98f);
  EXPECT_FLOAT_EQ(r.f, groupMean({{0.5f, 0.0f}, {0.5f, 1.0f}}));
}

TEST(FrameLogic, AndOfOrsAndNestedGroups) {
  // a and (b or c), a yes, b no, c unknown: the or gives 0 true, the and averages it with a.
  LogicCase c(Pcode().isYes(1).isYes(2).isYes(3).orOp().andOp().end(),
              {item("2.1", 0.5f), item("2.2", 0.25f), item("2.3", 0.4f)});
  c.set("2.1", status::yes, 5.0f);
  c.set("2.2", status::no, 1.0f);
  c.set("2.3", status::unknown, -1.0f);
  auto r = c.run();
  // The or keeps the larger true degree (c's 0, undecided: b's decision does not survive).
  EXPECT_FLOAT_EQ(r.t, groupMean({{0.5f, 1.0f}, {0.25f, 0.0f}}));
  // (a and b) and c written as a b and c and: one flat group of three.
  LogicCase flat(Pcode().isYes(1).isYes(2).andOp().isYes(3).andOp().end(),
                 {item("2.1", 0.5f), item("2.2", 0.25f), item("2.3", 0.4f)});
  flat.set("2.1", status::yes, 5.0f);
  flat.set("2.2", status::yes, 5.0f);
  flat.set("2.3", status::unknown, -1.0f);
  r = flat.run();
  EXPECT_FLOAT_EQ(r.t, groupMean({{0.5f, 1.0f}, {0.25f, 1.0f}, {0.4f, 0.0f}}));
}

TEST(FrameLogic, NormalValueNeverSatisfiesAComparison) {
  for (std::uint8_t op = 8; op <= 13; ++op) {
    LogicCase c(Pcode().item(1).u8(2).op(op).end(), {item("3.1", 0.5f)});
    c.set("3.1", status::value, -3.0f);
    auto r = c.run();
    EXPECT_EQ(r.t, 0.0f) << int(op);
    EXPECT_EQ(r.f, 1.0f) << int(op);
  }
}

TEST(FrameLogic, NumericComparisons) {
  struct Case {
    std::uint8_t op;
    float x;
    bool holds;
  } cases[] = {{8, 4.0f, true}, {9, 4.0f, false}, {10, 4.0f, true}, {10, 3.9f, false},
               {11, 4.0f, true}, {12, 4.0f, false}, {13, 4.5f, true}, {13, 4.0f, false}};
  for (const Case& k : cases) {
    LogicCase c(Pcode().item(1).f32(4.0f).op(k.op).end(), {item("3.1", 0.5f)});
    c.set("3.1", status::value, k.x);
    auto r = c.run();
    EXPECT_EQ(r.t, k.holds ? 1.0f : 0.0f) << int(k.op) << " " << k.x;
    EXPECT_EQ(r.f, k.holds ? 0.0f : 1.0f) << int(k.op) << " " << k.x;
  }
  // A numeric finding without a value counts as unknown, whatever its yes/no status says.
  LogicCase c(Pcode().item(1).u8(4).op(10).end(), {item("3.1", 0.5f)});
  c.set("3.1", status::yes, 9.0f);
  auto r = c.run();
  EXPECT_EQ(r.t, 0.0f);
  EXPECT_EQ(r.f, 0.0f);
}

TEST(FrameLogic, ConstantFormsAllDecode) {
  struct Case {
    Pcode constant;
    float x;  // a value equal to the constant
  };
  std::vector<Case> cases = {{Pcode().f64(40.5), 40.5f},  {Pcode().s16(-300), -300.0f},
                             {Pcode().s16(1000), 1000.0f}, {Pcode().u8(200), 200.0f},
                             {Pcode().f32(0.25f), 0.25f}};
  for (const Case& k : cases) {
    LogicCase c(Pcode().item(1).append(k.constant).op(8).end(), {item("3.1", 0.5f)});
    c.set("3.1", status::value, k.x);
    auto r = c.run();
    EXPECT_EQ(r.error, 0) << k.x;
    EXPECT_EQ(r.t, 1.0f) << k.x;
  }
}

TEST(FrameLogic, RangeOfOneItemHoldsOnlyWhenBothEndsHold) {
  Pcode range = Pcode().item(1).u8(2).op(10).item(1).u8(5).op(11).andOp().end();
  for (auto [x, t, f] : {std::tuple{3.0f, 1.0f, 0.0f}, {7.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}}) {
    LogicCase c(range, {item("3.1", 0.5f)});
    c.set("3.1", status::value, x);
    auto r = c.run();
    EXPECT_EQ(r.t, t) << x;
    EXPECT_EQ(r.f, f) << x;
  }
}

TEST(FrameLogic, ListKeepsTheBestElements) {
  // 2 of (a, b, c): a yes (w 0.5), b unknown (w 0.4), c a nested frame at 0.6 true, 0.3 false
  // (w 0.25). True side keeps a and c; false side keeps the 3 - 2 + 1 = 2 best false degrees.
  Pcode logic = Pcode().isYes(1).isYes(2).sep().isYes(3).sep().count(2).end();
  LogicCase c(logic, {item("2.1", 0.5f), item("2.2", 0.4f), item("{2.1", 0.25f)});
  c.set("2.1", status::yes, 5.0f);
  c.set("2.2", status::unknown, -1.0f);
  c.nested(0.6f, 0.3f);
  auto r = c.run();
  EXPECT_EQ(r.error, 0);
  EXPECT_FLOAT_EQ(r.t, groupMean({{0.5f, 1.0f}, {0.25f, 0.6f}}));
  // c's false 0.3 first, then a and b at 0 by weight: a (0.5). Both count as negated.
  EXPECT_FLOAT_EQ(r.f, groupMean({{0.75f, 0.3f}, {0.5f, 0.0f}}));

  // "> 1" is "at least 2".
  Pcode above = Pcode().isYes(1).isYes(2).sep().isYes(3).sep().count(1, 13).end();
  LogicCase d(above, {item("2.1", 0.5f), item("2.2", 0.4f), item("{2.1", 0.25f)});
  d.set("2.1", status::yes, 5.0f);
  d.set("2.2", status::unknown, -1.0f);
  d.nested(0.6f, 0.3f);
  auto q = d.run();
  EXPECT_FLOAT_EQ(q.t, r.t);
  EXPECT_FLOAT_EQ(q.f, r.f);

  // 1 of (...) keeps the single best element.
  Pcode one = Pcode().isYes(1).isYes(2).sep().isYes(3).sep().count(1).end();
  LogicCase e(one, {item("2.1", 0.5f), item("2.2", 0.4f), item("{2.1", 0.25f)});
  e.set("2.1", status::no, 1.0f);
  e.set("2.2", status::unknown, -1.0f);
  e.nested(0.6f, 0.3f);
  q = e.run();
  EXPECT_FLOAT_EQ(q.t, 0.6f);
}

TEST(FrameLogic, AndGroupAsListElementCountsAsOneElement) {
  // 2 of ((a and b), c, d) with a and b yes, c no, d unknown: the group is one true element.
  Pcode logic = Pcode().isYes(1).isYes(2).andOp().isYes(3).sep().isYes(4).sep().count(2).end();
  LogicCase c(logic, {item("2.1", 0.5f), item("2.2", 0.5f), item("2.3", 0.5f), item("2.4", 0.5f)});
  c.set("2.1", status::yes, 5.0f);
  c.set("2.2", status::yes, 5.0f);
  c.set("2.3", status::no, 1.0f);
  c.set("2.4", status::unknown, -1.0f);
  auto r = c.run();
  EXPECT_EQ(r.error, 0);
  EXPECT_FLOAT_EQ(r.t, 0.5f);
  EXPECT_FLOAT_EQ(r.f, 0.5f);
}

TEST(FrameLogic, NestedFrameDegreesAndTheFinalCleanUp) {
  struct Case {
    bool testNo;
    float ctt, ctf, t, f;
  } cases[] = {
      {false, 0.6f, 0.2f, 0.6f, 0.2f},
      {true, 0.6f, 0.2f, 0.2f, 0.6f},     // "is no" swaps the two degrees
      {false, 0.995f, 0.1f, 1.0f, 0.0f},  // at 0.99 or above the frame is decided
      {false, 0.3f, 0.992f, 0.0f, 1.0f},
  };
  for (const Case& k : cases) {
    Pcode logic = k.testNo ? Pcode().isNo(1).end() : Pcode().isYes(1).end();
    LogicCase c(logic, {item("{2.1", 0.5f)});
    c.nested(k.ctt, k.ctf);
    auto r = c.run();
    EXPECT_FLOAT_EQ(r.t, k.t) << k.ctt << " " << k.ctf;
    EXPECT_FLOAT_EQ(r.f, k.f) << k.ctt << " " << k.ctf;
  }
}

TEST(FrameLogic, HypotheticalModeReadsTheCallersValues) {
  Pcode logic = Pcode().isYes(1).item(2).u8(50).op(10).andOp().isYes(3).andOp().end();
  std::vector<FrameItem> items = {item("2.1", 0.5f), item("3.1", 0.5f), item("{2.1", 0.5f)};
  struct Case {
    std::vector<float> values;
    float t, f;
  } cases[] = {
      {{-2.0f, -2.0f, -2.0f}, 0.0f, 0.0f},                     // nothing given
      {{5.0f, 5.0f, 0.7f}, groupMean({{0.5f, 1}, {0.5f, 1}, {0.5f, 0.7f}}), 0.0f},
      {{5.0f, 1.0f, 0.7f}, 0.0f, 1.0f},                        // 1.0 fails the ">=" test
      {{5.0f, 60.0f, -0.4f}, groupMean({{0.5f, 1}, {0.5f, 1}, {0.5f, 0}}), 0.4f},
  };
  for (const Case& k : cases) {
    LogicCase c(logic, items);
    // The tables say otherwise; mode 200 ignores them.
    c.set("2.1", status::no, 1.0f);
    c.nested(0.0f, 1.0f);
    auto r = c.run(kLogicHypothetical, k.values);
    EXPECT_EQ(r.error, 0);
    EXPECT_FLOAT_EQ(r.t, k.t) << k.values[0] << " " << k.values[1] << " " << k.values[2];
    EXPECT_FLOAT_EQ(r.f, k.f) << k.values[0] << " " << k.values[1] << " " << k.values[2];
  }
}

TEST(FrameLogic, ItemModeAndConditionMode) {
  Pcode logic = Pcode().isYes(1).isYes(2).andOp().end();
  LogicCase c(logic, {item("2.1", 0.2f), item("2.2", 0.8f)});
  c.set("2.1", status::yes, 5.0f);
  c.set("2.2", status::unknown, -1.0f);
  // Item 2 takes the caller's degrees (as if it were half true).
  auto r = c.run(2, {}, 0.5f, 0.0f);
  EXPECT_FLOAT_EQ(r.t, groupMean({{0.2f, 1.0f}, {0.8f, 0.5f}}));
  // The condition of a value frame weighs every item 0.5.
  r = c.run(kLogicCondition);
  EXPECT_FLOAT_EQ(r.t, 0.5f);
  // A weight of 0 counts as 0.1.
  LogicCase z(logic, {item("2.1", 0.0f), item("2.2", 0.5f)});
  z.set("2.1", status::yes, 5.0f);
  z.set("2.2", status::unknown, -1.0f);
  r = z.run();
  EXPECT_FLOAT_EQ(r.t, groupMean({{0.1f, 1.0f}, {0.5f, 0.0f}}));
}

TEST(FrameLogic, StatusesThatLeaveATestOpen) {
  for (std::uint8_t st : {0, 3, 5, 11, 12, 22, 24, 29}) {
    LogicCase c(Pcode().isYes(1).end(), {item("2.1", 0.5f)});
    c.set("2.1", st, 5.0f);
    auto r = c.run();
    EXPECT_EQ(r.t, 0.0f) << int(st);
    EXPECT_EQ(r.f, 0.0f) << int(st);
  }
  // Determined answers read modulo 10.
  for (auto [st, t] : {std::pair{31, 1.0f}, {32, 0.0f}, {1, 1.0f}, {2, 0.0f}}) {
    LogicCase c(Pcode().isYes(1).end(), {item("2.1", 0.5f)});
    c.set("2.1", static_cast<std::uint8_t>(st), 0.0f);
    EXPECT_EQ(c.run().t, t) << st;
  }
}

// Damaged logic: the interpreter stops with an error, shows the message once, leaves the two
// outputs as they were and reads nothing outside the pcode area.
TEST(FrameLogic, DamagedLogicIsRefused) {
  std::vector<std::uint8_t> tooDeep;
  for (int k = 0; k < kLogicStackEntries + 1; ++k) tooDeep.insert(tooDeep.end(), {1, 91, 1, 75, 8});
  tooDeep.push_back(88);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int error;
  } cases[] = {
      {"unknown opcode", {1, 91, 1, 75, 8, 7, 88}, logicerror::opcode},
      {"operand form", {1, 92, 1, 75, 8, 88}, logicerror::operandForm},
      {"no value operand", {1, 91, 1, 24, 88}, logicerror::valueOperand},
      {"comparison outside 8..13", {1, 91, 1, 75, 14, 88}, logicerror::valueOperand},
      {"and without two operands", {1, 91, 1, 75, 8, 24, 88}, logicerror::stack},
      {"or on an empty stack", {25, 88}, logicerror::stack},
      {"list separator alone", {1, 91, 1, 75, 8, 3, 1, 97, 1, 10, 88}, logicerror::stack},
      {"list count operator", {1, 91, 1, 75, 8, 1, 91, 2, 75, 8, 3, 1, 97, 1, 8, 88}, logicerror::listCount},
      {"list count too large", {1, 91, 1, 75, 8, 1, 91, 2, 75, 8, 3, 1, 97, 5, 10, 88}, logicerror::listCount},
      {"item the frame lacks", {1, 91, 9, 75, 8, 88}, logicerror::unknownItem},
      {"nothing to report", {88}, logicerror::stack},
      {"too many entries", tooDeep, logicerror::stack},
      // The area ends inside an instruction (nothing follows these bytes in the area).
      {"truncated item operand", {1, 91}, logicerror::outOfArea},
      {"truncated constant", {1, 91, 1, 1, 98, 0x40}, logicerror::valueOperand},
      {"truncated list count", {1, 91, 1, 75, 8, 1, 91, 2, 75, 8, 3, 1, 97}, logicerror::valueOperand},
  };
  for (const Case& k : cases) {
    Pcode logic;
    for (auto b : k.bytes) logic.raw({b});
    LogicCase c(logic, {item("2.1", 0.5f), item("2.2", 0.5f)});
    c.set("2.1", status::yes, 5.0f);
    c.set("2.2", status::yes, 5.0f);
    auto r = c.run(kLogicNormal, {}, 0.25f, 0.75f);
    EXPECT_EQ(r.error, k.error) << k.what;
    EXPECT_EQ(r.t, 0.25f) << k.what;
    EXPECT_EQ(r.f, 0.75f) << k.what;
    ASSERT_EQ(c.fs.ui.messages.size(), 1u) << k.what;
    EXPECT_EQ(c.fs.ui.messages[0].text, kErrorText);
    EXPECT_EQ(c.fs.ui.messages[0].caption, "Zorad Application");
  }
}

TEST(FrameLogic, OffsetOutsideTheAreaIsRefused) {
  LogicCase c(Pcode().isYes(1).end(), {item("2.1", 0.5f)});
  for (std::int32_t offset : {-1, c.kb.pcodeLastOffset + 1, 1 << 30}) {
    float t = 0.3f, f = 0.4f;
    int error = 0;
    runFrameLogic(c.fs.s, c.kb.frameFirstSlot(c.frame), 1, offset, t, f, kLogicNormal, nullptr, &error);
    EXPECT_EQ(error, logicerror::outOfArea) << offset;
    EXPECT_EQ(t, 0.3f);
    EXPECT_EQ(f, 0.4f);
  }
}

TEST(FrameLogic, StopsAtTheEndOfTheLogicPart) {
  // The logic ends at a 21; what follows belongs to another part and is not read.
  LogicCase c(Pcode().isYes(1).endPart().raw({7, 7, 7}), {item("2.1", 0.5f)});
  c.set("2.1", status::yes, 5.0f);
  auto r = c.run();
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.t, 1.0f);
  EXPECT_EQ(r.stop, c.kb.framePcodeOffset(c.frame) + 5);
  EXPECT_EQ(c.kb.pcodeAt(r.stop)[0], pcodeop::endPart);
}

TEST(FrameLogic, DecodeOperandLengths) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    int length;
    float value;
  } cases[] = {
      {{75, 8}, 2, 5.0f},
      {{71, 9}, 2, 1.0f},
      {{1, 95, 0x40, 0x44, 0x40, 0, 0, 0, 0, 0, 10}, 11, 40.5f},
      {{1, 96, 0xFF, 0x38, 12}, 5, -200.0f},
      {{1, 97, 7, 13}, 4, 7.0f},
      {{1, 98, 0x3E, 0x80, 0, 0, 11}, 7, 0.25f},
      {{1, 91, 1, 8}, 0, 0.0f},  // an item operand is not a value operand
      {{1, 97, 7}, 0, 0.0f},     // no operator left
      {{24, 8}, 0, 0.0f},
  };
  for (const Case& k : cases) {
    float v = 0;
    std::uint8_t op = 0;
    const int n = decodeOperand(k.bytes.data(), static_cast<std::int32_t>(k.bytes.size()), v, op);
    EXPECT_EQ(n, k.length);
    if (n) {
      EXPECT_EQ(v, k.value);
      EXPECT_EQ(op, k.bytes.back());
    }
  }
}

// --- value expressions and value frames ---

struct ExpressionCase {
  LogicCase c;
  explicit ExpressionCase(const Pcode& expr)
      : c(expr, {item("3.1", 0.5f), item("2.1", 0.5f), item("{2.1", 0.5f)}, framekind::value) {}
  std::pair<int, std::optional<float>> eval() {
    float result = -99.0f;
    bool reached = false;
    const int err = evaluateValueExpression(c.fs.s, c.kb.frameFirstSlot(c.frame), 3,
                                            c.kb.framePcodeOffset(c.frame), result, &reached);
    return {err, reached ? std::optional<float>(result) : std::nullopt};
  }
};

TEST(ValueExpression, Arithmetic) {
  struct Case {
    const char* what;
    Pcode expr;
    float k;  // value of item 1 (numeric, status 4)
    float expected;
  } cases[] = {
      {"a + 2 * 3", Pcode().item(1).u8(2).u8(3).raw({5}).sep().endExpression(9), 4.0f, 10.0f},
      {"(a - 1) / 2", Pcode().item(1).u8(1).raw({4}).u8(2).raw({6}).endExpression(9), 5.0f, 2.0f},
      {"a / 0", Pcode().item(1).u8(0).raw({6}).endExpression(9), 5.0f, 0.0f},
      {"normal counts as 0", Pcode().item(1).u8(2).sep().endExpression(9), -3.0f, 2.0f},
      {"K and G", Pcode().yes().no().raw({4}).endExpression(9), 0.0f, 4.0f},
      {"double and float", Pcode().f64(1.5).f32(0.25f).sep().endExpression(9), 0.0f, 1.75f},
      {"negative s16", Pcode().s16(-7).item(1).raw({5}).endExpression(9), 2.0f, -14.0f},
  };
  for (auto& k : cases) {
    ExpressionCase e(k.expr);
    e.c.set("3.1", status::value, k.k);
    auto [err, v] = e.eval();
    EXPECT_EQ(err, 0) << k.what;
    ASSERT_TRUE(v.has_value()) << k.what;
    EXPECT_FLOAT_EQ(*v, k.expected) << k.what;
  }
}

TEST(ValueExpression, ItemValues) {
  struct Case {
    const char* what;
    std::uint8_t n;
    std::uint8_t st;
    float value;
    float expected;
  } cases[] = {
      {"numeric value", 1, status::value, 7.5f, 7.5f},
      {"numeric without value", 1, status::yes, 7.5f, 0.0f},
      {"unset", 1, 0, 7.5f, 0.0f},
      {"hidden", 1, 14, 7.5f, 0.0f},
      {"not applicable", 2, 5, 5.0f, 0.0f},
      {"yes", 2, status::yes, 0.0f, 5.0f},
      {"no", 2, status::no, 0.0f, 1.0f},
      {"determined yes", 2, 31, 0.0f, 5.0f},
      {"nested frame: closeness to true", 3, status::yes, 0.0f, 0.6f},
  };
  for (auto& k : cases) {
    ExpressionCase e(Pcode().item(k.n).endExpression(9));
    const char* code = k.n == 1 ? "3.1" : k.n == 2 ? "2.1" : "{2.1";
    if (k.n == 3) e.c.nested(0.6f, 0.1f);
    e.c.set(code, k.st, k.value);
    auto [err, v] = e.eval();
    EXPECT_EQ(err, 0) << k.what;
    ASSERT_TRUE(v.has_value()) << k.what;
    EXPECT_FLOAT_EQ(*v, k.expected) << k.what;
  }
}

TEST(ValueExpression, ErrorsAndMissingResult) {
  std::vector<std::uint8_t> deep;
  for (int k = 0; k < kValueStackEntries + 1; ++k) deep.insert(deep.end(), {1, 97, 1});
  deep.insert(deep.end(), {2, 91, 9});
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int error;
  } cases[] = {
      {"and", {1, 97, 1, 1, 97, 2, 24, 2, 91, 9}, logicerror::expressionAnd},
      {"or", {1, 97, 1, 1, 97, 2, 25, 2, 91, 9}, logicerror::expressionOr},
      {"unknown opcode", {1, 97, 1, 9, 2, 91, 9}, logicerror::opcode},
      {"operand form", {1, 93, 1, 2, 91, 9}, logicerror::operandForm},
      {"end not followed by 91", {1, 97, 1, 2, 90, 9}, logicerror::expressionEnd},
      {"add with one value", {1, 97, 1, 3, 2, 91, 9}, logicerror::stack},
      {"result of nothing", {2, 91, 9}, logicerror::stack},
      {"too many values", deep, logicerror::stack},
      {"truncated constant", {1, 98, 0x3E}, logicerror::outOfArea},
  };
  for (auto& k : cases) {
    Pcode expr;
    for (auto b : k.bytes) expr.raw({b});
    ExpressionCase e(expr);
    auto [err, v] = e.eval();
    EXPECT_EQ(err, k.error) << k.what;
    EXPECT_FALSE(v.has_value()) << k.what;
    EXPECT_TRUE(e.c.fs.ui.messages.empty()) << k.what;
  }
  // Reaching 88 without a result is no error, but there is no result either.
  ExpressionCase e(Pcode().u8(3).end());
  auto [err, v] = e.eval();
  EXPECT_EQ(err, 0);
  EXPECT_FALSE(v.has_value());
}

// A value frame over a yes/no finding a (item 1) and a numeric b (item 2).
struct ValueFrameCase {
  LogicCase c;
  explicit ValueFrameCase(const Pcode& logic)
      : c(logic, {item("2.1", 0.5f), item("3.1", 0.5f)}, framekind::value) {}
  ValueFrameRun run() {
    return runValueFrame(c.fs.s, c.kb.frameFirstSlot(c.frame), 2, c.kb.framePcodeOffset(c.frame));
  }
};

TEST(ValueFrame, ThenFiveChoosesYesNoOrNothing) {
  Pcode logic = Pcode().isYes(1).then().yes().endExpression(3).finishValue();
  for (auto [st, determined, value] : {std::tuple{status::yes, true, 5.0f}, {status::no, true, 1.0f},
                                       {status::unknown, false, 0.0f}}) {
    ValueFrameCase v(logic);
    v.c.set("2.1", st, 0.0f);
    ValueFrameRun r = v.run();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.determined, determined) << int(st);
    EXPECT_EQ(r.value, value) << int(st);
  }
}

TEST(ValueFrame, BranchThresholdIsAboveNinePointNineNine) {
  ValueFrameCase v(Pcode().isYes(1).then().yes().endExpression(3).finishValue());
  const std::int32_t then = v.c.kb.framePcodeOffset(v.c.frame) + 5;
  ASSERT_EQ(v.c.kb.pcodeAt(then)[0], pcodeop::endPart);
  for (auto [t, determined] : {std::pair{0.9995f, true}, {0.999f, false}}) {
    ValueFrameRun r;
    r.closenessTrue = t;
    EXPECT_TRUE(chooseValueBranch(v.c.fs.s, v.c.kb.frameFirstSlot(v.c.frame), 2, then, r));
    EXPECT_EQ(r.determined, determined) << t;
    if (determined) {
      EXPECT_EQ(r.value, 5.0f);
    }
  }
}

TEST(ValueFrame, ThenAndElseExpressions) {
  // if a then b * 2 else b - 1
  Pcode logic = Pcode().isYes(1).then().item(2).u8(2).raw({5}).endExpression(3).elseMark()
                    .item(2).u8(1).raw({4}).endExpression(3).finishValue();
  struct Case {
    std::uint8_t a;
    bool determined;
    float value;
  } cases[] = {{status::yes, true, 8.0f}, {status::no, true, 3.0f}, {status::unknown, true, 3.0f}};
  for (const Case& k : cases) {
    ValueFrameCase v(logic);
    v.c.set("2.1", k.a, 0.0f);
    v.c.set("3.1", status::value, 4.0f);
    ValueFrameRun r = v.run();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.determined, k.determined) << int(k.a);
    EXPECT_FLOAT_EQ(r.value, k.value) << int(k.a);
  }
  // Without an else part a false condition leaves the value undetermined.
  ValueFrameCase v(Pcode().isYes(1).then().item(2).endExpression(3).finishValue());
  v.c.set("2.1", status::no, 1.0f);
  v.c.set("3.1", status::value, 4.0f);
  ValueFrameRun r = v.run();
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.determined);
  EXPECT_EQ(r.closenessFalse, 1.0f);
}

TEST(ValueFrame, DamagedSkipOrExpressionIsReported) {
  // The then-skip points past the area.
  ValueFrameCase v(Pcode().isYes(1).raw({21, 0x7F, 0x00}).item(2).endExpression(3).end());
  v.c.set("2.1", status::no, 1.0f);
  ValueFrameRun r = v.run();
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.determined);
  // A damaged then expression.
  ValueFrameCase w(Pcode().isYes(1).then().item(2).raw({24}).endExpression(3).finishValue());
  w.c.set("2.1", status::yes, 5.0f);
  EXPECT_FALSE(w.run().ok);
}

TEST(ValueFrame, YesNoValueFrames) {
  struct Case {
    Pcode logic;
    bool yesNo;
  } cases[] = {
      {Pcode().isYes(1).then().yes().endExpression(3).finishValue(), true},
      {Pcode().isYes(1).then().yes().endExpression(3).elseMark().no().endExpression(3).finishValue(), true},
      {Pcode().isYes(1).then().item(2).u8(1).sep().endExpression(3).finishValue(), false},
  };
  for (auto& k : cases) {
    ValueFrameCase v(k.logic);
    EXPECT_EQ(isYesNoValueFrame(v.c.kb, v.c.frame), k.yesNo);
  }
  LogicCase b(Pcode().isYes(1).end(), {item("2.1")});
  EXPECT_FALSE(isYesNoValueFrame(b.kb, b.frame));
}

}  // namespace
}  // namespace zorad
