// The readers of the normal range in a finding's text: the condition an entered value is
// checked against, and the range values are drawn from and shown with.
#include "kb/value_range.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kb/le_bytes.h"
#include "app/session.h"
#include "kb/random_source.h"
#include "tests/support/fake_ui.h"
#include "tests/support/kb_files.h"

namespace zorad {
namespace {

TEST(ValueConditionTest, ChecksTheValueAgainstTheLastParenthesis) {
  struct Case {
    const char* text;
    float x;
    int expected;
  } cases[] = {
      {"serum potassium === mEq/L (3.5-5.0)", 4.2f, 1},
      {"serum potassium === mEq/L (3.5-5.0)", 5.1f, 0},
      {"serum potassium === mEq/L (3.5-5.0)", 3.5f, 1},   // both ends belong to the range
      {"serum potassium === mEq/L (3.5-5.0)", 5.0f, 1},
      {"serum potassium === mEq/L (3.5-5.0)", 3.4f, 0},
      {"serum potassium (3.5 - 5.0 mEq/L)", 4.0f, 1},     // blanks and units around the numbers
      {"no range given", 0.0f, 1},                        // without "(": normal when not above 0
      {"no range given", 0.5f, 0},
      {"count (>10)", 10.0f, 0},
      {"count (>10)", 10.5f, 1},
      {"count (>=10)", 10.0f, 1},
      {"count (\xF2" "10)", 10.0f, 1},                    // 242 is ">="
      {"count (<10)", 9.9f, 1},
      {"count (<10)", 10.0f, 0},
      {"count (<= 10)", 10.0f, 1},
      {"count (\xF3" "10)", 10.0f, 1},                    // 243 is "<="
      {"count (\xF3" "10)", 10.1f, 0},
      {"ratio (<=0.3)", 0.3f, 1},                         // single precision on both sides
      {"blood pressure (120-140/80-90)", 130.0f, 1},      // "/" ends the range
      {"blood pressure (120-140/80-90)", 85.0f, 0},
      {"cells (<5 per 100 cells)", 4.0f, 1},              // later numbers belong to no bound
      {"cast(s) in urine (<2)", 1.0f, 1},
      {"cast(s) in urine (<2)", 3.0f, 0},
      {"count (<2) of cast(s)", 3.0f, 0},                 // "(s" is skipped: the (<2) counts
      {"result (normal) (10-20)", 30.0f, 0},              // the last parenthesis counts
      {"result (10-20) (normal)", 30.0f, -1},
      {"result (10)", 10.0f, -1},                         // no operator, no range
      {"result (>)", 10.0f, -1},                          // no number
      {"result (5-)", 5.0f, -1},                          // a range without its end
  };
  for (const Case& c : cases) EXPECT_EQ(valueConditionTest(c.text, c.x), c.expected) << c.text << " x=" << c.x;
}

struct RangeCase {
  const char* text;
  bool midpoint;
  bool simulation;
  int percent;  // the draw's percent step
  int result;
  float value;
  float width;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << '"' << c.text << "\" k=" << c.percent; }

class ParseValueRangeTable : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ParseValueRangeTable, ReadsTheRangeAfterThePlaceholder) {
  const RangeCase& c = GetParam();
  RandomSource random(1);
  random.script({c.percent});
  float value = -99, width = -99;
  EXPECT_EQ(parseValueRange(c.text, random, value, width, c.midpoint, c.simulation), c.result);
  EXPECT_NEAR(value, c.value, 1e-4);
  EXPECT_NEAR(width, c.width, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseValueRangeTable,
    ::testing::Values(
        // Ends moved 20 % of the width inward: 12 and 18.
        RangeCase{"WBC === (10-20)", true, false, 0, 0, 15.0f, 10.0f},
        RangeCase{"WBC === (10-20)", false, false, 0, 0, 12.0f, 10.0f},
        RangeCase{"WBC === (10-20)", false, false, 50, 0, 15.0f, 10.0f},
        RangeCase{"WBC === (10-20)", false, false, 99, 0, 17.94f, 10.0f},
        RangeCase{"WBC === (20-10)", true, false, 0, 0, 15.0f, 10.0f},       // swapped
        RangeCase{"K === mEq/L (3.5-5.25)", true, false, 0, 2, 4.375f, 1.75f},  // most decimals
        RangeCase{"K (serum) === (3.5-5.0)", true, false, 0, 1, 4.25f, 1.5f},   // "(" before "===" skipped
        // One side: 10 to 20 % beyond the bound, the midpoint flag changes nothing.
        RangeCase{"ESR === (>100)", true, false, 0, 0, 110.0f, 0.0f},
        RangeCase{"ESR === (>100)", false, false, 99, 0, 119.9f, 0.0f},
        RangeCase{"ESR === (>=100)", false, false, 0, 0, 110.0f, 0.0f},
        RangeCase{"Hb === (<50)", false, false, 0, 0, 45.0f, 0.0f},
        RangeCase{"Hb === (\xB2" "50.0)", false, false, 0, 1, 45.0f, 0.0f},  // 178 of the raw text
        RangeCase{"Hb === (<=50.0)", false, false, 50, 1, 42.5f, 0.0f},
        // Without a "(" after the placeholder the range is (<=0.0).
        RangeCase{"titer === units", true, false, 0, 1, 0.0f, 0.0f},
        // A duration is reported while a simulation runs; the value is still drawn.
        RangeCase{"fever for === days (1-14)", true, true, 0, valuerange::kDuration, 7.5f, 13.0f},
        RangeCase{"fever for === days (1-14)", true, false, 0, 0, 7.5f, 13.0f},
        RangeCase{"for === minutes (1-5)", true, true, 0, valuerange::kDuration, 3.0f, 4.0f},
        RangeCase{"for === hour (1-5)", true, true, 0, valuerange::kDuration, 3.0f, 4.0f},
        RangeCase{"for === weeks (1-5)", true, true, 0, valuerange::kDuration, 3.0f, 4.0f},
        RangeCase{"for === months (1-5)", true, true, 0, valuerange::kDuration, 3.0f, 4.0f},
        RangeCase{"for === year (1-5)", true, true, 0, valuerange::kDuration, 3.0f, 4.0f},
        RangeCase{"weight === kg (50-90)", true, true, 0, 0, 70.0f, 40.0f}));

TEST(ParseValueRange, WithoutPlaceholderNothingIsRead) {
  RandomSource random(1);
  float value = 7, width = 8;
  EXPECT_EQ(parseValueRange("fever (1-14)", random, value, width, true, true), valuerange::kNoPlaceholder);
  EXPECT_EQ(parseValueRange("a == b (1-2)", random, value, width, true, true), valuerange::kNoPlaceholder);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(width, 8);
  EXPECT_EQ(random.drawCount(), 0);
}

TEST(ParseValueRange, DrawsStayBetweenTheMovedEnds) {
  RandomSource random(2024);
  for (int i = 0; i < 2000; ++i) {
    float value = 0, width = 0;
    ASSERT_EQ(parseValueRange("WBC === (10-20)", random, value, width, false, false), 0);
    ASSERT_GE(value, 12.0f);
    ASSERT_LT(value, 18.0f);
  }
}

// Both readers read the description from the files, translated.
using test::Bytes;

TEST(ValueRangeReaders, ReadTheFindingsDescription) {
  test::TempDir dir;
  const std::vector<std::string> texts = {"serum_K_===_mEq/L_(\xB3" "3.5)", "WBC_===_(10-20)", "no_range"};
  Bytes index, dtxt;
  for (const std::string& t : texts) {
    index.resize(index.size() + 4);
    le::putS32(index.data() + index.size() - 4, static_cast<std::int32_t>(dtxt.size()));
    dtxt.insert(dtxt.end(), t.begin(), t.end());
    dtxt.push_back(28);
  }
  std::filesystem::create_directories(dir.path() / "ZRDFILES");
  std::ofstream(dir.path() / "ZRDFILES" / "dtxtindx.zrd", std::ios::binary)
      .write(reinterpret_cast<const char*>(index.data()), static_cast<std::streamsize>(index.size()));
  std::ofstream(dir.path() / "ZRDFILES" / "dtxt.zrd", std::ios::binary)
      .write(reinterpret_cast<const char*>(dtxt.data()), static_cast<std::streamsize>(dtxt.size()));

  test::FakeUi ui;
  Session s(ui, dir.path());
  EXPECT_EQ(valueConditionTest(s, 0, 3.5f), 1) << "byte 179 reads as >=";
  EXPECT_EQ(valueConditionTest(s, 0, 3.4f), 0);
  EXPECT_EQ(valueConditionTest(s, 2, 0.0f), 1);
  EXPECT_EQ(valueConditionTest(s, 2, 1.0f), 0);

  s.random.script({99});
  float value = 0, width = 0;
  EXPECT_EQ(parseValueRange(s, 1, value, width, false, false), 0);
  EXPECT_NEAR(value, 17.94f, 1e-4) << "the session's source draws";
  EXPECT_FLOAT_EQ(width, 10.0f);
  EXPECT_EQ(s.random.scriptedLeft(), 0u);
  EXPECT_EQ(parseValueRange(s, 2, value, width, true, false), valuerange::kNoPlaceholder);
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace zorad
