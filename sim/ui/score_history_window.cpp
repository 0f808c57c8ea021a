#include "sim/ui/score_history_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>

#include "sim/sim_context.h"
#include "case/print_job.h"
#include "sim/ui/sim_frame.h"
#include "inference/ui/font_mapping.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_classes.h"

namespace zorad {

namespace {

const QColor kRed(255, 0, 0);

QPoint at(const GraphSpot& p) { return {p.x, p.y}; }

// Text placed by its top-left corner, as the layout gives it.
void text(QPainter& p, const GraphText& t) {
  p.drawText(t.at.x, t.at.y + p.fontMetrics().ascent(), toQt(t.text));
}

// A curve: lines between its points, then a small white square with rounded corners on each.
void curve(QPainter& p, const std::vector<GraphSpot>& spots, const QColor& colour, int width) {
  p.setPen(QPen(colour, width));
  for (std::size_t i = 1; i < spots.size(); ++i) p.drawLine(at(spots[i - 1]), at(spots[i]));
  p.setPen(QPen(colour, 0));
  p.setBrush(Qt::white);
  for (const GraphSpot& s : spots) p.drawRoundedRect(QRect(s.x - 2, s.y - 2, 4, 4), 1, 1);
  p.setBrush(Qt::NoBrush);
}

}  // namespace

ScoreGraphView::ScoreGraphView(SimContext& s, const std::vector<ScorePoint>& points, QWidget* parent)
    : QFrame(parent), s_(s), points_(points) {
  setObjectName("ScoreGraph");
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setAutoFillBackground(false);
}

ScoreGraphLayout ScoreGraphView::currentLayout() const {
  const QRect r = contentsRect();
  return layoutScoreGraph(points_, r.width(), r.height());
}

void ScoreGraphView::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  QPainter p(this);
  const QRect area = contentsRect();
  p.fillRect(area, Qt::white);
  p.translate(area.topLeft());
  const ScoreGraphLayout g = currentLayout();
  const QFont bold = toQFont(fontFor(s_.fonts, FontRole::patientRecordBold));
  const QFont plain = toQFont(fontFor(s_.fonts, FontRole::patientRecord));

  p.setPen(Qt::black);
  p.setFont(bold);
  text(p, g.title);
  text(p, g.percentLabel);
  text(p, g.questionLabel);
  for (const GraphLine& l : g.axes) p.drawLine(at(l.from), at(l.to));
  p.setFont(plain);
  for (const GraphLine& l : g.yTicks) p.drawLine(at(l.from), at(l.to));
  for (const GraphText& t : g.yLabels) text(p, t);
  for (const GraphLine& l : g.xTicks) p.drawLine(at(l.from), at(l.to));
  // With many questions the numbers would run together: a number that would touch the one
  // before it is left out (its tick stays).
  int labelsEnd = -1;
  for (const GraphText& t : g.xLabels) {
    if (t.at.x <= labelsEnd) continue;
    text(p, t);
    labelsEnd = t.at.x + p.fontMetrics().horizontalAdvance(toQt(t.text)) + 2;
  }

  p.setPen(QPen(Qt::black, 0, Qt::DotLine));
  for (const GraphLine& l : g.sectionLines) p.drawLine(at(l.from), at(l.to));
  p.setPen(Qt::black);
  for (const GraphText& t : g.sectionLetters) text(p, t);

  curve(p, g.hypothesisCurve, Qt::black, 2);
  curve(p, g.findingsCurve, kRed, 0);

  const GraphBox& b = g.legend;
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(b.x, b.y, b.width - 1, b.height - 1);
  p.setBrush(Qt::NoBrush);
  p.drawLine(b.x + 1, b.y + b.height, b.x + b.width, b.y + b.height);
  p.drawLine(b.x + b.width, b.y + 1, b.x + b.width, b.y + b.height);
  text(p, g.legendHypothesis);
  text(p, g.legendFindings);
  const GraphBox& h = g.legendHypothesisMark;
  p.fillRect(h.x, h.y, h.width, h.height, Qt::black);
  const GraphBox& f = g.legendFindingsMark;
  p.setPen(QPen(kRed, 0));
  p.setBrush(Qt::white);
  p.drawRect(f.x, f.y, f.width - 1, f.height - 1);
}

