// The score history window SimGrafWClass: a snapshot of the student's work on the simulation,
// shown as the graph of the hypothesis and data-request scores or as the text report, with the
// bitmap in the strip below that switches between them. It is built once, when it opens.
#pragma once

#include <QFrame>
#include <QWidget>

#include "sim/score_graph.h"
#include "sim/score_report.h"

class QPlainTextEdit;

namespace zorad {

struct SimContext;
class SimFrame;

// The bordered graph child: paints the layout of the points at its size.
class ScoreGraphView : public QFrame {
  Q_OBJECT
public:
  ScoreGraphView(SimContext& s, const std::vector<ScorePoint>& points, QWidget* parent);
  ScoreGraphLayout currentLayout() const;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  SimContext& s_;
  const std::vector<ScorePoint>& points_;
};

class ScoreHistoryWindow : public QWidget {
  Q_OBJECT
public:
  // Show Scores: builds the report and opens the window, or brings the open one forward with
  // its graph shown, as it was built.
  static ScoreHistoryWindow* showFor(SimFrame& frame);

  const ScoreReport& report() const { return report_; }
  bool reportShown() const { return reportShown_; }
  void showReport(bool on);
  ScoreGraphView* graph() const { return graph_; }
  QPlainTextEdit* reportEdit() const { return edit_; }
  // The square of the switching bitmap, in the window's coordinates.
  QRect switchSquare() const;

  // Print (108): the report's lines.
  Q_INVOKABLE void printContents();

  static constexpr int kStrip = 16;

protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

private:
  ScoreHistoryWindow(SimFrame& frame, ScoreReport report);
  void placeChildren();

  SimFrame& frame_;
  SimContext& s_;
  ScoreReport report_;
  bool reportShown_ = false;
  ScoreGraphView* graph_ = nullptr;
  QPlainTextEdit* edit_ = nullptr;
};

}  // namespace zorad
