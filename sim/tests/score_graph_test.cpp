// The score graph's geometry: the curves, the sections of each top hypothesis with their
// letters, the scales and the legend, for points as the report leaves them.
#include "sim/score_graph.h"

#include <gtest/gtest.h>

namespace zorad::test {
namespace {

std::vector<int> xs(const std::vector<GraphSpot>& v) {
  std::vector<int> out;
  for (const GraphSpot& p : v) out.push_back(p.x);
  return out;
}
std::vector<int> ys(const std::vector<GraphSpot>& v) {
  std::vector<int> out;
  for (const GraphSpot& p : v) out.push_back(p.y);
  return out;
}

// Two top hypotheses over three questions and the final point: w = 400, h = 300, s = 30 and a
// step of 100 pixels.
TEST(ScoreGraph, CurvesSectionsAndLettersOfTwoTopHypotheses) {
  const std::vector<ScorePoint> points = {{-31, 40}, {kNoScorePoint, -1}, {-71, 80}, {90, kNoScorePoint}};
  const ScoreGraphLayout g = layoutScoreGraph(points, 470, 366);
  EXPECT_EQ(g.plotWidth, 400);
  EXPECT_EQ(g.plotHeight, 300);
  EXPECT_EQ(g.yStep, 30);
  EXPECT_EQ(g.xStep, 100);
  // A point without a hypothesis score is passed over; the negated ones count as their value.
  EXPECT_EQ(xs(g.hypothesisCurve), (std::vector<int>{35, 235, 335}));
  EXPECT_EQ(ys(g.hypothesisCurve), (std::vector<int>{235, 115, 55}));
  // A redundant request stands at 0; the curve ends at the first point without a data score.
  EXPECT_EQ(xs(g.findingsCurve), (std::vector<int>{35, 135, 235}));
  EXPECT_EQ(ys(g.findingsCurve), (std::vector<int>{205, 325, 85}));
  // The line falls half a question before the new section's first point.
  ASSERT_EQ(g.sectionLines.size(), 1u);
  EXPECT_EQ(g.sectionLines[0].from.x, 185);
  EXPECT_EQ(g.sectionLines[0].from.y, 25);
  EXPECT_EQ(g.sectionLines[0].to.y, 325);
  ASSERT_EQ(g.sectionLetters.size(), 2u);
  EXPECT_EQ(g.sectionLetters[0].text, "A");
  EXPECT_EQ(g.sectionLetters[0].at.x, 108);
  EXPECT_EQ(g.sectionLetters[1].text, "B");
  EXPECT_EQ(g.sectionLetters[1].at.x, 283);
  EXPECT_EQ(g.sectionLetters[1].at.y, 21);
  EXPECT_EQ(g.legend.x, 350);
  EXPECT_EQ(g.legend.y, 243);
  EXPECT_EQ(g.legendFindingsMark.y, g.legendHypothesisMark.y + 12);
}

TEST(ScoreGraph, ScalesTitlesAndASingleTopHypothesis) {
  const std::vector<ScorePoint> points = {{-51, 50}, {61, 70}, {60, kNoScorePoint}};
  const ScoreGraphLayout g = layoutScoreGraph(points, 370, 266);
  EXPECT_TRUE(g.sectionLines.empty());
  EXPECT_TRUE(g.sectionLetters.empty());
  ASSERT_EQ(g.yLabels.size(), 11u);
  EXPECT_EQ(g.yLabels.front().text, "0");
  EXPECT_EQ(g.yLabels.front().at.y, 25 + 10 * g.yStep);
  EXPECT_EQ(g.yLabels.back().text, "100");
  EXPECT_EQ(g.yLabels.back().at.y, 25);
  ASSERT_EQ(g.xLabels.size(), 3u);
  EXPECT_EQ(g.xLabels[2].text, "3");
  EXPECT_EQ(g.xLabels[2].at.x, 37 + 2 * g.xStep);
  EXPECT_EQ(g.xTicks[1].to.y - g.xTicks[1].from.y, 5);
  EXPECT_EQ(g.title.text, "Simulation Scores");
  EXPECT_EQ(g.title.at.x, 370 / 2 - 40);
  EXPECT_EQ(g.questionLabel.at.y, 250 - 2);
  // The final point holds the score itself, the others the score plus one.
  EXPECT_EQ(g.hypothesisCurve.back().y, 25 + 40 * g.yStep / 10);
  EXPECT_EQ(g.hypothesisCurve.front().y, 25 + 50 * g.yStep / 10);
}

TEST(ScoreGraph, ATinyWindowLaysOutWithoutDividingByZero) {
  const ScoreGraphLayout none = layoutScoreGraph({}, 10, 10);
  EXPECT_TRUE(none.hypothesisCurve.empty());
  const ScoreGraphLayout g = layoutScoreGraph(std::vector<ScorePoint>(100, {-11, 10}), 60, 40);
  EXPECT_EQ(g.xStep, 0);
  EXPECT_EQ(g.hypothesisCurve.size(), 100u);
}

}  // namespace
}  // namespace zorad::test
