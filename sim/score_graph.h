// The score history graph as geometry: where the titles, axes, scales, top-hypothesis sections,
// the two curves and the legend go for the report's points in a window of a given size. The
// window only paints what this lays out, so every position is computed (and tested) here.
#pragma once

#include <string>
#include <vector>

#include "sim/score_report.h"

namespace zorad {

struct GraphSpot {
  int x = 0, y = 0;
};
struct GraphLine {
  GraphSpot from, to;
};
// A text placed with its top-left corner at the spot.
struct GraphText {
  GraphSpot at;
  std::string text;
};
struct GraphBox {
  int x = 0, y = 0, width = 0, height = 0;
};

struct ScoreGraphLayout {
  int plotWidth = 0, plotHeight = 0;  // w and h
  int yStep = 0, xStep = 0;           // s = h / 10 and w / point count
  GraphText title, percentLabel, questionLabel;
  std::vector<GraphLine> axes;        // down the left, then across the bottom
  std::vector<GraphLine> yTicks, xTicks;
  std::vector<GraphText> yLabels, xLabels;
  std::vector<GraphLine> sectionLines;  // dotted, half a step before a new top hypothesis
  std::vector<GraphText> sectionLetters;
  std::vector<GraphSpot> hypothesisCurve, findingsCurve;
  GraphBox legend;
  GraphText legendHypothesis, legendFindings;
  GraphBox legendHypothesisMark, legendFindingsMark;
};

// The graph of the points in a graph window whose client area is width by height pixels; the
// bottom 16 pixels of it hold the "Question #" title.
ScoreGraphLayout layoutScoreGraph(const std::vector<ScorePoint>& points, int width, int height);

}  // namespace zorad