ScoreHistoryWindow::ScoreHistoryWindow(SimFrame& frame, ScoreReport report)
    : frame_(frame), s_(frame.session()), report_(std::move(report)) {
  setObjectName(wclass::scoreHistory);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(QIcon(":/DEFAULT"));
  graph_ = new ScoreGraphView(s_, report_.points, this);
  edit_ = new QPlainTextEdit(this);
  edit_->setObjectName("ScoreReport");
  edit_->setFrameStyle(QFrame::Box | QFrame::Plain);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The report is a snapshot to read; what is typed into it would never be used.
  edit_->setReadOnly(true);
  edit_->setFont(toQFont(fontFor(s_.fonts, FontRole::patientRecord)));
  edit_->setPlainText(toQt(report_.text).replace("\r\n", "\n"));
  placeChildren();
}

ScoreHistoryWindow* ScoreHistoryWindow::showFor(SimFrame& frame) {
  if (QMdiSubWindow* sub = frame.findMdiChild(wclass::scoreHistory)) {
    auto* w = static_cast<ScoreHistoryWindow*>(sub->widget());
    w->showReport(false);
    frame.bringToTop(sub);
    return w;
  }
  SimContext& s = frame.session();
  ScoreHistoryWindow* w;
  {
    WaitCursor wait(s.messenger);
    w = new ScoreHistoryWindow(frame, buildScoreReport(s));
  }
  const QSize area = frame.mdi()->viewport()->size();
  frame.addChild(w, QRect(2, 0, std::max(200, area.width() - 70), std::max(150, area.height() - 40)), "Score History");
  return w;
}

void ScoreHistoryWindow::showReport(bool on) {
  reportShown_ = on;
  placeChildren();
  update(switchSquare());
}

QRect ScoreHistoryWindow::switchSquare() const { return QRect(0, height() - kStrip, kStrip, kStrip); }

void ScoreHistoryWindow::placeChildren() {
  const QRect area(0, 0, width(), std::max(0, height() - kStrip));
  QWidget* shown = reportShown_ ? static_cast<QWidget*>(edit_) : graph_;
  QWidget* hidden = reportShown_ ? static_cast<QWidget*>(graph_) : edit_;
  hidden->hide();
  hidden->setGeometry(0, 0, 0, 0);
  shown->setGeometry(area);
  shown->show();
  if (!reportShown_) graph_->update();
}

void ScoreHistoryWindow::resizeEvent(QResizeEvent*) { placeChildren(); }

void ScoreHistoryWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(switchSquare().topLeft(), QPixmap(reportShown_ ? ":/TO_GRAF" : ":/TO_TEXT"));
  // The case's charge stands in the strip beside the bitmap, under the graph and the report.
  p.drawText(QRect(kStrip + 8, height() - kStrip, std::max(0, width() - kStrip - 8), kStrip),
             Qt::AlignLeft | Qt::AlignVCenter, toQt(report_.charge));
}

void ScoreHistoryWindow::mousePressEvent(QMouseEvent* e) {
  // To the top as it is: a maximized window stays maximized.
  if (QMdiSubWindow* sub = frame_.findMdiChild(wclass::scoreHistory)) frame_.mdi()->setActiveSubWindow(sub);
  if (e->button() == Qt::LeftButton && switchSquare().contains(e->position().toPoint())) showReport(!reportShown_);
}

void ScoreHistoryWindow::printContents() { printTextLines(s_, textLines(edit_->toPlainText())); }

}  // namespace zorad
