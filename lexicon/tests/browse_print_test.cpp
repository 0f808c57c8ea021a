// The profile and calculator prints: the columns beside each item's text, the bins, the group
// mark, and the logic of a boolean frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "lexicon/browse_print.h"
#include "lexicon/browse_profile.h"
#include "tests/support/kb_fixture.h"

namespace zorad {
namespace {

using test::item;

// Holds one small knowledge base, with a bayesian and a boolean frame over shared findings, built
// into a session whose ui records each print. Tests can therefore check text and x position
// without a printer.
class BrowsePrintTest : public ::testing::Test {
protected:
  void SetUp() override {
    kb_.finding("1.1", "fever").finding("1.2", "cough").finding("1.3", "chills").numeric("3.2", "white cells");
    kb_.bayes("{1.1", "pneumonia", 0.05f,
              {item("1.1", 0.8f, 0.2f).inGroup(1), item("1.3", 0.3f, 0.1f).inGroup(1),
               item("3.2").binned({{0.0f, 0.1f, 0.5f}, {11.5f, 0.4f, 0.3f}})});
    kb_.boolean("{1.2", "sepsis", test::Pcode().isYes(1).isYes(2).andOp().end(),
                {item("1.1", 0.2f), item("1.2", 0.5f)});
    kb_.build(fs_.s);
    kb_.writeDescriptions(fs_.dir.path());
  }
  // The texts of the first page by line (y), each line's texts sorted by x.
  std::vector<std::vector<test::PrintedText>> lines() const {
    // A new line begins whenever y differs from the text before, so only texts printed one after
    // another at the same y are joined. Starting lastY at -1 makes the first text open a line
    // before out.back() is used.
    std::vector<std::vector<test::PrintedText>> out;
    int lastY = -1;
    for (const auto& t : fs_.ui.printed.back().pages.at(0)) {
      if (t.y != lastY) out.emplace_back();
      out.back().push_back(t);
      lastY = t.y;
    }
    // Print order within a line need not run left to right; after sorting, element 0 is the
    // leftmost text, which the title and bin checks rely on.
    for (auto& l : out) std::sort(l.begin(), l.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    return out;
  }
  static bool has(const std::vector<test::PrintedText>& line, const std::string& text, int x) {
    return std::any_of(line.begin(), line.end(), [&](const auto& t) { return t.text == text && t.x == x; });
  }
  test::KbFixture kb_;
  test::FixtureSession fs_;
};

TEST_F(BrowsePrintTest, ProfilePutsTheColumnsBesideEachItem) {
  printProfile(fs_.s, test::codeIndex(fs_.s.kb, "{1.1"));
  ASSERT_EQ(fs_.ui.printed.size(), 1u);
  EXPECT_EQ(fs_.ui.printed.back().name, "Browse");
  const auto l = lines();
  // 800 wide, C = 10: W - 21C = 590, W - 13C = 670.
  auto find = [&](const std::string& text) {
    // Gives the first line holding exactly this text, or -1, which callers must rule out before
    // using it as an index.
    for (std::size_t i = 0; i < l.size(); ++i)
      for (const auto& t : l[i])
        if (t.text == text) return static_cast<int>(i);
    return -1;
  };
  const int title = find("pneumonia");
  ASSERT_GE(title, 0);
  EXPECT_GT(l[title][0].x, 100) << "centred";
  const int prevalence = find("Prevalence: 5 in 100");
  ASSERT_GE(prevalence, 0);
  EXPECT_TRUE(has(l[prevalence + 2], "TPR", 590));
  EXPECT_TRUE(has(l[prevalence + 3], "FINDINGS:", 10));
  // The match is exact, so the trailing space belongs to the expected item text.
  const int fever = find("fever ");
  ASSERT_GE(fever, 0);
  EXPECT_TRUE(has(l[fever], "0.80", 580)) << "TPR at W - 22C";
  EXPECT_TRUE(has(l[fever + 1], "0.20", 580)) << "FPR on the second line";
  // Fever and chills share group 1, so the alternative mark follows fever, on the same line as its
  // FPR.
  EXPECT_TRUE(has(l[fever + 1], "-- or --", 80));
  const int bins = find("0    --   11.5");
  ASSERT_GE(bins, 0);
  EXPECT_EQ(l[bins][0].x, 100);
  // With W = 800 and C = 10, 660 is W - 14C.
  EXPECT_TRUE(has(l[bins + 1], "(n/a)", 660));
}

TEST_F(BrowsePrintTest, BooleanProfileLettersItemsAndPrintsItsLogic) {
  printProfile(fs_.s, test::codeIndex(fs_.s.kb, "{1.2"));
  bool letter = false, logic = false;
  for (const auto& t : fs_.ui.printed.back().pages.at(0)) {
    if (t.text.rfind("A.  ", 0) == 0) letter = true;
    if (t.text.rfind("True if:  ", 0) == 0) logic = true;
  }
  EXPECT_TRUE(letter);
  EXPECT_TRUE(logic);
}

TEST_F(BrowsePrintTest, CalculatorMarksTheRows) {
  const std::int16_t f = test::frameIndex(fs_.s.kb, "{1.1");
  std::vector<CalculatorRow> rows = calculatorRows(fs_.s.kb, f);
  // The item with two bins still takes a single row, so three items give three rows and its choice
  // value also tells which bin is meant.
  ASSERT_EQ(rows.size(), 3u);
  rows[0].choice = 1;  // fever present
  rows[2].choice = 4;  // the first bin absent
  printCalculator(fs_.s, f, rows);
  EXPECT_EQ(fs_.ui.printed.back().name, "Bayes");
  const auto l = lines();
  bool feverMarked = false, binMarked = false, posterior = false;
  for (const auto& line : l)
    for (const auto& t : line) {
      // Assigned rather than only set to true: the last text with this prefix decides, and it must
      // start at x = 300.
      if (t.text.rfind("Posteriori: ", 0) == 0) posterior = t.x == 300;
      if (t.text == "Y" && t.x == 10) feverMarked = true;
      if (t.text == "N" && t.x == 10) binMarked = true;
    }
  EXPECT_TRUE(posterior);
  EXPECT_TRUE(feverMarked);
  EXPECT_TRUE(binMarked);
}

TEST_F(BrowsePrintTest, NoPrinterNoPrint) {
  // Must be cleared before printing; the print is then refused with a message and nothing is
  // recorded.
  fs_.ui.printerSetUp = false;
  printProfile(fs_.s, test::codeIndex(fs_.s.kb, "{1.1"));
  EXPECT_TRUE(fs_.ui.printed.empty());
  EXPECT_TRUE(fs_.ui.saw("Please set up your Windows printer options."));
}

}  // namespace
}  // namespace zorad
