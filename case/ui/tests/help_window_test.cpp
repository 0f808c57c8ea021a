// The help as a user reaches it: F1 on a window or in a dialog opens that one's page, the Index,
// Back and Forward buttons move between pages, and the search field lists the pages that use
// the words typed. F1 is the program's own key, taken before the widget in front sees it, so
// it is pressed with QTest rather than the harness's press(), which waits for the widget.
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "platform/ui/qt_ui_port.h"
#include "platform/ui/window_classes.h"
#include "program/tests/ui_test_support.h"

namespace zorad::test {
namespace {

QDialog* helpOf(QObject* owner) { return owner->findChild<QDialog*>("ZoradHelp", Qt::FindDirectChildrenOnly); }
QString shown(QDialog* help) { return help->findChild<QTextBrowser*>("HelpText")->toPlainText(); }

TEST(Help, F1OpensThePageOfTheWindowInFrontAndTheButtonsMoveBetweenPages) {
  StartedProgram app;
  MainFrame* frame = app.program->frame();
  openConsultation(*app.program, "Help Patient", "chest pain", {{"1.10.1", 5}});
  QMdiSubWindow* diff = frame->findMdiChild(wclass::differential);
  frame->bringToTop(diff);
  diff->widget()->setFocus();
  QTest::keyClick(diff->widget(), Qt::Key_F1);
  QDialog* help = helpOf(frame);
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(shown(help).startsWith("The differential diagnosis")) << shown(help).toStdString();
  auto* back = help->findChild<QPushButton*>("helpBack");
  auto* forward = help->findChild<QPushButton*>("helpForward");
  EXPECT_FALSE(back->isEnabled());
  click(help->findChild<QPushButton*>("helpIndex"));
  EXPECT_TRUE(shown(help).startsWith("Zorad help: index"));
  ASSERT_TRUE(back->isEnabled());
  click(back);
  EXPECT_TRUE(shown(help).startsWith("The differential diagnosis"));
  ASSERT_TRUE(forward->isEnabled());
  click(forward);
  EXPECT_TRUE(shown(help).startsWith("Zorad help: index"));

  // The patient data has its page too.
  frame->bringToTop(frame->findMdiChild(wclass::patientData));
  QTest::keyClick(frame->findMdiChild(wclass::patientData)->widget(), Qt::Key_F1);
  EXPECT_TRUE(shown(help).startsWith("The patient windows")) << shown(help).toStdString();
}

TEST(Help, TheSearchFieldListsThePagesThatUseTheWords) {
  StartedProgram app;
  MainFrame* frame = app.program->frame();
  ASSERT_TRUE(frame->command(cmd::helpGeneral));
  QDialog* help = helpOf(frame);
  ASSERT_NE(help, nullptr);
  auto* search = help->findChild<QLineEdit*>("helpSearch");
  struct Case {
    const char* words;
    QStringList has;
    QStringList hasNot;
  };
  for (const Case& c : {Case{"calculator", {"The Bayes/Boolean calculator", "The disease profile"}, {"Printing"}},
                        Case{"pdf preview", {"Printing"}, {"The disease profile"}},
                        Case{"zebra", {"No page uses these words."}, {"Printing"}}}) {
    SCOPED_TRACE(c.words);
    typeInto(search, c.words);
    press(search, Qt::Key_Return);
    const QString text = shown(help);
    for (const QString& t : c.has) EXPECT_TRUE(text.contains(t)) << t.toStdString() << " in\n" << text.toStdString();
    for (const QString& t : c.hasNot) EXPECT_FALSE(text.contains(t)) << t.toStdString();
  }
}

// In a modal dialog F1 opens the dialog's page in a window the dialog does not block.
TEST(Help, F1InADialogOpensItsPage) {
  StartedProgram app;
  MainFrame* frame = app.program->frame();
  openConsultation(*app.program, "Help Patient", "chest pain", {{"1.10.1", 5}});
  frame->bringToTop(frame->findMdiChild(wclass::differential));
  app.program->port().setPrintFile({});
  QString page;
  bool usable = false;
  ModalScript script;
  script.expect("PRINT", [&](QWidget* d) {
    QTest::keyClick(d->findChild<QComboBox*>("printer"), Qt::Key_F1);
    QDialog* help = helpOf(d);
    ASSERT_NE(help, nullptr);
    page = shown(help);
    // A window of the dialog's own is not blocked by it.
    usable = help->isVisible() && help->parentWidget() == d;
    help->close();
    press(d, Qt::Key_Escape);
  });
  EXPECT_TRUE(frame->command(cmd::print));
  ASSERT_TRUE(script.waitFinished());
  EXPECT_TRUE(page.startsWith("Printing")) << page.toStdString();
  EXPECT_TRUE(usable);
}

}  // namespace
}  // namespace zorad::test
