// The Bayes/Boolean calculator through the real windows: opened from the browser's BAYES
// picture, lines marked present and absent by clicking their pictures with the posterior shown,
// alternatives of a group clearing each other, a bin, a typed prior, Clear, a nested frame's
// value typed into its box (text it cannot take is said so), and a nested boolean frame whose closeness goes back into its
// parent's row when its calculator closes.
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

#include "app/session.h"
#include "app/ui/main_frame.h"
#include "inference/calculator.h"
#include "lexicon/ui/calculator_window.h"
#include "lexicon/ui/browse_window.h"
#include "program/tests/ui_test_support.h"
#include "tests/support/kb_fixture.h"
#include "platform/ui/window_classes.h"

namespace zorad::test {
namespace {

QModelIndex rowIndex(CalculatorWindow* w, int row) { return w->list()->model()->index(row, 0); }

// Clicks the yes (left) or no (right) half of the picture of a row's line k.
void clickPicture(CalculatorWindow* w, int row, int k, bool yes) {
  w->list()->scrollTo(rowIndex(w, row));
  const QRect r = w->pictureRect(row, k);
  ASSERT_FALSE(r.isEmpty()) << "row " << row << " line " << k;
  QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {}, QPoint(yes ? r.left() + 4 : r.right() - 4, r.center().y()));
}

// The calculator on top (several windows of the class may be open).
CalculatorWindow* top(MainFrame& frame) {
  QMdiSubWindow* active = frame.mdi()->activeSubWindow();
  return active ? qobject_cast<CalculatorWindow*>(active->widget()) : nullptr;
}

CalculatorWindow* openFromBrowser(MainFrame& frame, std::int16_t code) {
  BrowseWindow* b = BrowseWindow::open(frame, code);
  if (!b) return nullptr;
  QTest::mouseClick(b->bayesButton(), Qt::LeftButton);
  return top(frame);
}

double posterior(double p, double tpr, double fpr) { return p * tpr / (p * tpr + (1 - p) * fpr); }

TEST(Calculator, BayesianFrameFromTheBrowser) {
  StartedProgram app;
  MainFrame& frame = *app.program->frame();
  Session& s = app.program->session();
  const std::int16_t ami = codeIndex(s.kb, "{.1.1");
  ASSERT_GT(ami, 0);
  CalculatorWindow* w = openFromBrowser(frame, ami);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->objectName(), wclass::calculator);
  EXPECT_EQ(frame.findMdiChild(wclass::calculator)->windowTitle(), "acute myocardial infarction");
  EXPECT_EQ(frame.findMdiChild(wclass::calculator)->size(), QSize(550, 370));
  auto* prior = control<QLineEdit>(w, 102);
  ASSERT_NE(prior, nullptr);
  EXPECT_EQ(prior->text(), "0.03000000");
  EXPECT_EQ(w->resultText(0), "0.03000000");

  // ST elevation (TPR 0.45, FPR 0.03) present, then absent instead, then cleared.
  clickPicture(w, 7, 0, true);
  EXPECT_EQ(w->rows()[7].choice, 1);
  EXPECT_NEAR(w->resultText(0).toDouble(), posterior(0.03, 0.45, 0.03), 1e-7);
  clickPicture(w, 7, 0, false);
  EXPECT_EQ(w->rows()[7].choice, 2);
  EXPECT_NEAR(w->resultText(0).toDouble(), posterior(0.03, 0.55, 0.97), 1e-7);
  clickPicture(w, 7, 0, false);
  EXPECT_EQ(w->rows()[7].choice, 0);
  EXPECT_EQ(w->resultText(0), "0.03000000");

