// The logic language: the pcode each form compiles to, that the program's own printer shows the
// compiled logic as it was written, and the kinds the items get from their use.
#include <gtest/gtest.h>

#include "inference/logic_printer.h"
#include "tools/kbc/program_tables.h"
#include "tools/kbc/tests/kbc_test_support.h"

namespace zorad::kbc {
namespace {

using test::compileText;

// A frame {.2.1 over the items a, b, c (findings 2.1 to 2.3; c numeric) with the given logic.
std::string logicSource(const std::string& kind, const std::string& logic) {
  return "code 2 tests \"tests\"\n"
         "code 2.1 a \"finding a\"\n"
         "code 2.2 b \"finding b\"\n"
         "code 2.3 c \"measurement c === (1-10)\" numeric\n"
         "frame {.2.1 rule \"the rule\" " + kind + "\n"
         "  item a tpr 0.4\n  item b\n  item c\n"
         "  logic " + logic + "\nend\n";
}

struct LogicCase {
  const char* name;
  const char* kind;
  const char* logic;
  std::vector<std::uint8_t> pcode;
  const char* printed;  // what the program's printer shows, letters for items
};

void PrintTo(const LogicCase& c, std::ostream* os) { *os << c.logic; }

class LogicForms : public ::testing::TestWithParam<LogicCase> {};

TEST_P(LogicForms, CompileToPcodeThatPrintsBackAsWritten) {
  const LogicCase& c = GetParam();
  auto r = compileText(logicSource(c.kind, c.logic));
  ASSERT_TRUE(r.ok) << r.diags.text();
  EXPECT_EQ(r.kb.files.at("pcode.zrd"), c.pcode);
  ProgramTables t(r.kb.files);
  ASSERT_EQ(t.refusal(), "");
  bool ok = false;
  EXPECT_EQ(frameLogicText(t.kb(), 0, &ok), c.printed);
  EXPECT_TRUE(ok);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LogicForms,
    ::testing::Values(
        LogicCase{"Yes", "boolean", "a", {1, 91, 1, 75, 8, 88}, "A"},
        LogicCase{"No", "boolean", "not a", {1, 91, 1, 71, 8, 88}, "not A"},
        LogicCase{"EqualsFiveIsYes", "boolean", "a = 5", {1, 91, 1, 75, 8, 88}, "A"},
        LogicCase{"ByteConstant", "boolean", "c > 12", {1, 91, 3, 1, 97, 12, 13, 88}, "C > 12"},
        LogicCase{"WordConstant", "boolean", "c <= 300", {1, 91, 3, 1, 96, 1, 44, 11, 88}, "C <= 300"},
        LogicCase{"FloatConstant", "boolean", "c >= 40.5", {1, 91, 3, 1, 98, 0x42, 0x22, 0, 0, 10, 88}, "C >= 40.5"},
        LogicCase{"AndThenOr", "boolean", "a and b or not c",
                  {1, 91, 1, 75, 8, 1, 91, 2, 75, 8, 24, 1, 91, 3, 71, 8, 25, 88}, "(A and B) or not C"},
        LogicCase{"OrInsideAnd", "boolean", "a and (b or c <> 3)",
                  {1, 91, 1, 75, 8, 1, 91, 2, 75, 8, 1, 91, 3, 1, 97, 3, 9, 25, 24, 88}, "A and (B or C <> 3)"},
        LogicCase{"List", "boolean", "2 of (a, not b, c > 4)",
                  {1, 91, 1, 75, 8, 1, 91, 2, 71, 8, 3, 1, 91, 3, 1, 97, 4, 13, 3, 1, 97, 2, 10, 88},
                  "2 of (A, not B, C > 4)"},
        LogicCase{"ListInAnd", "boolean", "a and 2 of (b, c > 4, not c)",
                  {1, 91, 1, 75, 8, 1, 91, 2, 75, 8, 1, 91, 3, 1, 97, 4, 13, 3, 1, 91, 3, 71, 8, 3, 1, 97, 2, 10, 24, 88},
                  "A and 2 of (B, C > 4, not C)"},
        // CONDITION 21 hi lo THEN 2 91 0 22 hi lo ELSE 2 91 0 88: the then-skip leads from the 21
        // to the byte before the else expression.
        LogicCase{"YesNoValue", "value", "(a and b) then 5 else 1",
                  {1, 91, 1, 75, 8, 1, 91, 2, 75, 8, 24, 21, 0, 9, 75, 2, 91, 0, 22, 0, 6, 71, 2, 91, 0, 88},
                  "(A and B) then 5 else 1"},
        LogicCase{"ThenFive", "value", "a then 5", {1, 91, 1, 75, 8, 21, 0, 6, 75, 2, 91, 0, 88}, "(A) then 5"},
        LogicCase{"Arithmetic", "value", "c > 0 then (c - 2) * 3 + a",
                  {1, 91, 3, 1, 97, 0, 13, 21, 0, 20, 1, 91, 3, 1, 97, 2, 4, 1, 97, 3, 5, 1, 91, 1, 3, 2, 91, 0, 88},
                  "(C > 0) then (C - 2) * 3 + A"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogicLanguage, LogicRunsOverSeveralLines) {
  auto r = compileText(
      "code 2 tests \"tests\"\ncode 2.1 a \"a\"\ncode 2.2 b \"b\"\n"
      "frame {.2.1 rule \"rule\" boolean\n  item a\n  item b\n"
      "  logic a and\n        (b or\n         not a)\nend\n");
  ASSERT_TRUE(r.ok) << r.diags.text();
  ProgramTables t(r.kb.files);
  EXPECT_EQ(frameLogicText(t.kb(), 0), "A and (B or not A)");
}

TEST(LogicLanguage, ItemKindsFollowTheirUse) {
  // a is tested for yes, b only for no, c with a range: plain, negated and condition items; the
  // condition record holds the two comparisons.
  auto r = compileText(logicSource("boolean", "a and not b and c >= 3 and c < 8"));
  ASSERT_TRUE(r.ok) << r.diags.text();
  ProgramTables t(r.kb.files);
  const KnowledgeBase& kb = t.kb();
  EXPECT_EQ(kb.itemState(0), 1);
  EXPECT_EQ(kb.itemState(1), 2);
  EXPECT_EQ(kb.itemState(2), 3);
  ASSERT_EQ(kb.conditionCount(), 1);
  EXPECT_EQ(kb.itemDetailIndex(2), 0);
  EXPECT_EQ(kb.condOperator(0), 10);
  EXPECT_FLOAT_EQ(kb.condValue(0), 3.0f);
  EXPECT_EQ(kb.condOperator2(0), 12);
  EXPECT_FLOAT_EQ(kb.condValue2(0), 8.0f);
  EXPECT_FLOAT_EQ(kb.itemTPR(0), 0.4f);
  EXPECT_FLOAT_EQ(kb.itemTPR(1), 0.0f) << "no tpr given: the program weighs the item 0.1";
}

TEST(LogicLanguage, AliasesNameOneCodeTwice) {
  auto r = compileText(
      "code 2 tests \"tests\"\ncode 2.3 c \"c === (1-10)\" numeric\n"
      "frame {.2.1 rule \"rule\" boolean\n  item c as low\n  item c as high\n  logic low < 2 or high > 9\nend\n");
  ASSERT_TRUE(r.ok) << r.diags.text();
  ProgramTables t(r.kb.files);
  EXPECT_EQ(frameLogicText(t.kb(), 0), "A < 2 or B > 9");
  EXPECT_EQ(t.kb().callerCount(t.kb().itemCodeIndex(0)), 2) << "the code is called under both item numbers";
}

}  // namespace
}  // namespace zorad::kbc
