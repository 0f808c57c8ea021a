// The text helpers on finding texts and the number formats every window shows: truncation,
// trimmed zeros, the repair of 999 and 000 runs that single precision leaves, and the three
// significant digits.
#include "kb/format.h"

#include <gtest/gtest.h>

#include <limits>

#include <cstring>
#include <string>

namespace zorad {
namespace {

struct NumberCase {
  // Held as a double, so a row written as 0.1f keeps the error of single precision, 0.10000000149,
  // while 0.1 does not.
  double x;
  int digits;
  const char* expected;
  const char* why;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// NumberCase. It names a failing row by value, precision and reason instead of printing raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.x << " / " << c.digits << " (" << c.why << ")"; }

class FormatFixedTable : public ::testing::TestWithParam<NumberCase> {};

// Decimals past the requested count are dropped: 0.7f is 0.69999998807 and gives 0.6999999880 at
// ten digits. The rows for -2.25 and -0.5 belong together: the sign must appear once, and must not
// be lost when the integer part is 0.
TEST_P(FormatFixedTable, TruncatesWithoutRounding) {
  const NumberCase& c = GetParam();
  char buffer[128];
  formatFixed(buffer, c.x, c.digits);
  EXPECT_STREQ(buffer, c.expected) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFixedTable,
    ::testing::Values(NumberCase{2.5, 3, "2.500", "decimals filled with zeros"},
                      NumberCase{0.1f, 10, "0.1000000014", "single precision digits, truncated"},
                      NumberCase{0.7f, 10, "0.6999999880", "no rounding up"},
                      NumberCase{2.999, 0, "2", "no decimals asked: integer part only"},
                      NumberCase{-2.25, 3, "-2.250", "fraction's sign dropped"},
                      NumberCase{-0.5, 2, "-0.50", "a negative value below 1 keeps its sign"},
                      NumberCase{5e9, 1, "5000000000.0", "integer part beyond 32 bits"}));

class FormatTrimmedTable : public ::testing::TestWithParam<NumberCase> {};

// The runs come from single precision, so a row with 0.1f and one with 0.1 can reach the same text
// by different routes: the first through the run repair, the second by losing its trailing zeros.
TEST_P(FormatTrimmedTable, RepairsRunsAndCuts) {
  const NumberCase& c = GetParam();
  char buffer[128];
  formatTrimmed(buffer, c.x, c.digits);
  EXPECT_STREQ(buffer, c.expected) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTrimmedTable,
    ::testing::Values(
        NumberCase{0.1f, 6, "0.1", "single 0.1 is 0.1000000014: 000 run after the 1"},
        NumberCase{0.0999999999, 6, "0.1", "999 run after a 0 increments the 0"},
        NumberCase{0.1, 6, "0.1", "double 0.1: trailing zeros"},
        NumberCase{12.0f, 6, "12", "no decimals left: no point"},
        NumberCase{0.0f, 6, "0", "zero"},
        NumberCase{0.0748f, 6, "0.0748", "0.0747999995: 999 after the 7"},
        NumberCase{0.0748f, 2, "0.07", "cut, not rounded"},
        NumberCase{0.30769231f, 8, "0.30769231", "no run: digits kept"},
        NumberCase{0.30769231f, 6, "0.307692", "cut to six"},
        NumberCase{0.30769231f, 2, "0.30", "cut keeps a trailing zero"},
        NumberCase{0.7f, 6, "0.7", "0.699999988: 999 after the 6"},
        NumberCase{0.3f, 6, "0.3", "0.3000000119: 000 after the 3"},
        NumberCase{2.05f, 6, "2.05", "2.0499999523: 999 after the 4"},
        NumberCase{100.1f, 6, "100.1", "100.0999984741: 999 after a 0 decimal"},
        NumberCase{0.999f, 6, "1", "999 directly after the point rounds the integer part"},
        NumberCase{99.99999f, 6, "100", "integer part rounds with carry"},
        NumberCase{12.9999f, 6, "13", "999 directly after the point"},
        NumberCase{1.999f, 6, "1.999", "8 before 999 becomes 9; a run from the first decimal stays"},
        NumberCase{0.0899999f, 6, "0.09", "a 9 on the first decimal is not rounded again"},
        NumberCase{0.39, 6, "0.39", "trailing 9 on the first decimal stays"},
        NumberCase{0.12999, 6, "0.13", "trailing 9s round the digit before"},
        NumberCase{0.1289, 6, "0.13", "rounding that makes a 9 rounds again"},
        NumberCase{1.0049f, 6, "1.005", "the last kept 9 rounds up"},
        NumberCase{0.0000012, 6, "0.000001", "000 before any nonzero decimal is no run"},
        NumberCase{2.5, 0, "2", "no decimals asked"},
        NumberCase{123456.789f, 6, "123456.789062", "large value, truncated decimals"},
        NumberCase{16777216.0f, 6, "16777216", "large whole value"},
        NumberCase{-1.9999f, 6, "-2", "a negative value rounds away from zero"}));

class FormatSignificantTable : public ::testing::TestWithParam<NumberCase> {};

// Here the number in digits is the printf precision, not the count of significant digits, which
// stays at three. The same value can therefore give different texts at different precisions.
TEST_P(FormatSignificantTable, KeepsThreeSignificantDigits) {
  const NumberCase& c = GetParam();
  char buffer[128];
  formatSignificant(buffer, c.x, c.digits);
  EXPECT_STREQ(buffer, c.expected) << c.why;
}

// Precision changes the outcome in pairs of rows. 0.30769231f at 8 is cut to 0.307, but at 3
// printf has already rounded it to 0.308. 0.1004f at 8 is cut to 0.100 and loses both zeros, while
// at 3 it is trimmed to 0.1 first and then gets a 0 appended. 0.999f needs the eighth decimal for
// the repair: 0.99900001 becomes 1, 0.9990000 stays 0.999. Digits beyond the third before the
// point turn into 0, so 1234.5678f reads 1230.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatSignificantTable,
    ::testing::Values(
        NumberCase{0.1f, 8, "0.10", "one significant digit and one decimal: a 0 appended"},
        NumberCase{0.5f, 7, "0.50", "the same at precision 7"},
        NumberCase{1.5f, 8, "1.50", "two significant digits, one decimal"},
        NumberCase{12.5f, 8, "12.5", "three significant digits: nothing appended"},
        NumberCase{12.0f, 8, "12", "trailing zeros and point removed"},
        NumberCase{150.0f, 8, "150", "whole value"},
        NumberCase{0.0748f, 8, "0.0748", "leading zeros are not significant"},
        NumberCase{0.05f, 8, "0.05", "two decimals: nothing appended"},
        NumberCase{0.30769231f, 8, "0.307", "further decimals cut"},
        NumberCase{0.30769231f, 3, "0.308", "printf rounds before the digits are kept"},
        NumberCase{0.7f, 8, "0.70", "%.8f gives 0.70000000"},
        NumberCase{0.999f, 8, "1", "0.99900001: 999 directly after the point"},
        NumberCase{0.999f, 7, "0.999", "0.9990000: too short for the run repair"},
        NumberCase{99.9999f, 8, "100", "above 1: 999 after the point rounds with carry"},
        NumberCase{9.9994, 3, "10", "above 1, even when the decimals are only the run"},
        NumberCase{1.9989999, 8, "1.99", "8 before 999 becomes 9, then three digits kept"},
        NumberCase{1.0049f, 8, "1", "1.00 loses both trailing zeros"},
        NumberCase{0.1004f, 8, "0.1", "0.100 loses its two trailing zeros"},
        NumberCase{0.1004f, 3, "0.10", "0.100 trimmed to 0.1, then a 0 appended"},
        NumberCase{0.12899899, 8, "0.13", "trailing 9s round repeatedly"},
        NumberCase{1234.5678f, 8, "1230", "further integer digits become 0"},
        NumberCase{123456.789f, 8, "123000", "large value"},
        NumberCase{16777216.0f, 7, "16700000", "large whole value"},
        NumberCase{0.000123f, 8, "0.000123", "small value keeps its digits"},
        NumberCase{0.000123f, 3, "0.0", "no significant digit left"},
        NumberCase{1e-9, 8, "0.0", "no significant digit"},
        NumberCase{0.0, 8, "0.0", "zero"},
        NumberCase{12.7, 0, " 13", "precision 0 keeps the width of 3"}));

TEST(FormatNumbers, IntegersAndCodeEntries) {
  char buffer[64];
  // The value comes first here, while formatIntegerWidth below takes the buffer first.
  formatInteger(-1234567L, buffer);
  EXPECT_STREQ(buffer, "-1234567");
  // The width is an upper limit on characters, not a padding width. A longer number loses its last
  // digits, so 1234567 reads as 12345, a different value.
  formatIntegerWidth(buffer, 1234567L, 5);
  EXPECT_STREQ(buffer, "12345");
  formatIntegerWidth(buffer, 42L, 5);
  EXPECT_STREQ(buffer, "42") << "no padding";
  // The buffer still holds "42", so an empty result shows that the null is written even for width
  // 0.
  formatIntegerWidth(buffer, 42L, 0);
  EXPECT_STREQ(buffer, "");
  const std::uint8_t code[] = {123, 1, 255, 0};
  formatCodeEntry(buffer, code, 4);
  EXPECT_STREQ(buffer, "123.1.255.0");
  formatCodeEntry(buffer, code, 0);
  EXPECT_STREQ(buffer, "");
}

TEST(FormatNumbers, StringFormsMatchBufferForms) {
  char buffer[128];
  // The buffer form serves as the reference, so the two overloads cannot drift apart unnoticed.
  // The values cover a trailing-zero case, a small value, a rounding carry and a large number.
  for (double x : {0.1, 0.0748, 99.99999, 123456.789}) {
    formatTrimmed(buffer, x, 6);
    EXPECT_EQ(formatTrimmed(x, 6), buffer);
    formatSignificant(buffer, x, 8);
    EXPECT_EQ(formatSignificant(x, 8), buffer);
  }
  // The largest single value fits an ordinary buffer.
  EXPECT_EQ(formatSignificant(3.4e38, 8).size(), 39u);
}

TEST(ParseNumber, ReadsDigitsAndDecimals) {
  struct Case {
    const char* text;
    double value;
    // Characters left unread: "3.5-5.0)" has eight, the number takes three, so 5 remain. A caller
    // can find the rest of a range from this count.
    int rest;
  } cases[] = {
      {"3.5-5.0)", 3.5, 5}, {"120", 120.0, 0}, {"0.25 mg", 0.25, 3},
      {"7.", 7.0, 0},        {".5", 0.5, 0},    {"abc", 0.0, 3},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that the "abc" row proves 0 is stored even when no digit is found.
    double v = -1;
    EXPECT_EQ(parseNumber(c.text, v), c.rest) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
}

// In-place text routines: input, routine, expected output.
struct TextCase {
  const char* input;
  // The routines share one signature and write into the text itself, which lets one loop run them
  // all.
  void (*routine)(char*);
  const char* expected;
};

// Some rows mark limits. An unclosed bracket removes the text to its end. An article goes only
// when a blank follows it, so "theory of", "another" and a lone "the" stay, yet it is found behind
// an opening bracket. lowerCaseText also turns underscores into blanks.
TEST(TextRoutines, ChangeTextsInPlace) {
  const TextCase cases[] = {
      {"fever [high] grade", removeBracketed, "fever  grade"},
      {"[a] b [c] d", removeBracketed, " b  d"},
      {"open [bracket", removeBracketed, "open "},
      {"fever [high] grade", removeBrackets, "fever high grade"},
      {"[the heart", stripArticle, "[heart"},
      {"an apple", stripArticle, "apple"},
      {"a cough", stripArticle, "cough"},
      {"the", stripArticle, "the"},
      {"theory of", stripArticle, "theory of"},
      {"another", stripArticle, "another"},
      {"Chest_PAIN [x]", lowerCaseText, "chest pain [x]"},
      {"a_b__c", underscoresToBlanks, "a b  c"},
  };
  for (const TextCase& c : cases) {
    // The inputs are string literals, which must not be written to, so each is copied first. A new
    // row has to fit 64 bytes with its null.
    char buffer[64];
    std::strcpy(buffer, c.input);
    c.routine(buffer);
    EXPECT_STREQ(buffer, c.expected) << '"' << c.input << '"';
  }
}

TEST(TextRoutines, NormaliseForSearch) {
  struct Case {
    const char* input;
    const char* expected;
  } cases[] = {
      {"  Chest  (pain)?", "chest pain"},
      {"A.B,C:D&E*F#G!H%I", "a b c d e f g h i"},
      {"tab\there\nnext", "tab here next"},
      {"   ", ""},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    char buffer[64];
    std::strcpy(buffer, c.input);
    // The result is the index of the last character, so a text of blanks alone gives -1. Callers
    // must not use it as a length.
    const int result = normaliseForSearch(buffer);
    EXPECT_STREQ(buffer, c.expected) << '"' << c.input << '"';
    EXPECT_EQ(result, static_cast<int>(std::strlen(c.expected)) - 1) << "length minus 1";
  }
}

TEST(TextRoutines, BlanksAndComparisons) {
  char buffer[16];
  blanks(buffer, 3);
  EXPECT_STREQ(buffer, "   ");
  std::strcpy(buffer, "ab");
  appendBlanks(buffer, 2);
  EXPECT_STREQ(buffer, "ab  ");
  blanks(buffer, 0);
  EXPECT_STREQ(buffer, "");

  // Underscore and blank count as equal, as does letter case; the last argument limits how many
  // characters are compared.
  EXPECT_TRUE(equalIgnoringCase("Chest_Pain", "chest pain", 10));
  // The first five characters match. Line by line with the next check, which takes seven, the
  // difference at the "x" and "y" comes into reach.
  EXPECT_TRUE(equalIgnoringCase("CHEST x", "chest y", 5));
  EXPECT_FALSE(equalIgnoringCase("CHEST x", "chest y", 7));
  EXPECT_FALSE(equalIgnoringCase("ab", "abc", 3)) << "a shorter text differs";
  EXPECT_TRUE(equalIgnoringCase("ab", "ab", 10)) << "equal up to both ends";
  const char original[] = "Mixed_Case";
  char copy[sizeof original];
  std::strcpy(copy, original);
  equalIgnoringCase(copy, "mixed case", 10);
  EXPECT_STREQ(copy, original) << "inputs untouched";

  const std::uint8_t a[] = {1, 200, 3}, b[] = {1, 100, 3};
  // Returns the difference at the first unequal byte: 200 - 100 = 100. Read as signed bytes, 200
  // would be -56 and the result would turn negative.
  EXPECT_EQ(compareBytes(a, b, 3), 100) << "unsigned bytes";
  EXPECT_EQ(compareBytes(b, a, 3), -100);
  EXPECT_EQ(compareBytes(a, b, 1), 0);
  EXPECT_TRUE(bytesEqual(a, b, 1));
  EXPECT_FALSE(bytesEqual(a, b, 2));
  EXPECT_TRUE(bytesDiffer(a, b, 3));
  EXPECT_FALSE(bytesDiffer(a, a, 3));
}

TEST(TextRoutines, ReplaceAfterEquals) {
  struct Case {
    const char* text;
    const char* insert;
    const char* expected;
  } cases[] = {
      {"serum potassium === mEq/L", "4.5", "serum potassium 4.5 mEq/L"},
      {"a = b = c", "X", "a X = c"},
      {"no placeholder", "4.5", "no placeholder"},
      {"value ===", "7", "value 7"},
      {"short =", "7", "short 7"},  // nothing after the "=": no read past the end
      {"kept ===", "", "kept ==="},
  };
  for (const Case& c : cases) {
    char buffer[64];
    std::strcpy(buffer, c.text);
    // Three characters from the first "=" are replaced, whatever the other two are: in "a = b = c"
    // the "= b" becomes "X" and the second "=" stays. An empty insert leaves the text alone.
    replaceAfterEquals(buffer, c.insert, sizeof buffer);
    EXPECT_STREQ(buffer, c.expected) << c.text;
    std::string text = c.text;
    replaceAfterEquals(text, c.insert);
    EXPECT_EQ(text, c.expected) << c.text;
  }
  // Room for seven characters and the null. The full result would be "x123456789 y", so it is cut
  // after "x123456".
  char small[8] = "x=== y";
  replaceAfterEquals(small, "123456789", sizeof small);
  EXPECT_STREQ(small, "x123456") << "cut to the buffer";
}

// The bounds must be applied before the conversion, since converting a double that does not fit
// into a long is undefined in C++. NaN compares false with everything, so it needs a defined
// result too: the lower bound.
TEST(TruncatedWithin, EveryFloatLandsInTheRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    double x;
    long want;
  } cases[] = {{42.9, 42}, {-42.9, -42}, {0.0, 0}, {nan, -100}, {inf, 100}, {-inf, -100}, {1e300, 100}, {-1e300, -100},
               {100.0, 100}, {99.99, 99}};
  for (const auto& c : cases) EXPECT_EQ(truncatedWithin(c.x, -100, 100), c.want) << c.x;
}

// Every typed number is finite as a float, or refused with the value left as it was.
TEST(ReadTypedNumber, FiniteFloatsOnly) {
  // The refused rows include texts that strtod would accept: "inf", "nan" and 1e300 are valid
  // doubles. 3.5e38 lies just above the largest float, about 3.403e38. Blanks around a number are
  // allowed, but other trailing text such as the "x" in "4.2x" refuses it.
  const struct {
    const char* text;
    bool ok;
    float value;
  } cases[] = {
      {"6.2", true, 6.2f},     {" 140 ", true, 140.0f}, {"-3.5", true, -3.5f},  {"+2", true, 2.0f},
      {"1e3", true, 1000.0f},  {"0", true, 0.0f},       {"1e300", false, 0},    {"-1e39", false, 0},
      {"3.5e38", false, 0},    {"inf", false, 0},       {"nan", false, 0},      {"", false, 0},
      {"  ", false, 0},        {"4.2x", false, 0},      {"4,2", false, 0},      {"--1", false, 0},
  };
  for (const auto& c : cases) {
    // 99 appears in no row, so a refused text that still stored something would be noticed. The
    // value of a refused row is not used.
    float v = 99.0f;
    EXPECT_EQ(readTypedNumber(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 99.0f) << c.text;
  }
}

}  // namespace
}  // namespace zorad
