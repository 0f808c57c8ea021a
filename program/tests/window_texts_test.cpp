// Every child window shows its texts whole, as the dialogs' keyboard test holds the dialogs to
// it: each label and button needs no more room than it has (a wrapping label no more height),
// in the consultation's windows, the profile and calculator, the explanations, the comments and
// the simulation's working hypotheses with its score history; in the default fonts and in large
// user fonts (the dialogs' test runs these at 150 % and 200 % as well).
#include <QAbstractButton>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/session.h"
#include "case/ui/comments_window.h"
#include "case/ui/explain_windows.h"
#include "app/ui/main_frame.h"
#include "lexicon/ui/calculator_window.h"
#include "lexicon/ui/browse_window.h"
#include "program/tests/ui_test_support.h"
#include "sim/ui/score_history_window.h"
#include "sim/ui/tests/scored_simulation.h"
#include "platform/ui/window_classes.h"

namespace zorad::test {
namespace {

// The number of texts looked at.
int expectTextsFit(QWidget* window) {
  const QString name = window->objectName();
  int checked = 0;
  auto fits = [&](QWidget* w, const QString& text) {
    if (!w->isVisibleTo(window) || text.isEmpty()) return;
    ++checked;
    QSize need = w->sizeHint();
    if (qobject_cast<QPushButton*>(w)) need.setWidth(w->fontMetrics().horizontalAdvance(QString(text).remove('&')) + 8);
    auto* l = qobject_cast<QLabel*>(w);
    const bool ok = l && l->wordWrap() ? l->heightForWidth(w->width()) <= w->height() : need.width() <= w->width() + 1;
    EXPECT_TRUE(ok) << name.toStdString() << ": \"" << text.toStdString() << "\" needs " << need.width() << "x"
                    << need.height() << " but has " << w->width() << "x" << w->height();
  };
  for (QLabel* l : window->findChildren<QLabel*>())
    if (l->pixmap().isNull() && l->textFormat() != Qt::RichText) fits(l, l->text());
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) fits(b, b->text());
  expectRowsHighEnough(window);
  expectNoTextsOverlap(window);
  return checked;
}

void expectEveryChildFits(MainFrame* frame, const QStringList& expected) {
  QApplication::processEvents();
  QStringList seen;
  int checked = 0;
  for (QMdiSubWindow* w : frame->mdi()->subWindowList())
    if (w->isVisible() && w->widget()) {
      seen << w->widget()->objectName();
      checked += expectTextsFit(w->widget());
    }
  EXPECT_GE(checked, 3) << "hardly any text was looked at";
  for (const QString& e : expected) EXPECT_TRUE(seen.contains(e)) << e.toStdString() << " was not open";
}

// A consultation with every child window that shows it open: the differential, the patient
// windows, a profile with its calculator, both explanations and the comments.
void openConsultationWindows(StartedProgram& app) {
  MainFrame* frame = app.program->frame();
  Session& s = app.program->session();
  openConsultation(*app.program, "Texts Patient", "crushing chest pain",
                   {{"1.10.1", 5}, {"1.10.1.1", 5}, {"1.11.2", 5}, {"6.1.2", 104}});
  const std::int16_t ami = codeIndex(s.kb, "{.1.1");
  BrowseWindow* profile = BrowseWindow::open(*frame, ami);
  ASSERT_NE(profile, nullptr);
  // The header's posterior, drawn beside the column labels, stops short of them.
  EXPECT_LT(profile->header()->labelRect(19).right(), profile->column(0));
  ASSERT_NE(CalculatorWindow::open(*frame, s.kb.frameOfCode(ami)), nullptr);
  ASSERT_NE(ExplainWindow::showFor(*frame, codeIndex(s.kb, "1.10.1")), nullptr);
  ASSERT_NE(WhyWindow::showFor(*frame, ami), nullptr);
  ASSERT_NE(CommentsWindow::showFor(*frame), nullptr);
  expectEveryChildFits(frame, {wclass::differential, wclass::patientInfo, wclass::patientData, wclass::browse,
                               wclass::calculator, wclass::explainFinding, wclass::explainDisease, wclass::comments});
}

// A scored simulation with its working hypotheses and score history.
void openSimulationWindows(StartedProgram& app) {
  MainFrame* frame = app.program->frame();
  ASSERT_TRUE(startScoredSimulation(*frame));
  frame->refreshCase();
  ASSERT_NE(ScoreHistoryWindow::showFor(*frame), nullptr);
  expectEveryChildFits(frame, {wclass::hypotheses, wclass::scoreHistory});
  app.program->session().caseRecord.modified = false;
}

TEST(WindowTexts, EveryChildWindowOfAConsultationShowsItsTextsWhole) {
  StartedProgram app;
  openConsultationWindows(app);
}

TEST(WindowTexts, TheSimulationsWindowsShowTheirTextsWhole) {
  StartedProgram app;
  openSimulationWindows(app);
}

// The same in the large fonts a user may choose for the differential and the patient record.
TEST(WindowTexts, TheWindowsShowTheirTextsWholeInLargeUserFonts) {
  {
    StartedProgram app;
    useLargeUserFonts(*app.program);
    openConsultationWindows(app);
  }
  StartedProgram app;
  useLargeUserFonts(*app.program);
  openSimulationWindows(app);
}

}  // namespace
}  // namespace zorad::test
