// The explanation windows: the chains from a finding to the diseases with their rows, chains
// broken by a link that does not support, repeats, the rows shown when only intermediate
// decisions explain a finding, and the disease->findings rows in their groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case/differential.h"
#include "case/explanations.h"
#include "inference/tests/consult_fixture.h"
#include "kb/format.h"
#include "app/session.h"

namespace zorad {
namespace {

using test::ConsultSession;
using test::item;
using test::KbFixture;
using test::Pcode;

//   fever -> {2.1 febrile illness (nested bayes, fever twice) -> {1.1 pneumonia, {1.2 malaria
//   fever -> {2.3 afebrile (nested boolean testing fever for "no") -> {1.3 heat stroke
//   chills -> {2.4 rigors (nested boolean nobody uses)
//   itch: used by nothing
KbFixture explainKb() {
  KbFixture f;
  f.finding("2.1.1", "fever").finding("2.1.2", "chills").finding("2.1.3", "itch").finding("2.1.4", "cough");
  f.finding("2.1.5", "pallor");
  f.numeric("3.1.1", "serum potassium === mEq/L (3.5-5.0)").numeric("3.1.2", "serum sodium === mEq/L (135-145)");
  f.bayes("{2.1", "febrile illness", 0.1f, {item("2.1.1", 0.9f, 0.1f), item("2.1.1", 0.9f, 0.1f)});
  f.bayes("{1.1", "pneumonia", 0.02f,
          {item("{2.1", 0.9f, 0.2f), item("2.1.4", 0.7f, 0.3f), item("3.1.1", 0.5f, 0.4f).above(5.0f),
           item("3.1.2", 0.5f, 0.4f).above(145.0f), item("2.1.5", 0.5f, 0.4f), item("2.1.2", 0.6f, 0.4f)});
  f.bayes("{1.2", "malaria", 0.001f, {item("{2.1", 0.95f, 0.2f)});
  f.boolean("{2.3", "afebrile", Pcode().isNo(1).end(), {item("2.1.1", 0.5f)});
  f.bayes("{1.3", "heat stroke", 0.01f, {item("{2.3", 0.9f, 0.1f)});
  f.boolean("{2.4", "rigors", Pcode().isYes(1).end(), {item("2.1.2", 0.5f)});
  return f;
}

struct Explanations : ::testing::Test {
  ConsultSession c;
  void SetUp() override { c.build(explainKb()); }
  std::vector<std::string> texts(const std::vector<ExplainLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    return out;
  }
};

TEST_F(Explanations, AFindingNothingUsesOpensNoWindow) {
  std::vector<ExplainLine> lines;
  EXPECT_FALSE(explainFinding(c.s, c.code("2.1.3"), lines));
  EXPECT_TRUE(lines.empty());
  ASSERT_EQ(c.ui.messages.size(), 1u);
  EXPECT_EQ(c.ui.messages[0].text, "No frames utilize this finding - try a more specific term.");
}

TEST_F(Explanations, ChainsThroughIntermediateDecisionsShownOnce) {
  ASSERT_TRUE(c.yes("2.1.1"));
  const std::vector<ExplainChain> chains = collectExplainChains(c.s, c.code("2.1.1"));
  // Two references into the febrile illness give two identical chains per disease; the
  // afebrile chain ends at heat stroke.
  int pneumonia = 0;
  for (const auto& ch : chains)
    if (ch.lastFrame() == c.code("{1.1")) ++pneumonia;
  EXPECT_EQ(pneumonia, 2);

  std::vector<ExplainLine> lines;
  ASSERT_TRUE(explainFinding(c.s, c.code("2.1.1"), lines));
  const float p = c.ctt("{1.1");
  const float m = c.ctt("{1.2");
  ASSERT_GT(p, m);
  auto percent = [](float x) {
    long n = static_cast<long>(x * 100);
    std::string d = n < 1 ? "<1" : std::to_string(std::min(n, 99L));
    return "(" + std::string(d.size() < 2 ? " " : "") + d + "%) ";
  };
  const std::string dashes(50, '-');
  const std::vector<std::string> expected = {
      "<<fever >>",
      "     Could be explained by the following disease(s):",
      dashes,
      percent(p) + "pneumonia",
      "    febrile illness",
      "    " + dashes,
      percent(m) + "malaria",
      "    febrile illness",
      "    " + dashes,
  };
  EXPECT_EQ(texts(lines), expected) << "heat stroke's chain breaks at the afebrile link";
  EXPECT_EQ(lines[0].style, explainstyle::heading);
  EXPECT_EQ(lines[3].style, explainstyle::disease);
  EXPECT_EQ(0, std::memcmp(lines[3].key, c.kb.frameKey(c.frame("{1.1")), 3));
  EXPECT_EQ(0, std::memcmp(lines[4].key, c.kb.frameKey(c.frame("{2.1")), 3));
  // Each frame's row names the code whose evidence on it the chain runs through: the disease the
  // decision below it, the decision the finding; the other rows none.
  EXPECT_EQ(lines[3].evidenceFrom, c.code("{2.1"));
  EXPECT_EQ(lines[4].evidenceFrom, c.code("2.1.1"));
  EXPECT_EQ(lines[6].evidenceFrom, c.code("{2.1"));
  for (int i : {0, 1, 2, 5, 8}) EXPECT_EQ(lines[static_cast<std::size_t>(i)].evidenceFrom, -1) << i;
}

TEST_F(Explanations, OnlyIntermediateDecisionsExplainTheFinding) {
  std::vector<ExplainLine> lines;
  ASSERT_TRUE(explainFinding(c.s, c.code("2.1.2"), lines)) << "rigors uses chills";
  // chills reaches pneumonia directly, but pneumonia has not risen above its prior.
  const std::vector<std::string> expected = {
      "<<chills >>",
      "     Could be explained by the following disease(s):",
      std::string(50, '-'),
      "No diseases are listed here because the only diseases that explain",
      "this finding are either intermediate decisions or have a posterior",
      "probability that is lower than their apriori probability.",
  };
  EXPECT_EQ(texts(lines), expected);
}

TEST_F(Explanations, DiseaseToFindingsRowsInTheirGroups) {
  ASSERT_TRUE(c.yes("2.1.1"));
  ASSERT_TRUE(c.no("2.1.4"));
  ASSERT_TRUE(c.value("3.1.1", 6.1f));
  ASSERT_TRUE(c.value("3.1.2", 140.0f));
  c.kb.setCodeStatus(c.code("2.1.5"), status::notApplicable);
  const std::int16_t febrile = c.frame("{2.1");
  c.kb.setClosenessToTrue(febrile, 0.423f);
  c.kb.setClosenessToFalse(febrile, 0.1f);

  const std::vector<WhyRow> rows = explainDiseaseRows(c.s, c.code("{1.1"));
  std::vector<std::string> texts;
  for (const auto& r : rows) texts.push_back(r.text);
  const std::vector<std::string> expected = {
      "serum potassium 6 mEq/L (3.5-5.0) ",   // abnormal value: group 1
      "cough (NO)",                           // group 2
      "serum sodium 140 mEq/L (135-145) (normal)",
      " (.42/.10)  febrile illness",          // nested frame: group 3
      "pallor ",                              // not applicable: after the groups
  };
  EXPECT_EQ(texts, expected);
  EXPECT_TRUE(rows[0].emphasis);
  EXPECT_FALSE(rows[1].emphasis);
  EXPECT_EQ(rows[1].status, "No--   ");
  EXPECT_EQ(rows[4].status, "?\?--   ");
  EXPECT_EQ(explainDiseaseCaption(c.s, c.code("{1.1")), "pneumonia");

  const struct {
    float ctt, ctf;
    const char* text;
  } frames[] = {{1.0f, 0.0f, "Yes--  "}, {0.0f, 1.0f, "No--   "}, {0.0f, 0.0f, "Unkn   "}, {0.005f, 0.0f, "<.01%  "}};
  for (const auto& k : frames) {
    c.kb.setClosenessToTrue(febrile, k.ctt);
    c.kb.setClosenessToFalse(febrile, k.ctf);
    const std::vector<WhyRow> again = explainDiseaseRows(c.s, c.code("{1.1"));
    EXPECT_EQ(again[3].text, std::string(k.text) + "febrile illness");
  }
}

// A value frame's status fills the 7-character column before its name.
TEST(ExplainDisease, AValueFrameStatusKeepsItsColumn) {
  KbFixture f;
  f.numeric("3.1.1", "serum sodium").numeric("3.1.2", "serum chloride");
  f.value("{2.5", "anion gap, mEq/L",
          Pcode().item(1).u8(0).op(13).then().item(1).item(2).raw({4}).endExpression(3).finishValue(),
          {item("3.1.1"), item("3.1.2")});
  f.bayes("{1.1", "acidosis", 0.02f, {item("{2.5", 0.9f, 0.2f).above(12.0f)});
  ConsultSession c;
  c.build(f);
  const std::int16_t gap = c.code("{2.5");
  c.kb.setCodeStatus(gap, status::value);
  for (const auto& [value, text] : {std::pair{30.0f, "30.0   anion gap, mEq/L"}, std::pair{5.0f, "5.00   anion gap, mEq/L"},
                                    std::pair{0.005f, "<.01%  anion gap, mEq/L"}}) {
    c.kb.setCodeValue(gap, value);
    const std::vector<WhyRow> rows = explainDiseaseRows(c.s, c.code("{1.1"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, text);
    EXPECT_EQ(rows[0].status.size(), 7u);
  }
}

}  // namespace
}  // namespace zorad

namespace zorad {
namespace {

// A damaged caller table can make two frames call each other; the walk must neither go round
// nor repeat a frame within a chain.
TEST(ExplainChains, ACallerCycleEndsTheWalk) {
  KbFixture f;
  f.finding("2.1.1", "fever");
  f.bayes("{2.5", "first of a pair", 0.1f, {item("2.1.1", 0.9f, 0.1f), item("{2.6", 0.5f, 0.4f)});
  f.bayes("{2.6", "second of a pair", 0.1f, {item("{2.5", 0.5f, 0.4f)});
  f.bayes("{1.1", "a disease", 0.02f, {item("{2.5", 0.9f, 0.2f)});
  ConsultSession c;
  c.build(f);
  const std::vector<ExplainChain> chains = collectExplainChains(c.s, c.code("2.1.1"));
  ASSERT_FALSE(chains.empty());
  for (const ExplainChain& chain : chains)
    for (int i = 0; i < chain.length; ++i)
      for (int j = 0; j < i; ++j) EXPECT_NE(chain.frames[i], chain.frames[j]) << "a frame twice in one chain";
}

}  // namespace
}  // namespace zorad
