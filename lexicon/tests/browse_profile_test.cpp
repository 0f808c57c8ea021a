// The disease-profile browser's texts: prevalence, the statistics cells, the status column, the
// item rows of a bayesian frame with a group, a threshold and bins, and the picker's lists.
#include <gtest/gtest.h>

#include "lexicon/browse_profile.h"
#include "tests/support/kb_fixture.h"

namespace zorad {
namespace {

using test::item;

TEST(BrowseProfile, PrevalenceReadsTheFirstSignificantDigitRounded) {
  const struct {
    float prior;
    const char* text;
  } cases[] = {
      {0.05f, "Prevalence: 5 in 100"},      {0.0012f, "Prevalence: 1 in 1,000"},
      {0.096f, "Prevalence: 1 in 10"},      {0.0149f, "Prevalence: 1 in 100"},
      {0.00035f, "Prevalence: 4 in 10,000"}, {0.3f, "Prevalence: 3 in 10"},
      {0.00000003f, "Prevalence: 3 in 100,000,000"}, {0.0f, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(prevalenceText(c.prior), c.text) << c.prior;
}

TEST(BrowseProfile, LikelihoodRatiosShowTheReciprocalInParentheses) {
  StatisticsCell plain = statisticsCell(0.8f, 0.2f, false);
  EXPECT_EQ(plain.lrPlus.substr(0, 2), " 4");
  EXPECT_EQ(plain.lrMinus.substr(0, 2), " 4");
  StatisticsCell reciprocal = statisticsCell(0.1f, 0.4f, false);
  EXPECT_EQ(reciprocal.lrPlus.substr(0, 2), "(4");
  EXPECT_EQ(reciprocal.lrPlus.back(), ')');
  EXPECT_EQ(reciprocal.lrMinus.substr(0, 3), "(1.");
  EXPECT_EQ(statisticsCell(0.5f, 0.0f, false).lrPlus, " <1") << "a negligible divisor";
  EXPECT_EQ(statisticsCell(0.5f, 0.5f, true).lrMinus, "(n/a)") << "bins";
  EXPECT_EQ(statisticsCell(0.5f, 0.5f, false).lrPlus.substr(0, 2), " 1");
}

TEST(BrowseProfile, PlainLikelihoodRatiosAreTheFactorsOnTheOdds) {
  const struct {
    float tpr, fpr;
    bool bin;
    const char *lrPlus, *lrMinus;
  } cases[] = {
      {0.8f, 0.2f, false, " 4", " 0.25"},    // an absence below 1, not the strength 4
      {0.1f, 0.4f, false, " 0.25", " 1.50"},  // a finding rarer in the disease
      {0.5f, 0.0f, false, "(n/a)", " 0.50"},  // a negligible divisor
      {0.5f, 0.5f, false, " 1", " 1"},
      {0.7f, 0.1f, true, " 7", "(n/a)"},     // bins
      {0.95f, 0.15f, false, " 6.33", " 0.059"},  // below 0.1: three decimals, as wide as the column
      {0.9999f, 0.2f, false, " 5", " <.001"},
  };
  for (const auto& c : cases) {
    const StatisticsCell cell = statisticsCell(c.tpr, c.fpr, c.bin, RatioForm::plain);
    EXPECT_EQ(cell.lrPlus, c.lrPlus) << c.tpr << " " << c.fpr;
    EXPECT_EQ(cell.lrMinus, c.lrMinus) << c.tpr << " " << c.fpr;
    EXPECT_EQ(cell.tpr, statisticsCell(c.tpr, c.fpr, c.bin).tpr);
  }
}

TEST(BrowseProfile, ItemLettersRunPastZ) {
  EXPECT_EQ(itemLetter(0), "A.");
  EXPECT_EQ(itemLetter(25), "Z.");
  EXPECT_EQ(itemLetter(26), "AA.");
  EXPECT_EQ(itemLetter(27), "AB.");
}

class BrowseFixture : public ::testing::Test {
protected:
  void SetUp() override {
    kb_.finding("1.1", "fever").finding("1.2", "cough").finding("1.3", "chills").numeric("3.1", "temperature")
        .numeric("3.2", "white cells");
    kb_.bayes("{1.1", "pneumonia", 0.05f,
              {item("1.1", 0.8f, 0.2f).inGroup(1), item("1.3", 0.3f, 0.1f).inGroup(1), item("1.2", 0.1f, 0.4f),
               item("3.1", 0.6f, 0.2f).above(38.0f),
               item("3.2").binned({{0.0f, 0.1f, 0.5f}, {11.5f, 0.4f, 0.3f}, {20.0f, 0.5f, 0.2f}}),
               item("{1.2", 0.7f, 0.1f)});
    kb_.boolean("{1.2", "sepsis", test::Pcode().isYes(1).isYes(2).andOp().end(),
                {item("1.1", 0.2f), item("1.2", 0.5f)});
    kb_.build(fs_.s);
    kb_.writeDescriptions(fs_.dir.path());
  }
  test::KbFixture kb_;
  test::FixtureSession fs_;
};

TEST_F(BrowseFixture, RowsCarryGroupsConditionsAndBins) {
  KnowledgeBase& kb = fs_.s.kb;
  const Profile p = browseProfile(fs_.s, test::codeIndex(kb, "{1.1"));
  ASSERT_EQ(p.rows.size(), 6u);
  EXPECT_EQ(p.title, "pneumonia");
  ASSERT_EQ(p.header.size(), 2u);
  EXPECT_EQ(p.header[0].rfind("Prevalence: 5 in 100", 0), 0u);
  EXPECT_EQ(p.header[1].rfind("Posterior Probability: ", 0), 0u);
  EXPECT_TRUE(p.rows[0].orFollows) << "the first of two alternatives";
  EXPECT_FALSE(p.rows[1].orFollows);
  EXPECT_FALSE(p.rows[2].orFollows);
  EXPECT_EQ(p.rows[3].condition, "if > 38");
  ASSERT_EQ(p.rows[4].bins.size(), 3u);
  EXPECT_FALSE(p.rows[4].hasCell);
  EXPECT_EQ(p.rows[4].bins[0].range, "0    --   11.5");
  EXPECT_EQ(p.rows[4].bins[2].range, "     >    20");
  EXPECT_EQ(p.rows[4].bins[1].cell.lrMinus, "(n/a)");
  EXPECT_TRUE(p.rows[5].nestedFrame);
  EXPECT_TRUE(p.rows[5].lastRow);
  EXPECT_FALSE(p.rows[4].lastRow);
}

TEST_F(BrowseFixture, StatusFollowsTheCase) {
  KnowledgeBase& kb = fs_.s.kb;
  const std::int16_t sepsis = test::codeIndex(kb, "{1.2");
  const std::int16_t f = test::frameIndex(kb, "{1.2");
  const std::int16_t fever = test::codeIndex(kb, "1.1");
  kb.setClosenessToTrue(f, 0.45f);
  kb.setClosenessToFalse(f, 0.05f);
  EXPECT_EQ(itemStatusText(fs_.s, sepsis), "45% ( 5%)");
  kb.setClosenessToFalse(f, 0.001f);
  EXPECT_EQ(itemStatusText(fs_.s, sepsis), "45% (<1%)");
  kb.setClosenessToTrue(f, 0.995f);
  EXPECT_EQ(itemStatusText(fs_.s, sepsis), "Yes");
  kb.setFrameUserSetting(f, 2);
  EXPECT_EQ(itemStatusText(fs_.s, sepsis), "Yes") << "a confirmed frame outweighs the user's no";
  kb.setClosenessToTrue(f, 0.3f);
  EXPECT_EQ(itemStatusText(fs_.s, sepsis), "{No}");

  const struct {
    std::uint8_t st;
    const char* text;
  } statuses[] = {{0, ""}, {1, "Yes"}, {2, "No"}, {3, "Unkn"}, {5, "N/A"}, {31, "[Yes]"}, {32, "[No]"}, {11, ""}};
  for (const auto& c : statuses) {
    kb.setCodeStatus(fever, c.st);
    EXPECT_EQ(itemStatusText(fs_.s, fever), c.text) << int(c.st);
  }
}

TEST_F(BrowseFixture, BooleanFramesLetterTheirRows) {
  const Profile p = browseProfile(fs_.s, test::codeIndex(fs_.s.kb, "{1.2"));
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(p.rows[0].letter, "A.");
  EXPECT_EQ(p.rows[1].letter, "B.");
  EXPECT_EQ(p.rows[1].frequency, "0.5000000");
  EXPECT_EQ(p.rule.rfind("True if:  ", 0), 0u) << p.rule;
  EXPECT_NE(p.rule.find("A"), std::string::npos);
  // Frequencies are rounded to their seven decimals, whatever the single-precision digits.
  for (const auto& [tpr, text] : {std::pair{0.7f, "0.7000000"}, {0.1f, "0.1000000"}, {0.33333334f, "0.3333333"}}) {
    fs_.s.kb.setItemTPR(p.rows[0].slot, tpr);
    EXPECT_EQ(browseProfile(fs_.s, p.frameCodeIndex).rows[0].frequency, text) << tpr;
  }
}

TEST_F(BrowseFixture, PickerListsCategoriesAndTheirFrames) {
  KnowledgeBase& kb = fs_.s.kb;
  const std::int16_t pneumonia = test::codeIndex(kb, "{1.1");
  EXPECT_TRUE(isTopLevelFrameCode(kb, pneumonia));
  EXPECT_FALSE(isTopLevelFrameCode(kb, test::codeIndex(kb, "{1.2"))) << "nested in pneumonia";
  for (std::int16_t c : frameCategories(fs_.s)) {
    const auto* b = kb.codeBytes(c);
    EXPECT_EQ(b[0], '{');
    EXPECT_EQ(b[2], 0);
  }
  EXPECT_EQ(browseHelpText(21).rfind("TPR:  The True Positive Ratio", 0), 0u);
  EXPECT_TRUE(browseHelpText(99).empty());
}

}  // namespace
}  // namespace zorad
