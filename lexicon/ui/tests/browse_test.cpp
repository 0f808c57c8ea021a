// The disease-profile browser through the real windows: the picker from the categories to a
// category's frames and by keywords, the profile window with its rows, a nested frame opened by a
// double click, a header label's help, and the profile's print.
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/session.h"
#include "app/ui/main_frame.h"
#include "lexicon/ui/calculator_window.h"
#include "kb/descriptions.h"
#include "lexicon/browse_profile.h"
#include "lexicon/ui/browse_window.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/qt_ui_port.h"
#include "platform/ui/window_classes.h"
#include "program/tests/ui_test_support.h"
#include "tests/support/kb_fixture.h"

namespace zorad::test {
namespace {

// Selects the picker's line of that code.
bool selectCode(QWidget* picker, std::int16_t code) {
  auto* list = control<QListWidget>(picker, 108);
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->data(Qt::UserRole).toInt() == code) {
      clickRow(list, i);
      return true;
    }
  return false;
}

QStringList listTexts(QListWidget* list) {
  QStringList t;
  for (int i = 0; i < list->count(); ++i) t << list->item(i)->text();
  return t;
}

class Browsing : public ::testing::Test {
protected:
  void SetUp() override {
    app = std::make_unique<StartedProgram>();
    frame = app->program->frame();
    Session& s = app->program->session();
    // The congestive heart failure frame, its category and its nested Framingham frame.
    for (std::int16_t category : frameCategories(s))
      for (std::int16_t code : categoryFrames(s, category, false))
        if (getDescription(s, code, 64) == "congestive heart failure") {
          chfCategory = category;
          chf = code;
        }
    ASSERT_GT(chf, 0);
  }
  // The browse window on top (several may be open).
  BrowseWindow* top() {
    QMdiSubWindow* active = frame->mdi()->activeSubWindow();
    return active ? qobject_cast<BrowseWindow*>(active->widget()) : nullptr;
  }

  std::unique_ptr<StartedProgram> app;
  MainFrame* frame = nullptr;
  std::int16_t chf = 0, chfCategory = 0;
};

TEST_F(Browsing, FromCategoryToProfileToNestedFrame) {
  Session& s = app->program->session();
  ModalScript script;
  script.expect("BROWSE", [&](QWidget* d) {
    auto* list = control<QListWidget>(d, 108);
    EXPECT_EQ(control<QLabel>(d, 101)->text(), "Enter keywords to select the disease:");
    EXPECT_EQ(list->count(), static_cast<int>(frameCategories(s).size()));
    EXPECT_FALSE(control<QPushButton>(d, 104)->isEnabled());
    EXPECT_TRUE(control<QPushButton>(d, 106)->isHidden());
    QStringList sorted = listTexts(list);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(listTexts(list), sorted);
    ASSERT_TRUE(selectCode(d, chfCategory));
    EXPECT_TRUE(control<QPushButton>(d, 104)->isEnabled());
    QTest::mouseClick(control<QPushButton>(d, 104), Qt::LeftButton);
    EXPECT_TRUE(listTexts(list).contains("congestive heart failure"));
    EXPECT_FALSE(control<QPushButton>(d, 106)->isHidden());
    ASSERT_TRUE(selectCode(d, chf));
    clickLater(d, 104);
  });
  EXPECT_TRUE(frame->command(cmd::diseaseProfile));
  ASSERT_TRUE(script.finished());

  BrowseWindow* w = top();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->objectName(), wclass::browse);
  EXPECT_EQ(frame->findMdiChild(wclass::browse)->windowTitle(), "congestive heart failure");
  const Profile expected = browseProfile(s, chf);
  ASSERT_EQ(w->list()->model()->rowCount(), static_cast<int>(expected.rows.size()));
  for (int i = 0; i < w->list()->model()->rowCount(); ++i)
    EXPECT_EQ(w->list()->model()->index(i, 0).data().toString(), toQt(expected.rows[static_cast<std::size_t>(i)].phrase));
  // The columns stand right to left in the widths of their labels.
  EXPECT_LT(w->column(0), w->column(1));
  EXPECT_LT(w->column(1), w->column(2));
  EXPECT_LT(w->column(2), w->column(3));

  // A double click on the nested frame's row opens its profile.
  int nested = -1;
  for (std::size_t i = 0; i < expected.rows.size(); ++i)
    if (expected.rows[i].nestedFrame) nested = static_cast<int>(i);
  ASSERT_GE(nested, 0);
  const QModelIndex ix = w->list()->model()->index(nested, 0);
  w->list()->scrollTo(ix);
  const QPoint at = w->list()->visualRect(ix).center();
  QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(w->list()->viewport(), Qt::LeftButton, {}, at);
  QApplication::processEvents();
  BrowseWindow* inner = top();
  ASSERT_NE(inner, nullptr);
  EXPECT_NE(inner, w);
  EXPECT_EQ(inner->frameCodeIndex(), expected.rows[static_cast<std::size_t>(nested)].codeIndex);
  EXPECT_EQ(inner->list()->model()->rowCount(), static_cast<int>(browseProfile(s, inner->frameCodeIndex()).rows.size()));
}

