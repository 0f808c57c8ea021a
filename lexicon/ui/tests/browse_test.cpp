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
#include <QTest>
#include <gtest/gtest.h>

#include "app/session.h"
#include "case/ui/main_frame.h"
#include "kb/descriptions.h"
#include "lexicon/browse_profile.h"
#include "lexicon/ui/browse_window.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/qt_ui_port.h"
#include "program/tests/ui_test_support.h"

namespace zorad::test {
namespace {

// Selects the picker's line of that code.
bool selectCode(QWidget* picker, std::int16_t code) {
  auto* list = control<QListWidget>(picker, 108);
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->data(Qt::UserRole).toInt() == code) {
      list->setCurrentRow(i);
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
  EXPECT_TRUE(frame->command(501));
  ASSERT_TRUE(script.finished());

  BrowseWindow* w = top();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->objectName(), "BrowseWClass");
  EXPECT_EQ(frame->findMdiChild("BrowseWClass")->windowTitle(), "congestive heart failure");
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
    emit list->itemDoubleClicked(list->currentItem());
  });
  EXPECT_TRUE(frame->command(501));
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

TEST_F(Browsing, PrintsTheProfile) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  BrowseWindow* w = BrowseWindow::open(*frame, chf);
  ASSERT_NE(w, nullptr);
  TempDir dir;
  const QString file = QString::fromStdString((dir.path() / "profile.pdf").string());
  app->program->port().setPrintFile(file);
  EXPECT_TRUE(frame->command(108));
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
