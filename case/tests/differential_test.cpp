// The differential: the percent texts, the ranking with its support test, the qualification of
// listed rows, the 40-row limit, diseases held back by a more likely disease, the tree of
// supporting decisions, the change column and the selection kept over a refresh.
#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

#include "case/differential.h"
#include "inference/tests/consult_fixture.h"
#include "kb/le_bytes.h"
#include "app/session.h"

namespace zorad {
namespace {

using test::ConsultSession;
using test::item;
using test::KbFixture;
using test::Pcode;

// {1.1 pneumonia (bayes): fever, cough, {2.1 infiltrate (nested boolean on cough)
// {1.2 asthma (bayes): dyspnoea with TPR below FPR, so that its absence raises the posterior
// {1.3 sepsis (boolean): fever yes
// {1.4 hyperkalaemia (bayes): potassium above 5
KbFixture differentialKb() {
  KbFixture f;
  f.finding("2.1.1", "fever").finding("2.1.2", "cough").finding("2.1.3", "dyspnoea");
  f.numeric("3.1.1", "serum potassium === mEq/L (3.5-5.0)");
  // The two rates of an item are its true and false positive rates, and their quotient is the
  // weight of a yes: fever counts 0.8 / 0.2 = 4 towards pneumonia.
  f.bayes("{1.1", "pneumonia", 0.02f, {item("2.1.1", 0.8f, 0.2f), item("2.1.2", 0.7f, 0.3f), item("{2.1", 0.9f, 0.1f)});
  f.bayes("{1.2", "asthma", 0.05f, {item("2.1.3", 0.1f, 0.5f)});
  f.boolean("{1.3", "sepsis", Pcode().isYes(1).end(), {item("2.1.1", 0.5f)});
  f.bayes("{1.4", "hyperkalaemia", 0.01f, {item("3.1.1", 0.9f, 0.1f).above(5.0f)});
  f.boolean("{2.1", "infiltrate", Pcode().isYes(1).end(), {item("2.1.2", 0.6f)});
  return f;
}

// The knowledge base is built afresh for each test, so a test may write closeness values or flags
// into it without affecting the next one.
struct Differential : ::testing::Test {
  ConsultSession c;
  void SetUp() override { c.build(differentialKb()); }
  // Ranks again on each call, so closeness values written straight into the knowledge base are
  // picked up. Diseases are searched before intermediate decisions. An unsupported disease still
  // has an entry, with probability 0; a frame in neither list fails the test and gives -1, which
  // no ranking expects.
  float rankOf(const char* frame) {
    rankFrames(c.s);
    for (int i = 0; i < frameListCount(c.s); ++i)
      if (frameListEntry(c.s, i).frameIndex == c.frame(frame)) return frameListEntry(c.s, i).probability;
    for (int i = 0; i < intFrameListCount(c.s); ++i)
      if (intFrameListEntry(c.s, i).frameIndex == c.frame(frame)) return intFrameListEntry(c.s, i).probability;
    ADD_FAILURE() << frame << " is in no ranked list";
    return -1;
  }
  std::vector<std::string> texts(const std::vector<DifferentialRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.text);
    return out;
  }
};

TEST(DifferentialTexts, PercentFields) {
  // The field is five characters wide at both ends of the range: below one percent it reads <1,
  // even for 0, and certainty stops at 99, so a third digit never shifts the name that follows.
  const std::pair<float, const char*> current[] = {
      {0.42f, " 42% "}, {0.07f, "  7% "}, {0.003f, " <1% "}, {1.0f, " 99% "}, {0.0f, " <1% "}, {0.999f, " 99% "}};
  for (const auto& [p, text] : current) EXPECT_EQ(formatPercent(p), text) << p;
  EXPECT_EQ(formatPreviousPercent(0.37f), "(37%)");
  EXPECT_EQ(formatPreviousPercent(0.003f), "(<1%)");
  EXPECT_EQ(formatPreviousPercent(0.05f), "( 5%)");
  // Values no probability has are shown at the ends of the field, never converted out of range.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Converting NaN or an out-of-range float to an integer is undefined in C++, so the limits have
  // to be applied first. 3.0e38 is finite, but a hundred times that is beyond what a float holds.
  // NaN goes to the low end.
  for (const auto& [p, text] : {std::pair{nan, " <1% "}, std::pair{3.0e38f, " 99% "}, std::pair{-3.0e38f, " <1% "},
                                std::pair{inf, " 99% "}, std::pair{-inf, " <1% "}})
    EXPECT_EQ(formatPercent(p), text) << p;
}

TEST(RankEntry, HoldsItsEightByteLayout) {
  RankEntry e{0x0102, 0.5f, 2, 1};
  std::uint8_t b[8];
  e.write(b);
  // Low byte first: 0x0102 becomes 02 01, and 0.5f, whose bits are 0x3F000000, becomes 00 00 00
  // 3F. The two single-byte fields bring 2 + 4 up to 8.
  const std::uint8_t expected[8] = {0x02, 0x01, 0x00, 0x00, 0x00, 0x3F, 2, 1};
  EXPECT_EQ(0, std::memcmp(b, expected, 8));
  const RankEntry back = RankEntry::read(b);
  EXPECT_EQ(back.frameIndex, 0x0102);
  EXPECT_EQ(back.probability, 0.5f);
}

TEST_F(Differential, ARiseWithoutSupportingEvidenceIsNotListed) {
  ASSERT_TRUE(c.no("2.1.3"));
  ASSERT_GT(c.posterior("{1.2"), 0.05f) << "the absence raised asthma";
  EXPECT_EQ(rankOf("{1.2"), 0.0f);
  ASSERT_TRUE(c.yes("2.1.1"));
  const DifferentialRows rows = buildDifferentialRows(c.s, false);
  const float pneumonia = c.ctt("{1.1");
  ASSERT_GT(pneumonia, 0.0f);
  EXPECT_EQ(rankOf("{1.1"), pneumonia);
  for (const auto& r : rows.diseases) EXPECT_NE(r.frameIndex, c.frame("{1.2"));
  ASSERT_FALSE(rows.diseases.empty());
  EXPECT_EQ(rows.diseases.front().frameIndex, c.frame("{1.3")) << "sepsis is certain by its logic";
  bool listed = false;
  for (const auto& r : rows.diseases)
    if (r.frameIndex == c.frame("{1.1")) {
      listed = true;
      EXPECT_EQ(r.text, formatPercent(pneumonia) + "pneumonia");
    }
  EXPECT_TRUE(listed);
}

TEST_F(Differential, RankingOfBooleanAndNumericEvidence) {
  // A boolean disease all but excluded is ranked 0 whatever its closeness to true.
  ASSERT_TRUE(c.yes("2.1.1"));
  // The values are written directly because an answer would not give these combinations. Ranking
  // must read them as they stand and not evaluate the frame again.
  c.kb.setClosenessToTrue(c.frame("{1.3"), 0.5f);
  c.kb.setClosenessToFalse(c.frame("{1.3"), 0.995f);
  EXPECT_EQ(rankOf("{1.3"), 0.0f);
  c.kb.setClosenessToFalse(c.frame("{1.3"), 0.5f);
  EXPECT_EQ(rankOf("{1.3"), 0.5f) << "its logic tests fever for yes";

  // An abnormal value supports a bayesian frame through the slot's likelihood ratio.
  ASSERT_TRUE(c.value("3.1.1", 6.1f));
  // 6.1 lies above the slot's limit of 5.0, so the slot counts 0.9 / 0.1 = 9 and lifts the prior
  // of 0.01 to about 0.083.
  EXPECT_GT(rankOf("{1.4"), 0.0f);
  EXPECT_EQ(rankOf("{1.4"), c.ctt("{1.4"));
}

TEST_F(Differential, TreeRowsAndStatusTexts) {
  // Cough alone reaches pneumonia twice, through its own slot and through infiltrate, whose logic
  // it satisfies. That gives the tree a disease with a supporting decision one level below it.
  ASSERT_TRUE(c.yes("2.1.2"));
  ASSERT_GT(c.ctt("{2.1"), 0.01f);
  const DifferentialRows rows = buildDifferentialRows(c.s, false);
  ASSERT_GE(rows.tree.size(), 2u);
  EXPECT_EQ(rows.tree[0].frameIndex, c.frame("{1.1"));
  EXPECT_EQ(rows.tree[0].depth, 0);
  EXPECT_EQ(rows.tree[1].frameIndex, c.frame("{2.1"));
  EXPECT_EQ(rows.tree[1].depth, 1);
  EXPECT_EQ(rows.tree[1].text, std::string(10, ' ') + formatStatus(c.s, c.frame("{2.1")) + "infiltrate");
  // The list of intermediate decisions shows a percentage where the tree shows a status: a
  // closeness of 0.995 reads 99% here and YES there.
  ASSERT_EQ(rows.intermediate.size(), 1u);
  EXPECT_EQ(rows.intermediate[0].text, formatPercent(c.ctt("{2.1")) + "infiltrate");

  const std::int16_t infiltrate = c.frame("{2.1");
  const struct {
    float ctt, ctf;
    const char* text;
  } statuses[] = {{0.995f, 0.0f, " YES "}, {0.0f, 0.995f, " NO  "}, {0.42f, 0.1f, " 42% "}};
  // The order of the columns matters: closeness to true near 1 gives YES, closeness to false near
  // 1 gives NO, and anything between falls back to the percentage of closeness to true.
  for (const auto& k : statuses) {
    c.kb.setClosenessToTrue(infiltrate, k.ctt);
    c.kb.setClosenessToFalse(infiltrate, k.ctf);
    EXPECT_EQ(formatStatus(c.s, infiltrate), k.text);
  }
  EXPECT_EQ(formatStatus(c.s, c.frame("{1.1")), formatPercent(c.ctt("{1.1")));
}

TEST_F(Differential, ChangeColumnShowsTheValuesBeforeTheLastEntry) {
  ASSERT_TRUE(c.yes("2.1.1"));
  const float afterFever = c.ctt("{1.1");
  ASSERT_TRUE(c.yes("2.1.2"));
  const float afterCough = c.ctt("{1.1");
  // If both entries left the same posterior, the row would look right even with the current and
  // previous values swapped.
  ASSERT_NE(afterFever, afterCough);
  const DifferentialRows rows = buildDifferentialRows(c.s, true);
  bool found = false;
  for (const auto& r : rows.diseases)
    if (r.frameIndex == c.frame("{1.1")) {
      found = true;
      EXPECT_EQ(r.text, formatPercent(afterCough) + formatPreviousPercent(afterFever) + " pneumonia");
    }
  EXPECT_TRUE(found);
  for (const auto& r : rows.tree) {
    if (r.frameIndex != c.frame("{2.1")) continue;
    // The blanks stand where the disease rows have their percent fields, so a supporting decision
    // stays indented under its disease when the change column is on.
    EXPECT_EQ(r.text.substr(0, 6 + 12), std::string(18, ' ')) << "twelve blanks with the change column";
    EXPECT_NE(r.text.find(formatPreviousStatus(c.s, r.frameIndex)), std::string::npos);
  }
}

TEST_F(Differential, KeepsTheSelectionOfFramesStillListed) {
  showDifferential(c.s);
  EXPECT_EQ(selectedFrame(c.s), 0);
  ASSERT_TRUE(c.yes("2.1.1"));
  refreshDifferential(c.s);
  // The selection holds frame indices, while selectedFrame answers with a code index, and 0 there
  // means that no row is selected.
  c.s.differential.selected[0] = {c.frame("{1.1"), c.frame("{1.3")};
  refreshDifferential(c.s);
  EXPECT_EQ(selectedFrame(c.s), c.code("{1.1"));
  EXPECT_EQ(selectedFrames(c.s).size(), 2u);

  // Revision mode is on just for this entry, which replaces the earlier fever answer. With that
  // support gone no disease is listed, so the refresh has to drop both selected frames.
  c.s.evaluation.revisionMode = true;
  ASSERT_TRUE(c.queue("2.1.1", 0.0f));
  c.s.evaluation.revisionMode = false;
  refreshDifferential(c.s);
  EXPECT_TRUE(c.s.differential.rows.diseases.empty());
  EXPECT_EQ(selectedFrame(c.s), 0) << "rows that left the list are no longer selected";
  closeDifferential(c.s);
  EXPECT_FALSE(c.s.differential.windowOpen);
}

TEST(DifferentialLimits, AtMostFortyRows) {
  KbFixture f;
  f.finding("2.1.1", "fever");
  // All 45 diseases weigh fever 0.8 / 0.2 = 4 and rise from 0.01 to about 0.039, so each one
  // qualifies and only the limit can shorten the lists. Diseases and tree are limited separately.
  for (int i = 1; i <= 45; ++i) f.bayes("{1." + std::to_string(i), "disease", 0.01f, {item("2.1.1", 0.8f, 0.2f)});
  ConsultSession c;
  c.build(f);
  ASSERT_TRUE(c.yes("2.1.1"));
  const DifferentialRows rows = buildDifferentialRows(c.s, false);
  EXPECT_EQ(rows.diseases.size(), 40u);
  EXPECT_EQ(rows.tree.size(), 40u);
}

// A disease explained by a listed disease above 95 % is held back in consultation only.
TEST(DifferentialLimits, ALikelyDiseaseHoldsBackWhatItExplains) {
  KbFixture f;
  f.finding("2.1.1", "fever");
  // Fever weighs 0.99 / 0.01 = 99 here, which takes the prior of 0.9 to about 0.999, well above
  // the 95 % limit. Bacteraemia only reaches about 0.039.
  f.bayes("{1.1", "endocarditis", 0.9f, {item("2.1.1", 0.99f, 0.01f), item("{1.2", 0.9f, 0.1f)});
  f.bayes("{1.2", "bacteraemia", 0.01f, {item("2.1.1", 0.8f, 0.2f)});
  ConsultSession c;
  // The session is put together step by step so that the code flag can be changed before the work
  // blocks are allocated.
  f.build(c.s);
  f.writeDescriptions(c.fs.dir.path());
  // Bacteraemia is a disease of its own that endocarditis also uses.
  const std::int16_t bacteraemia = c.code("{1.2");
  // Only the nested-frame bit is cleared and the other flags are kept. The complement is computed
  // as an int, hence the cast back to one byte.
  c.kb.setCodeFlags(bacteraemia, static_cast<std::uint8_t>(c.kb.codeFlags(bacteraemia) & ~codeflag::nestedFrame));
  test::allocateWorkBlocks(c.s);
  ASSERT_TRUE(c.yes("2.1.1"));
  ASSERT_GT(c.ctt("{1.1"), kHeldBackAbove);

  // The rows are built again on each call, so the simulation flag set between the two checks takes
  // effect without a new answer.
  auto listed = [&] {
    std::vector<std::int16_t> frames;
    for (const auto& r : buildDifferentialRows(c.s, false).diseases) frames.push_back(r.frameIndex);
    return frames;
  };
  EXPECT_EQ(listed(), std::vector<std::int16_t>{c.frame("{1.1")});
  c.s.caseRecord.simulation = true;
  // The parentheses keep the preprocessor from splitting the braced list at its comma into two
  // macro arguments.
  EXPECT_EQ(listed(), (std::vector<std::int16_t>{c.frame("{1.1"), c.frame("{1.2")}));
}

}  // namespace
}  // namespace zorad