TEST_F(Browsing, KeywordSearchAndLabelHelp) {
  ModalScript script;
  script.expect("BROWSE", [&](QWidget* d) {
    QTest::keyClicks(control<QLineEdit>(d, 103), "heart failure");
    QTest::mouseClick(control<QPushButton>(d, 1), Qt::LeftButton);
    EXPECT_TRUE(control<QLabel>(d, 102)->text().startsWith("Found: "));
    EXPECT_FALSE(control<QLabel>(d, 107)->isHidden());
    EXPECT_TRUE(listTexts(control<QListWidget>(d, 108)).contains("congestive heart failure"));
    ASSERT_TRUE(selectCode(d, chf));
    EXPECT_TRUE(control<QLineEdit>(d, 103)->text().isEmpty());
    // A double click acts as Select.
    auto* list = control<QListWidget>(d, 108);
    doubleClickRow(list, list->currentRow());
  });
  EXPECT_TRUE(frame->command(cmd::diseaseProfile));
  ASSERT_TRUE(script.finished());
  BrowseWindow* w = top();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->frameCodeIndex(), chf);

  QString shown;
  script.expect("BROWSE_HELP", [&](QWidget* d) {
    shown = control<QPlainTextEdit>(d, -1)->toPlainText();
    clickLater(d, 1);
  });
  const QRect tpr = w->header()->labelRect(21);
  ASSERT_FALSE(tpr.isEmpty());
  QTest::mouseDClick(w->header(), Qt::LeftButton, {}, tpr.center());
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(shown, toQt(browseHelpText(21)));
}

TEST_F(Browsing, KeywordModeFoundNothingAndBackToTheCategories) {
  Session& s = app->program->session();
  QStringList offered;
  bool sawFound = false;
  ModalScript script;
  script.expect("BROWSE", [&](QWidget* d) {
    auto* edit = control<QLineEdit>(d, 103);
    auto* list = control<QListWidget>(d, 108);
    auto* enter = control<QPushButton>(d, 1);
    // Enter outside keyword mode on a selected category is Select: the category's frames.
    ASSERT_TRUE(selectCode(d, chfCategory));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(listTexts(list).contains("congestive heart failure"));
    // "Show Categories" returns to the categories and hides itself and the note.
    QTest::mouseClick(control<QPushButton>(d, 106), Qt::LeftButton);
    EXPECT_EQ(list->count(), static_cast<int>(frameCategories(s).size()));
    EXPECT_TRUE(control<QPushButton>(d, 106)->isHidden());
    EXPECT_TRUE(control<QLabel>(d, 107)->isHidden());

    // Found frames: their count, sorted, top-level ones bold.
    QTest::keyClicks(edit, "heart failure");
    QTest::mouseClick(enter, Qt::LeftButton);
    sawFound = control<QLabel>(d, 102)->text() == QString("Found: %1").arg(list->count());
    QStringList sorted = listTexts(list);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(listTexts(list), sorted);
    for (int i = 0; i < list->count(); ++i) {
      const auto code = static_cast<std::int16_t>(list->item(i)->data(Qt::UserRole).toInt());
      EXPECT_EQ(list->item(i)->font().bold(), isTopLevelFrameCode(s.kb, code)) << list->item(i)->text().toStdString();
    }
    // A word the dictionary lacks offers the lexicon, whose pick replaces it.
    edit->clear();
    QTest::keyClicks(edit, "hexrt failure");
    QTimer::singleShot(0, [&] {
      QWidget* lexicon = QApplication::activeModalWidget();
      ASSERT_NE(lexicon, nullptr);
      EXPECT_EQ(lexicon->objectName(), "LEXICON");
      EXPECT_EQ(edit->selectedText(), "hexrt");
      auto* words = control<QListWidget>(lexicon, 101);
      for (int i = 0; i < words->count(); ++i) offered << words->item(i)->text();
      const auto hits = words->findItems("heart", Qt::MatchExactly);
      if (!hits.isEmpty()) words->setCurrentItem(hits.front());
      clickLater(lexicon, 1);
    });
    QTest::mouseClick(enter, Qt::LeftButton);
    EXPECT_EQ(edit->text(), "heart failure");
    clickLater(d, 2);
  });
  EXPECT_EQ(pickFrame(*frame, PickerMode::browse), 0);
  ASSERT_TRUE(script.finished());
  EXPECT_TRUE(sawFound);
  EXPECT_TRUE(offered.contains("heart")) << offered.join("|").toStdString();
  EXPECT_EQ(frame->findMdiChild(wclass::browse), nullptr);
}

