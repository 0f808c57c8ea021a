// The differential and the patient windows share the frame as the two sides of a splitter: the
// user drags the differential's right edge, the patient windows follow, and the next
// differential takes the width given; a name wider than the pane is cut with "…" and shows whole
// in its tool tip.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include "app/session.h"
#include "case/ui/differential_window.h"
#include "app/ui/main_frame.h"
#include "program/tests/ui_test_support.h"
#include "platform/ui/window_classes.h"

namespace zorad::test {
namespace {

TEST(DifferentialSplitter, DraggingTheEdgeMovesThePatientWindowsAndIsRemembered) {
  StartedProgram app;
  MainFrame* frame = app.program->frame();
  openConsultation(*app.program, "Splitter Patient", "chest pain", {{"1.10.1", 5}, {"1.10.1.1", 5}});
  QMdiSubWindow* diff = frame->findMdiChild(wclass::differential);
  ASSERT_NE(diff, nullptr);
  EXPECT_EQ(diff->geometry().x(), 2);
  EXPECT_EQ(diff->width(), 258);
  EXPECT_EQ(frame->findMdiChild(wclass::patientData)->x(), 260);

  // The right edge, pressed and dragged 120 pixels to the right.
  const QPoint edge(diff->width() - 2, diff->height() / 2);
  QTest::mouseMove(diff, edge);
  QTest::mousePress(diff, Qt::LeftButton, {}, edge);
  QMouseEvent move(QEvent::MouseMove, QPointF(edge + QPoint(120, 0)), diff->mapToGlobal(QPointF(edge + QPoint(120, 0))),
                   Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(diff, &move);
  QTest::mouseRelease(diff, Qt::LeftButton, {}, edge + QPoint(120, 0));
  QApplication::processEvents();
  ASSERT_EQ(diff->width(), 378);
  for (const char* w : {wclass::patientInfo, wclass::patientData}) {
    QMdiSubWindow* sub = frame->findMdiChild(w);
    EXPECT_EQ(sub->x(), 380) << w;
    EXPECT_EQ(sub->x() + sub->width(), frame->mdi()->viewport()->width()) << w;
  }

  // Closed and shown again: the width the user gave.
  ASSERT_TRUE(diff->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(frame->findMdiChild(wclass::differential), nullptr);
  ASSERT_TRUE(frame->command(cmd::showDifferential));
  ASSERT_NE(frame->findMdiChild(wclass::differential), nullptr);
  EXPECT_EQ(frame->findMdiChild(wclass::differential)->width(), 378);
  EXPECT_EQ(frame->findMdiChild(wclass::patientData)->x(), 380);
}

TEST(DifferentialSplitter, ALongNameIsCutWithAnEllipsisAndWholeInItsToolTip) {
  StartedProgram app;
  MainFrame* frame = app.program->frame();
  openConsultation(*app.program, "Narrow Patient", "chest pain", {{"1.10.1", 5}, {"1.10.1.1", 5}});
  QMdiSubWindow* sub = frame->findMdiChild(wclass::differential);
  sub->resize(120, sub->height());
  QApplication::processEvents();
  auto* diff = qobject_cast<DifferentialWindow*>(sub->widget());
  QListView* list = diff->list(0);
  ASSERT_GT(list->model()->rowCount(), 0);
  const QModelIndex first = list->model()->index(0, 0);
  const QString whole = first.data(Qt::ToolTipRole).toString();
  EXPECT_EQ(whole, "acute myocardial infarction");
  const QImage shot = list->viewport()->grab().toImage();
  // The row's last pixels hold the ellipsis's dots, not a letter cut in half: the text ends
  // before the pane does.
  const QRect row = list->visualRect(first).intersected(shot.rect());
  int inked = -1;
  for (int x = row.right(); x >= row.left() && inked < 0; --x)
    for (int y = row.top(); y <= row.bottom(); ++y)
      if (qGray(shot.pixel(x, y)) < 128) {
        inked = x;
        break;
      }
  EXPECT_LT(inked, row.right() - 1);
  EXPECT_GT(inked, row.width() / 2);
}

}  // namespace
}  // namespace zorad::test
