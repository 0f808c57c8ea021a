// Evidence factors: what one answer of the case does to one frame. A bayesian frame's factor on
// its odds (a presence TPR/FPR, an absence (1 - TPR)/(1 - FPR)), below 1 as the number it is or,
// when the preferences ask, inverted; a boolean frame's change of closeness with the answer
// against the same logic with the finding unknown; nothing for what applies nothing.
#include <gtest/gtest.h>

#include "inference/evidence_factor.h"
#include "inference/tests/consult_fixture.h"

namespace zorad {
namespace {

using test::ConsultSession;
using test::item;
using test::KbFixture;
using test::Pcode;

//   {1.1 a bayesian disease: cough raises it, pallor (rarer in it) lowers it when present
//   {2.1 a boolean decision: cough and fever
KbFixture factorKb() {
  KbFixture f;
  f.finding("2.1.1", "fever").finding("2.1.2", "cough").finding("2.1.3", "pallor").finding("2.1.4", "itch");
  f.finding("2.1.5", "chills");
  f.bayes("{1.1", "a disease", 0.05f,
          {item("2.1.2", 0.8f, 0.2f), item("2.1.3", 0.1f, 0.4f), item("2.1.4", 0.5f, 0.5f), item("2.1.1", 0.9f, 0.3f)});
  f.boolean("{2.1", "a decision", Pcode().isYes(1).isYes(2).andOp().end(), {item("2.1.1", 0.5f), item("2.1.2", 0.5f)});
  return f;
}

struct EvidenceFactors : ::testing::Test {
  ConsultSession c;
  void SetUp() override { c.build(factorKb()); }
  EvidenceFactor of(const char* frame, const char* finding) {
    return findingEvidenceFactor(c.s, c.frame(frame), c.code(finding));
  }
};

TEST(EvidenceFactorText, OddsFactorsReadAsNumbersOrInvertedOnRequest) {
  const struct {
    double factor;
    bool inverted;
    const char* text;
  } cases[] = {
      {4.2, false, "\xD7" "4.2"},   {15.4, false, "\xD7" "15"},   {0.25, false, "\xD7" "0.25"},
      {0.05, false, "\xD7" "0.050"}, {0.25, true, "\xF7" "4.0"},   {2.0, true, "\xD7" "2.0"},
      {0.04, true, "\xF7" "25"},
  };
  for (const auto& k : cases) EXPECT_EQ(oddsFactorText(k.factor, k.inverted), k.text) << k.factor << " " << k.inverted;
}

TEST_F(EvidenceFactors, ABayesianFrameShowsTheFactorEachAnswerPutsOnItsOdds) {
  EXPECT_FALSE(of("{1.1", "2.1.2").shown()) << "an unanswered finding applies nothing";
  ASSERT_TRUE(c.yes("2.1.2"));
  ASSERT_TRUE(c.yes("2.1.3"));
  ASSERT_TRUE(c.no("2.1.1"));
  ASSERT_TRUE(c.yes("2.1.4"));

  const EvidenceFactor cough = of("{1.1", "2.1.2");
  EXPECT_EQ(cough.kind, EvidenceFactor::Kind::odds);
  EXPECT_NEAR(cough.value, 4.0, 1e-5);
  EXPECT_EQ(cough.text, "\xD7" "4.0");
  EXPECT_TRUE(cough.raises());
  EXPECT_NE(cough.meaning.find("multiplies the odds of the disease by 4.0"), std::string::npos) << cough.meaning;

  // Present but rarer in the disease, and an absence: factors below 1, read as they are.
  const EvidenceFactor pallor = of("{1.1", "2.1.3");
  EXPECT_NEAR(pallor.value, 0.25, 1e-5);
  EXPECT_EQ(pallor.text, "\xD7" "0.25");
  EXPECT_FALSE(pallor.raises());
  const EvidenceFactor noFever = of("{1.1", "2.1.1");
  EXPECT_NEAR(noFever.value, 0.1 / 0.7, 1e-5);
  EXPECT_EQ(noFever.text, "\xD7" "0.14");
  EXPECT_NE(noFever.meaning.find("divides the odds of the disease by 7.0"), std::string::npos) << noFever.meaning;

  EXPECT_FALSE(of("{1.1", "2.1.4").shown()) << "a factor of 1 says nothing";
  EXPECT_FALSE(of("{1.1", "2.1.5").shown()) << "not a finding of the frame";

  c.s.preferences.invertedRatios = true;
  EXPECT_EQ(of("{1.1", "2.1.3").text, "\xF7" "4.0");
  EXPECT_EQ(of("{1.1", "2.1.2").text, "\xD7" "4.0");
}

TEST_F(EvidenceFactors, ABooleanFrameShowsHowFarEachAnswerMovesItsCloseness) {
  ASSERT_TRUE(c.yes("2.1.1"));
  ASSERT_TRUE(c.yes("2.1.2"));
  const float withBoth = c.ctt("{2.1");
  ASSERT_GT(withBoth, 0.99f);
  const EvidenceFactor cough = of("{2.1", "2.1.2");
  ASSERT_EQ(cough.kind, EvidenceFactor::Kind::closeness);
  EXPECT_FALSE(cough.towardFalse);
  EXPECT_GT(cough.value, 0.3);
  EXPECT_TRUE(cough.raises());
  EXPECT_EQ(cough.text.front(), '+');
  EXPECT_EQ(cough.text.back(), '%');
  EXPECT_NE(cough.meaning.find("to 100%"), std::string::npos) << cough.meaning;
  EXPECT_EQ(c.status("2.1.2"), status::yes) << "the answer is back in place";
  EXPECT_FLOAT_EQ(c.ctt("{2.1"), withBoth);

  // A no decides the conjunction false: the closeness to false moves.
  ASSERT_TRUE(c.no("2.1.2"));
  const EvidenceFactor no = of("{2.1", "2.1.2");
  ASSERT_TRUE(no.shown());
  EXPECT_FALSE(no.raises());
  EXPECT_TRUE(no.text.rfind("F+", 0) == 0 || no.text.front() == '-') << no.text;
}

}  // namespace
}  // namespace zorad