  // Pressure-like and pleuritic pain are alternatives: marking the second clears the first.
  ASSERT_TRUE(w->rows()[3].orFlag);
  clickPicture(w, 3, 0, true);
  clickPicture(w, 4, 0, true);
  EXPECT_EQ(w->rows()[3].choice, 0);
  EXPECT_EQ(w->rows()[4].choice, 1);
  // The troponin's third bin present: its own TPR and FPR apply.
  EXPECT_TRUE(w->pictureRect(9, 0).isEmpty());
  clickPicture(w, 9, 3, true);
  EXPECT_EQ(w->rows()[9].choice, 7);
  EXPECT_NEAR(w->resultText(0).toDouble(), posterior(posterior(0.03, 0.05, 0.15), 0.7, 0.03), 1e-6);

  // A typed prior is taken; one that is no probability gives no posterior and changes nothing.
  typeInto(prior, "0.1");
  EXPECT_NEAR(w->resultText(0).toDouble(), posterior(posterior(0.1, 0.05, 0.15), 0.7, 0.03), 1e-6);
  for (const char* bad : {"abc", "1.5", "-0.2", ""}) {
    typeInto(prior, bad);
    EXPECT_EQ(w->resultText(0), "") << bad;
    // Enter ends the typing: the calculator says why it has no posterior, and the prior keeps
    // the focus with its text selected for a correction.
    SeenMessage seen;
    {
      ModalScript script;
      script.message(QMessageBox::Ok, &seen);
      QTimer::singleShot(0, prior, [prior] { press(prior, Qt::Key_Return); });
      ASSERT_TRUE(script.waitFinished()) << bad;
    }
    EXPECT_EQ(seen.text.toStdString(), kBadPrior) << bad;
    EXPECT_EQ(prior->selectedText(), prior->text()) << bad;
  }
  typeInto(prior, "0.1");
  QTest::mouseClick(control<QPushButton>(w, 101), Qt::LeftButton);
  for (const CalculatorRow& r : w->rows()) EXPECT_EQ(r.choice, 0);
  EXPECT_EQ(w->resultText(0), "0.10000000");
}

class NestedCalculator : public ::testing::Test {
protected:
  void SetUp() override {
    app = std::make_unique<StartedProgram>();
    frame = app->program->frame();
    Session& s = app->program->session();
    chf = codeIndex(s.kb, "{.1.2");
    ASSERT_GT(chf, 0);
    parent = openFromBrowser(*frame, chf);
    ASSERT_NE(parent, nullptr);
    // Row 3 is the Framingham criteria, a boolean frame (TPR 0.8, FPR 0.1 in heart failure).
    ASSERT_FALSE(parent->valueBoxRect(3).isEmpty());
  }
  std::unique_ptr<StartedProgram> app;
  MainFrame* frame = nullptr;
  std::int16_t chf = 0;
  CalculatorWindow* parent = nullptr;
};

