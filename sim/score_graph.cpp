// The score graph's geometry, in pixels from the graph window's top-left corner.
#include "sim/score_graph.h"

namespace zorad {

namespace {

constexpr int kMargin = 35;  // the axes stand 35 pixels in from the left and the right
constexpr int kTop = 25;     // and 25 from the top and the bottom of the plot
constexpr int kLetterY = 21;

// A curve's value for a point's hypothesis byte: the stored value, its sign taken off.
int hypothesisValue(std::int8_t b) { return b < 0 ? -b - 1 : b; }

}  // namespace

ScoreGraphLayout layoutScoreGraph(const std::vector<ScorePoint>& points, int width, int height) {
  ScoreGraphLayout g;
  const int W = width, H = height - 16;
  const int count = static_cast<int>(points.size());
  g.plotWidth = W - 2 * kMargin;
  g.plotHeight = H - 2 * kTop;
  g.yStep = g.plotHeight / 10;
  g.xStep = count > 0 ? g.plotWidth / count : 0;
  const int s = g.yStep, step = g.xStep, h = g.plotHeight, w = g.plotWidth;

  g.title = {{W / 2 - 40, 12}, "Simulation Scores"};
  g.percentLabel = {{2, H / 2 - 6}, "%"};
  g.questionLabel = {{W / 2 - 20, H - 2}, "Question #"};
  g.axes = {{{kMargin, kTop}, {kMargin, H - kTop}}, {{kMargin, H - kTop}, {W - kMargin, H - kTop}}};

  for (int n = 10; n >= 0; --n) {
    const int y = kTop + n * s;
    g.yTicks.push_back({{30, y}, {kMargin, y}});
    g.yLabels.push_back({{15, y}, std::to_string(100 - 10 * n)});
  }
  for (int i = 0; i < count; ++i) {
    const int x = kMargin + i * step;
    g.xTicks.push_back({{x, h + kTop}, {x, h + kTop + 5}});
    g.xLabels.push_back({{kMargin + 2 + i * step, h + 30}, std::to_string(i + 1)});
  }

  // Each new top hypothesis closes the section before it, whose letter stands midway.
  int sectionStart = kMargin;
  auto letter = [&](int end) {
    const char name = static_cast<char>('A' + static_cast<int>(g.sectionLetters.size()) % 26);
    g.sectionLetters.push_back({{sectionStart + (end - sectionStart) / 2 - 2, kLetterY}, std::string(1, name)});
    sectionStart = end;
  };
  for (int j = 1; j < count; ++j) {
    if (points[static_cast<std::size_t>(j)].hypothesis >= 0) continue;
    const int x = kMargin + j * step - step / 2;
    g.sectionLines.push_back({{x, kTop}, {x, H - kTop}});
    letter(x);
  }
  if (!g.sectionLines.empty()) letter(kMargin + count * step - step / 2);

  auto spot = [&](int i, int v) { return GraphSpot{kMargin + i * step, kTop + (100 - v) * s / 10}; };
  for (int i = 0; i < count; ++i) {
    const std::int8_t b = points[static_cast<std::size_t>(i)].hypothesis;
    if (b != kNoScorePoint) g.hypothesisCurve.push_back(spot(i, hypothesisValue(b)));
  }
  for (int i = 0; i < count; ++i) {
    const std::int8_t d = points[static_cast<std::size_t>(i)].data;
    if (d == kNoScorePoint) break;
    g.findingsCurve.push_back(spot(i, d == -1 ? 0 : d));
  }

  g.legend = {7 * w / 8, 13 * h / 16, 80, 30};
  const GraphBox& b = g.legend;
  g.legendHypothesis = {{b.x + 6, b.y + 2}, "Hypothesis"};
  g.legendFindings = {{b.x + 6, b.y + b.height - 15}, "Findings"};
  g.legendHypothesisMark = {b.x + 70, b.y + 8, 4, 4};
  g.legendFindingsMark = {b.x + 70, b.y + 20, 4, 4};
  return g;
}

}  // namespace zorad
