// The score history window after a few scored steps: the graph and the report of the
// simulation's log, the bitmap that switches between them, Show Scores on an open window (the
// graph again, nothing rebuilt), a rebuild after closing, and its print read back from the PDF.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include "sim/data_requests.h"

#include "platform/ui/qt_text.h"
#include "platform/ui/qt_ui_port.h"
#include "platform/ui/window_classes.h"
#include "program/tests/ui_test_support.h"
#include "sim/score_report.h"
#include "sim/ui/score_history_window.h"
#include "sim/ui/tests/scored_simulation.h"

namespace zorad::test {
namespace {

QString reportAsShown(const std::string& text) { return toQt(text).replace("\r\n", "\n"); }

class ScoreHistory : public ::testing::Test {
protected:
  void SetUp() override {
    frame = app.program->frame();
    ASSERT_TRUE(startScoredSimulation(*frame));
  }
  ScoreHistoryWindow* window() const {
    return qobject_cast<ScoreHistoryWindow*>(frame->findChildWindow(wclass::scoreHistory));
  }
  StartedProgram app;
  MainFrame* frame = nullptr;
};

TEST_F(ScoreHistory, OpensOnTheGraphOfTheLogAndSwitchesToTheReportByItsBitmap) {
  Session& s = app.program->session();
  ASSERT_TRUE(frame->command(cmd::showScores));
  ScoreHistoryWindow* w = window();
  ASSERT_NE(w, nullptr);
  QMdiSubWindow* sub = frame->findMdiChild(wclass::scoreHistory);
  EXPECT_EQ(sub->windowTitle(), "Score History");
  const QSize area = frame->mdi()->viewport()->size();
  EXPECT_EQ(sub->geometry(), QRect(2, 0, area.width() - 70, area.height() - 40));
  EXPECT_EQ(frame->topChildClass(), wclass::scoreHistory);

  // The report and the points are the log's, as the core builds them.
  const ScoreReport expected = buildScoreReport(s);
  EXPECT_EQ(w->reportEdit()->toPlainText(), reportAsShown(expected.text));
  EXPECT_TRUE(w->reportEdit()->isReadOnly());
  ASSERT_EQ(w->report().points.size(), expected.points.size());
  EXPECT_TRUE(w->report().text.find("New top hypothesis: (B) ") != std::string::npos);
  // The charge the case ran up (the tracing at least) stands in the strip under either view.
  EXPECT_GE(s.caseRecord.testCharge, 50.0f);
  EXPECT_EQ(w->report().charge, cumulativeChargeText(s));

  // The graph fills the window but the strip below; the report is hidden.
  EXPECT_FALSE(w->reportShown());
  EXPECT_TRUE(w->graph()->isVisible());
  EXPECT_FALSE(w->reportEdit()->isVisible());
  EXPECT_EQ(w->graph()->geometry(), QRect(0, 0, w->width(), w->height() - ScoreHistoryWindow::kStrip));
  const ScoreGraphLayout g = w->graph()->currentLayout();
  EXPECT_GE(g.sectionLines.size(), 1u);
  EXPECT_EQ(g.sectionLetters.size(), g.sectionLines.size() + 1);
  ASSERT_GE(g.findingsCurve.size(), 2u);
  ASSERT_GE(g.hypothesisCurve.size(), 2u);

  // What is painted: the axes in black, the findings curve in red.
  const QImage image = w->graph()->grab().toImage();
  const QPoint origin = w->graph()->contentsRect().topLeft();
  const GraphLine& across = g.axes[1];
  EXPECT_EQ(image.pixelColor(origin + QPoint(across.from.x + 10, across.from.y)), QColor(Qt::black));
  const GraphSpot a = g.findingsCurve[0], b = g.findingsCurve[1];
  const QPoint between = origin + QPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
  bool red = false;
  for (int dy = -2; dy <= 2; ++dy) red = red || image.pixelColor(between + QPoint(0, dy)) == QColor(255, 0, 0);
  EXPECT_TRUE(red) << "no red line between the first two findings points";

  // The bitmap in the bottom-left corner flips the view, both ways; a click brings the window up.
  frame->bringToTop(frame->findMdiChild(wclass::differential));
  QTest::mouseClick(w, Qt::LeftButton, {}, w->switchSquare().center());
  EXPECT_EQ(frame->topChildClass(), wclass::scoreHistory);
  EXPECT_TRUE(w->reportShown());
  EXPECT_TRUE(w->reportEdit()->isVisible());
  EXPECT_FALSE(w->graph()->isVisible());
  EXPECT_EQ(w->reportEdit()->geometry(), QRect(0, 0, w->width(), w->height() - ScoreHistoryWindow::kStrip));
  // A click beside it does nothing.
  QTest::mouseClick(w, Qt::LeftButton, {}, w->switchSquare().center() + QPoint(40, 0));
  EXPECT_TRUE(w->reportShown());
  QTest::mouseClick(w, Qt::LeftButton, {}, w->switchSquare().center());
  EXPECT_FALSE(w->reportShown());
}

TEST_F(ScoreHistory, ShowScoresOnTheOpenWindowShowsItsGraphAndAClosedOneIsRebuilt) {
  Session& s = app.program->session();
  ASSERT_TRUE(frame->command(cmd::showScores));
  ScoreHistoryWindow* w = window();
  ASSERT_NE(w, nullptr);
  const std::string before = w->report().text;
  w->showReport(true);
  frame->bringToTop(frame->findMdiChild(wclass::differential));
  {
    AcceptModals accept;
    requestData(s, 0, {codeOf(s, {7, 4})});
    EXPECT_EQ(accept.ignored, QStringList{});
  }
  ASSERT_TRUE(frame->command(cmd::showScores));
  EXPECT_EQ(window(), w);
  EXPECT_FALSE(w->reportShown());
  EXPECT_EQ(frame->topChildClass(), wclass::scoreHistory);
  EXPECT_EQ(w->report().text, before);  // a snapshot
  int open = 0;
  for (QMdiSubWindow* sub : frame->mdi()->subWindowList()) open += sub->widget()->objectName() == wclass::scoreHistory;
  EXPECT_EQ(open, 1);

  frame->findMdiChild(wclass::scoreHistory)->close();
  QApplication::processEvents();
  ASSERT_EQ(window(), nullptr);
  ASSERT_TRUE(frame->command(cmd::showScores));
  ASSERT_NE(window(), nullptr);
  EXPECT_NE(window()->report().text, before);
  EXPECT_EQ(window()->report().text, buildScoreReport(s).text);
}

TEST_F(ScoreHistory, PrintsTheReportLines) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) FAIL() << "pdftotext is not installed (package poppler-utils)";
  ASSERT_TRUE(frame->command(cmd::showScores));
  TempDir dir;
  const QString file = QString::fromStdString((dir.path() / "scores.pdf").string());
  app.program->port().setPrintFile(file);
  EXPECT_TRUE(frame->command(cmd::print));
  app.program->port().setPrintFile({});
  QProcess p;
  p.start("pdftotext", {"-layout", file, "-"});
  ASSERT_TRUE(p.waitForFinished(20000));
  const QString printed = QString::fromUtf8(p.readAllStandardOutput()).simplified();
  // Every line of the report is printed, in order, whichever view is shown.
  int at = 0;
  for (const QString& line : window()->reportEdit()->toPlainText().split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    const int found = printed.indexOf(line.simplified(), at);
    EXPECT_GE(found, at) << line.toStdString();
    if (found >= 0) at = found;
  }
  EXPECT_TRUE(printed.contains("CUMULATIVE SCORES:"));
}

}  // namespace
}  // namespace zorad::test
