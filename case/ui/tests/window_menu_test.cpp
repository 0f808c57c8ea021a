// Window management as a desktop user does it, from the keyboard and the mouse: the Window menu
// before Help with its numbered list, Tile, Cascade and Close All; Ctrl+F4 and Esc closing the
// active child, Ctrl+Tab moving between children; the caption naming the case and its changes.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include "app/session.h"
#include "case/ui/comments_window.h"
#include "app/ui/main_frame.h"
#include "program/tests/ui_test_support.h"
#include "platform/ui/window_classes.h"

namespace zorad::test {
namespace {

class WindowManagement : public ::testing::Test {
protected:
  void SetUp() override {
    app = std::make_unique<StartedProgram>();
    frame = app->program->frame();
    openConsultation(*app->program, "Window Patient", "chest pain", {{"1.10.1", 5}, {"1.10.1.1", 5}});
    frame->activateWindow();
    QApplication::processEvents();
  }
  QMenu* windowMenu() const {
    for (QAction* a : frame->menuBar()->actions())
      if (a->menu() && a->menu()->objectName() == "Window") return a->menu();
    return nullptr;
  }
  // The menu pulled down, then an item chosen by its own key.
  void chooseFromWindowMenu(Qt::Key item) {
    QMenu* menu = pullDownMenu(frame, "Window");
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, item);
    QApplication::processEvents();
  }
  QStringList shownChildren() const {
    QStringList names;
    for (QMdiSubWindow* w : frame->mdi()->subWindowList(QMdiArea::CreationOrder))
      if (w->isVisible()) names << w->widget()->objectName();
    return names;
  }
  // The focus in the child's content, as a click there gives it.
  void focusChild(const QString& className) {
    QMdiSubWindow* w = frame->findMdiChild(className);
    ASSERT_NE(w, nullptr);
    QWidget* content = w->widget();
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(content->width() - 4, content->height() / 2));
    frame->bringToTop(w);
    content->setFocus();
    QApplication::processEvents();
  }

  std::unique_ptr<StartedProgram> app;
  MainFrame* frame = nullptr;
};

TEST_F(WindowManagement, TheWindowMenuStandsBeforeHelpInEveryMenuBar) {
  Session& s = app->program->session();
  auto titles = [this] {
    QStringList t;
    for (QAction* a : frame->menuBar()->actions()) t << a->text();
    return t;
  };
  EXPECT_EQ(titles(), (QStringList{"&File", "&Edit", "&Workup", "Exp&lain", "&Browse", "W&indow", "&Help"}));
  s.caseRecord.simulation = true;
  s.simulation.testCase = true;
  frame->changeMenuState(MenuState::test);
  EXPECT_EQ(titles(), (QStringList{"&File", "&Edit", "W&indow"}));
  s.simulation.testCase = false;
  s.caseRecord.simulation = false;
  frame->changeMenuState(MenuState::consultation);
}

// Close All closes the patient data too, which closes the case (after the save question when it
// has changes).
TEST_F(WindowManagement, CloseAllClosesEveryChildAndTheCase) {
  CommentsWindow::showFor(*frame);
  ASSERT_GE(shownChildren().size(), 4);
  chooseFromWindowMenu(Qt::Key_A);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(shownChildren().isEmpty()) << shownChildren().join(",").toStdString();
  EXPECT_EQ(app->program->session().mode.menuState, MenuState::base);
  // With nothing open the arranging commands have nothing to do.
  QMenu* menu = pullDownMenu(frame, "Window");
  ASSERT_NE(menu, nullptr);
  for (QAction* a : menu->actions()) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  menu->close();
}