TEST_F(Browsing, PrintsTheCalculator) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) FAIL() << "pdftotext is not installed (package poppler-utils)";
  Session& s = app->program->session();
  CalculatorWindow* w = CalculatorWindow::open(*frame, s.kb.frameOfCode(chf));
  ASSERT_NE(w, nullptr);
  w->mark(0, 0, true);
  TempDir dir;
  const QString file = QString::fromStdString((dir.path() / "calculator.pdf").string());
  app->program->port().setPrintFile(file);
  EXPECT_TRUE(frame->command(cmd::print));
  const QStringList pages = pdfPages(file);
  ASSERT_EQ(pages.size(), 1);
  // Shortness of breath (TPR 0.9, FPR 0.5) marked present: 0.06 * 0.9 / (0.06 * 0.9 + 0.94 * 0.5).
  for (const char* t : {"congestive heart failure", "Apriori: 0.06", "Posteriori: 0.103053", "FINDINGS:", "Disease"})
    EXPECT_TRUE(pages[0].contains(t)) << t << " in\n" << pages[0].toStdString();
  // The marked line is printed with its mark (the heading, further left, may indent it).
  EXPECT_TRUE(pages[0].contains(QRegularExpression("\\n *Y +presenting symptoms shortness of breath"))) << pages[0].toStdString();
}

TEST_F(Browsing, EveryHeaderLabelExplainsItself) {
  Session& s = app->program->session();
  const struct {
    const char* frame;
    std::vector<int> labels;
  } cases[] = {{"{.1.2", {18, 19, 20, 21, 22, 23, 24, 25}},  // bayesian
               {"{.4.2", {26, 27, 20, 28, 23}}};             // boolean
  for (const auto& c : cases) {
    BrowseWindow* w = BrowseWindow::open(*frame, codeIndex(s.kb, c.frame));
    ASSERT_NE(w, nullptr);
    for (int label : c.labels) {
      SCOPED_TRACE(std::string(c.frame) + " label " + std::to_string(label));
      const QRect r = w->header()->labelRect(label);
      ASSERT_FALSE(r.isEmpty());
      EXPECT_EQ(w->header()->labelAt(r.center()), label);
      QString shown;
      ModalScript script;
      script.expect("BROWSE_HELP", [&](QWidget* d) {
        shown = control<QPlainTextEdit>(d, -1)->toPlainText();
        clickLater(d, 1);
      });
      QTest::mouseDClick(w->header(), Qt::LeftButton, {}, r.center());
      EXPECT_TRUE(script.waitFinished());
      // LR- says what its column shows in the form the preferences ask for (by default the plain ratio).
      EXPECT_EQ(shown, toQt(browseHelpText(label, RatioForm::plain)));
      EXPECT_FALSE(shown.isEmpty());
      if (label == 25) EXPECT_TRUE(shown.contains("(1.0 - TPR) to (1.0 - FPR)"));
    }
    frame->mdi()->activeSubWindow()->close();
  }
}

TEST_F(Browsing, TheProfileFollowsTheCase) {
  Session& s = app->program->session();
  openConsultation(*app->program, "Browse Patient", "chest pain", {{"1.10.1", 5}});
  BrowseWindow* w = BrowseWindow::open(*frame, chf);
  ASSERT_NE(w, nullptr);
  // Shortness of breath is the first row; answered yes, the open window shows it.
  const std::int16_t dyspnea = w->profile().rows[0].codeIndex;
  EXPECT_EQ(w->profile().rows[0].status, "");
  ASSERT_TRUE(recordFinding(s, dyspnea, 5.0f, AnswerClass::Yes));
  ASSERT_TRUE(propagateFindings(s));
  frame->refreshCase();
  EXPECT_EQ(w->profile().rows[0].status, "Yes");
  EXPECT_EQ(w->profile().header, browseProfile(s, chf).header);
}

TEST_F(Browsing, PrintsTheProfile) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) FAIL() << "pdftotext is not installed (package poppler-utils)";
  BrowseWindow* w = BrowseWindow::open(*frame, chf);
  ASSERT_NE(w, nullptr);
  TempDir dir;
  const QString file = QString::fromStdString((dir.path() / "profile.pdf").string());
  app->program->port().setPrintFile(file);
  EXPECT_TRUE(frame->command(cmd::print));
  QProcess p;
  p.start("pdftotext", {"-layout", file, "-"});
  ASSERT_TRUE(p.waitForFinished(20000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(text.count('\f'), 1) << text.toStdString();
  for (const char* t : {"congestive heart failure", "Posterior Probability:", "FINDINGS:", "TPR", "LR-"})
    EXPECT_TRUE(text.contains(t)) << t << " in\n" << text.toStdString();
}

}  // namespace
}  // namespace zorad::test
