// Files as a Linux desktop keeps them, through the real dialogs and menus: the case dialogs start
// in $XDG_DOCUMENTS_DIR/Zorad (made on first use) and then where the user last was, also in the
// next run; long names stay long; File lists the four latest cases, and one of them opens from
// the keyboard; a case named on the command line opens in place of the start-up dialog.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include "app/session.h"
#include "app/ui/main_frame.h"
#include "case/ui/recent_cases.h"
#include "program/tests/ui_test_support.h"

namespace fs = std::filesystem;

namespace zorad::test {
namespace {

class UserFiles : public ::testing::Test {
protected:
  void SetUp() override {
    app = std::make_unique<StartedProgram>();
    frame = app->program->frame();
    // Nothing remembered yet: a first run.
    QSettings(QSettings::UserScope, "Zorad", "zorad").clear();
    documents = app->home.path() / "Documents" / "Zorad";
  }
  Session& session() { return app->program->session(); }
  // Saves the open consultation under the name typed into SAVE_AS; the folder the dialog showed.
  QString saveAs(const QString& typed) {
    QString shown;
    ModalScript script;
    script.expect("SAVE_AS", [&](QWidget* d) {
      shown = control<QLabel>(d, 43)->toolTip();
      QLineEdit* name = control<QLineEdit>(d, 41);
      QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(name, typed);
      QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_TRUE(frame->command(cmd::saveCaseAs));
    EXPECT_TRUE(script.waitFinished());
    return shown;
  }
  void consultation(const std::string& name) {
    openConsultation(*app->program, name, "chest pain", {{"1.10.1", 5}});
  }
  // The recent cases as File shows them when pulled down.
  QStringList recentItems() {
    QStringList t;
    QMenu* file = pullDownMenu(frame, "File");
    if (!file) return t;
    for (QAction* a : file->actions())
      if (a->objectName().startsWith("recent") && !a->isSeparator()) t << a->text();
    file->close();
    return t;
  }

  std::unique_ptr<StartedProgram> app;
  MainFrame* frame = nullptr;
  fs::path documents;
};

TEST_F(UserFiles, TheDialogsStartInTheDocumentsFolderThenWhereTheUserWas) {
  ASSERT_FALSE(fs::exists(documents));
  consultation("Files Patient");
  // A long name with blanks is kept whole (blanks as "_").
  EXPECT_EQ(saveAs("Chest pain in a smoker"), QString::fromStdString(documents.string()));
  EXPECT_TRUE(fs::is_regular_file(documents / "Chest_pain_in_a_smoker.CON"));
  EXPECT_EQ(frame->windowTitle(), "Chest_pain_in_a_smoker.CON[*] - Zorad Application");
  ASSERT_TRUE(frame->command(cmd::closeCase));

  // Into a folder of the user's, by double clicks in the list; Open there opens the case.
  fs::create_directories(documents / "ward");
  fs::copy_file(documents / "Chest_pain_in_a_smoker.CON", documents / "ward" / "bed 4.CON");
  ModalScript open;
  open.expect("OPEN", [](QWidget* d) {
    auto* list = control<QListWidget>(d, 44);
    const QList<QListWidgetItem*> ward = list->findItems("[ward]", Qt::MatchExactly);
    ASSERT_EQ(ward.size(), 1);
    const QRect r = list->visualItemRect(ward.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    const QList<QListWidgetItem*> bed = list->findItems("bed 4.CON", Qt::MatchExactly);
    ASSERT_EQ(bed.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(bed.front()).center());
    QTest::keyClick(control<QLineEdit>(d, 41), Qt::Key_Return);
  });
  ASSERT_TRUE(frame->command(cmd::openCase));
  ASSERT_TRUE(open.waitFinished());
  EXPECT_EQ(session().mode.menuState, MenuState::consultation);
  EXPECT_EQ(frame->caseDirectory(), documents / "ward");
  ASSERT_TRUE(frame->command(cmd::closeCase));

  // The next run starts where this one was.
  app->program->frame()->close();
  QSettings stored(QSettings::UserScope, "Zorad", "zorad");
  EXPECT_EQ(fs::path(stored.value("files/folder").toString().toStdString()), documents / "ward");
  EXPECT_EQ(fs::path(caseFolder().toStdString()), documents / "ward");
}

TEST_F(UserFiles, FileListsTheFourLatestCasesAndOpensOne) {
  consultation("Recent Patient");
  for (const char* name : {"first", "second", "third", "fourth", "fifth"}) saveAs(name);
  EXPECT_EQ(recentItems(), (QStringList{"&1 fifth.CON", "&2 fourth.CON", "&3 third.CON", "&4 second.CON"}));
  // While a case is open another cannot be opened.
  QMenu* open = pullDownMenu(frame, "File");
  ASSERT_NE(open, nullptr);
  for (QAction* a : open->actions())
    if (a->objectName().startsWith("recent") && !a->isSeparator()) {
      EXPECT_FALSE(a->isEnabled()) << frame->action(cmd::openCase)->isEnabled();
    }
  open->close();
  ASSERT_TRUE(frame->command(cmd::closeCase));
  EXPECT_EQ(session().mode.menuState, MenuState::base);

  // File, then 3: the third case opens and goes to the top of the list.
  QMenu* file = pullDownMenu(frame, "File");
  ASSERT_NE(file, nullptr);
  QTest::keyClick(file, Qt::Key_3);
  QApplication::processEvents();
  EXPECT_EQ(session().mode.menuState, MenuState::consultation);
  EXPECT_EQ(fs::path(session().caseRecord.fileName).filename(), "third.CON");
  EXPECT_EQ(session().caseRecord.patientName, "Recent Patient");
  EXPECT_EQ(recentItems().value(0), "&1 third.CON");
  // A case that has gone from the disk leaves the list (the one before it was pushed out).
  ASSERT_TRUE(frame->command(cmd::closeCase));
  fs::remove(documents / "fifth.CON");
  frame->rebuildMenus();
  EXPECT_EQ(recentItems(), (QStringList{"&1 third.CON", "&2 fourth.CON", "&3 second.CON"}));
}

TEST(StartingCase, TheCaseNamedOnTheCommandLineOpensInPlaceOfTheStartUpDialog) {
  StartedProgram p(false);
  openConsultation(*p.program, "Command Line", "chest pain", {{"1.10.1", 5}});
  const fs::path file = p.home.path() / "double clicked.CON";
  {
    ModalScript script;
    script.expect("SAVE_AS", [](QWidget* d) {
      typeInto(control<QLineEdit>(d, 41), "double clicked");
      clickLater(d, 1);
    });
    ASSERT_TRUE(p.program->frame()->command(cmd::saveCaseAs));
    ASSERT_TRUE(script.waitFinished());
  }
  ASSERT_TRUE(p.program->frame()->command(cmd::closeCase));
  // Neither the file of a space nor a missing one stops the program: a message, then the
  // start-up dialog.
  ASSERT_TRUE(fs::exists(p.home.path() / "double_clicked.CON"));
  EXPECT_TRUE(p.program->openStartingCase(QString::fromStdString((p.home.path() / "double_clicked.CON").string())));
  EXPECT_EQ(p.program->session().caseRecord.patientName, "Command Line");
  EXPECT_EQ(p.program->session().mode.menuState, MenuState::consultation);
  ASSERT_TRUE(p.program->frame()->command(cmd::closeCase));
  SeenMessage seen;
  ModalScript missing;
  missing.message(QMessageBox::Ok, &seen);
  EXPECT_FALSE(p.program->openStartingCase(QString::fromStdString(file.string())));
  EXPECT_TRUE(missing.waitFinished());
  EXPECT_TRUE(seen.text.contains("double clicked.CON")) << seen.text.toStdString();
  EXPECT_EQ(p.program->session().mode.menuState, MenuState::base);
}

}  // namespace
}  // namespace zorad::test