TEST_F(WindowManagement, ANumberPicksTheWindowAndTileAndCascadeArrangeThem) {
  CommentsWindow::showFor(*frame);
  const QList<QMdiSubWindow*> children = frame->mdi()->subWindowList(QMdiArea::CreationOrder);
  const int diff = static_cast<int>(children.indexOf(frame->findMdiChild(wclass::differential)));
  ASSERT_GE(diff, 0);
  ASSERT_LT(diff, 9);
  ASSERT_NE(pullDownMenu(frame, "Window"), nullptr);
  QStringList listed;
  for (QAction* a : windowMenu()->actions())
    if (a->objectName().startsWith("window") && a->text().startsWith('&') && a->text()[1].isDigit()) listed << a->text();
  ASSERT_EQ(listed.size(), children.size()) << windowMenu()->actions().size();
  EXPECT_EQ(listed[diff], QString("&%1 Differential Diagnosis").arg(diff + 1));
  EXPECT_TRUE(listed.last().endsWith("Case Comments"));
  QTest::keyClick(windowMenu(), static_cast<Qt::Key>(Qt::Key_1 + diff));
  QApplication::processEvents();
  EXPECT_EQ(frame->topChildClass(), wclass::differential);

  chooseFromWindowMenu(Qt::Key_T);
  const QRect area = frame->mdi()->viewport()->rect();
  for (int i = 0; i < children.size(); ++i) {
    EXPECT_TRUE(area.contains(children[i]->geometry())) << i;
    for (int j = i + 1; j < children.size(); ++j)
      EXPECT_FALSE(children[i]->geometry().intersects(children[j]->geometry())) << i << " and " << j;
  }
  chooseFromWindowMenu(Qt::Key_C);
  // Cascaded: each window a step down and to the right of the one before.
  for (int i = 1; i < children.size(); ++i) {
    EXPECT_GT(children[i]->y(), children[i - 1]->y()) << i;
    EXPECT_GT(children[i]->x(), children[i - 1]->x()) << i;
  }
  EXPECT_EQ(app->program->session().mode.menuState, MenuState::consultation);
}

TEST_F(WindowManagement, KeysCloseTheActiveChildAndMoveBetweenChildren) {
  focusChild(wclass::differential);
  ASSERT_EQ(frame->topChildClass(), wclass::differential);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  QApplication::processEvents();
  const QString second = frame->topChildClass();
  EXPECT_NE(second, wclass::differential);
  EXPECT_FALSE(second.isEmpty());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_EQ(frame->topChildClass(), wclass::differential);

  // Ctrl+F4 or Esc closes the child that has the focus; the patient data, closed last, takes
  // the case with it.
  struct Case {
    const char* window;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  CommentsWindow::showFor(*frame);
  for (const Case& c : {Case{wclass::differential, Qt::Key_F4, Qt::ControlModifier},
                        Case{wclass::comments, Qt::Key_Escape, {}},
                        Case{wclass::patientInfo, Qt::Key_F4, Qt::ControlModifier}}) {
    SCOPED_TRACE(c.window);
    focusChild(c.window);
    ASSERT_EQ(frame->topChildClass(), c.window);
    QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shownChildren().contains(c.window));
    EXPECT_EQ(app->program->session().mode.menuState, MenuState::consultation);
  }
  focusChild(wclass::patientData);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(app->program->session().mode.menuState, MenuState::base);
}

TEST_F(WindowManagement, TheCaptionNamesTheCaseAndMarksItsChanges) {
  Session& s = app->program->session();
  EXPECT_EQ(frame->windowTitle(), "Untitled[*] - Zorad Application");
  EXPECT_FALSE(frame->isWindowModified());
  s.caseRecord.modified = true;
  frame->refreshCase();
  EXPECT_TRUE(frame->isWindowModified());
  s.caseRecord.fileName = "/home/user/Documents/Zorad/Long case name";
  s.caseRecord.modified = false;
  frame->refreshCase();
  EXPECT_EQ(frame->windowTitle(), "Long case name.CON[*] - Zorad Application");
  EXPECT_FALSE(frame->isWindowModified());
  ASSERT_TRUE(frame->command(cmd::closeCase));
  EXPECT_EQ(frame->windowTitle(), "Zorad Application");
  EXPECT_FALSE(frame->isWindowModified());
}

}  // namespace
}  // namespace zorad::test