TEST_F(NestedCalculator, ValueTypedIntoTheBox) {
  const QRect box = parent->valueBoxRect(3);
  QTest::mouseClick(parent->list()->viewport(), Qt::LeftButton, {}, box.center());
  auto* edit = parent->list()->viewport()->findChild<QLineEdit*>("value");
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(edit->isVisible());
  QTest::keyClicks(edit, "-0.75");
  // Taken when the mouse is pressed elsewhere: minus the closeness to false; criteria count above
  // one half, so 0.75 weighs with the exponent (0.25 / 0.5) ^ 0.5.
  QTest::mouseClick(parent->list()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(edit->isVisible());
  EXPECT_FLOAT_EQ(parent->rows()[3].value, -0.75f);
  const double h = std::sqrt(0.5), p = 0.06, a = std::pow(1 - 0.8, h), b = std::pow(1 - 0.1, h);
  EXPECT_NEAR(parent->resultText(0).toDouble(), p * a / (p * a + (1 - p) * b), 1e-7);
  EXPECT_EQ(parent->valueText(3), "-0.750");

  // Text that is no closeness leaves the value as it was, says so, and keeps the edit open,
  // whether Enter ends it or a click elsewhere.
  const struct {
    const char* typed;
    bool byClick;
  } bad[] = {{"x", false}, {"2", false}, {"--1", true}};
  for (const auto& b : bad) {
    QTest::mouseClick(parent->list()->viewport(), Qt::LeftButton, {}, box.center());
    typeInto(edit, b.typed);
    SeenMessage seen;
    {
      ModalScript script;
      script.message(QMessageBox::Ok, &seen);
      QWidget* viewport = parent->list()->viewport();
      QTimer::singleShot(0, edit, [&] {
        if (b.byClick)
          QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, 5));
        else
          press(edit, Qt::Key_Return);
      });
      ASSERT_TRUE(script.waitFinished()) << b.typed;
    }
    EXPECT_EQ(seen.text.toStdString(), kBadCloseness) << b.typed;
    EXPECT_TRUE(edit->isVisible()) << b.typed;
    EXPECT_EQ(edit->text(), b.typed);
    EXPECT_FLOAT_EQ(parent->rows()[3].value, -0.75f) << b.typed;
  }
  // Corrected, it is taken.
  typeInto(edit, "0.5");
  press(edit, Qt::Key_Return);
  EXPECT_FALSE(edit->isVisible());
  EXPECT_FLOAT_EQ(parent->rows()[3].value, 0.5f);
}

TEST_F(NestedCalculator, NestedBooleanFrameWritesBackIntoItsRow) {
  Session& s = app->program->session();
  const double before = parent->resultText(0).toDouble();
  parent->list()->scrollTo(rowIndex(parent, 3));
  const QPoint phrase = parent->list()->visualRect(rowIndex(parent, 3)).topLeft() + QPoint(20, 8);
  QTest::mouseDClick(parent->list()->viewport(), Qt::LeftButton, {}, phrase);
  QApplication::processEvents();
  CalculatorWindow* nested = top(*frame);
  ASSERT_NE(nested, nullptr);
  ASSERT_NE(nested, parent);
  EXPECT_EQ(frame->mdi()->activeSubWindow()->windowTitle(), "Framingham major criteria of heart failure");
  EXPECT_FALSE(nested->bayesian());

  // Nothing marked: the closeness the logic gives when every item is not given.
  const BooleanResult none = booleanResult(s, nested->frameIndex(), nested->rows());
  ASSERT_TRUE(none.ok);
  EXPECT_NEAR(nested->resultText(0).toDouble(), none.closenessTrue, 1e-5);
  EXPECT_NEAR(nested->resultText(1).toDouble(), none.closenessFalse, 1e-5);

  // Two of the five criteria met: the frame is true.
  clickPicture(nested, 0, 0, true);
  clickPicture(nested, 1, 0, true);
  const float closeness = nested->result();
  EXPECT_GT(closeness, 0.9f);
  EXPECT_NEAR(nested->resultText(0).toDouble(), closeness, 1e-5);
  frame->mdi()->activeSubWindow()->close();
  QApplication::processEvents();
  EXPECT_FLOAT_EQ(parent->rows()[3].value, closeness);
  EXPECT_GT(parent->resultText(0).toDouble(), before);
}

TEST(Calculator, ValueFramesHaveNone) {
  StartedProgram app;
  MainFrame& frame = *app.program->frame();
  Session& s = app.program->session();
  const std::int16_t gap = codeIndex(s.kb, "{.2.3");
  ASSERT_GT(gap, 0);
  BrowseWindow* b = BrowseWindow::open(frame, gap);
  ASSERT_NE(b, nullptr);
  const int before = static_cast<int>(frame.mdi()->subWindowList().size());
  QTest::mouseClick(b->bayesButton(), Qt::LeftButton);
  EXPECT_EQ(static_cast<int>(frame.mdi()->subWindowList().size()), before);
  EXPECT_EQ(frame.findMdiChild(wclass::calculator), nullptr);
}

}  // namespace
}  // namespace zorad::test
