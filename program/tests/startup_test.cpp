// The program's start: the frame and its menus, every failure of the load in its message box,
// the single-instance rule, the start-up dialog's choices and the menus of each mode.
#include <QAction>
#include <QLockFile>
#include <QMdiArea>
#include <QLabel>
#include <QMenuBar>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/session.h"
#include "platform/ui/qt_ui_port.h"
#include "platform/ui/window_classes.h"
#include "program/tests/ui_test_support.h"

namespace zorad::test {
namespace {

QStringList menuTitles(MainFrame* f) {
  QStringList t;
  for (QAction* a : f->menuBar()->actions()) t << a->text();
  return t;
}

TEST(Startup, OpensTheFrameWithTheBaseMenuAndGoesToTheMenus) {
  StartedProgram p;
  MainFrame* f = p.program->frame();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->objectName(), wclass::frame);
  EXPECT_EQ(f->windowTitle(), "Zorad Application");
  EXPECT_TRUE(f->isMaximized());
  EXPECT_EQ(menuTitles(f), (QStringList{"&File", "&Edit", "&Browse", "W&indow", "&Help"}));
  // The base state: a case command and the edit commands are disabled, New is not.
  EXPECT_TRUE(f->action(cmd::newCase)->isEnabled());
  for (int n : {cmd::closeCase, cmd::saveCase, cmd::saveCaseAs, cmd::exportText, cmd::undo, cmd::cut, cmd::copy,
                cmd::paste, cmd::deleteSelection})
    EXPECT_FALSE(f->action(n)->isEnabled()) << n;
  EXPECT_EQ(f->action(cmd::switchSide)->text(), "&To Simulation");
  EXPECT_EQ(f->action(cmd::undo)->text(), "&Undo\tAlt+BkSp");
  EXPECT_EQ(f->action(cmd::switchSide)->data().toInt(), 101);
  // The file-load dialog is gone once the knowledge base is loaded.
  EXPECT_EQ(p.program->port().fileLoadDialog(), nullptr);
}

struct LoadFailure {
  const char* name;
  std::function<void(HomeCopy&)> damage;
  std::function<QString(HomeCopy&)> text;
  QMessageBox::Icon icon;
};


TEST(Startup, EveryLoadFailureShowsItsMessageAndEndsTheProgram) {
  const std::vector<LoadFailure> cases{
      {"missing file",
       [](HomeCopy& h) { std::filesystem::remove(h.kbFile("dtreltxt.zrd")); },
       [](HomeCopy& h) {
         return QString("Error 2 opening %1. Zorad will terminate.").arg(QString::fromStdString((h.path() / "ZRDFILES" / "dtreltxt.zrd").string()));
       },
       QMessageBox::Critical},
      {"file of 65,536 bytes",
       [](HomeCopy& h) { writeBytes(h.kbFile("pcode.zrd"), Bytes(65536, 0)); },
       [](HomeCopy& h) {
         const QString path = QString::fromStdString(h.kbFile("pcode.zrd").string());
         return QString("Not enough memory to load %1.\n%1 exceeds 65535 bytes. Zorad will terminate.").arg(path);
       },
       QMessageBox::Critical},
  };
  for (const LoadFailure& c : cases) {
    SCOPED_TRACE(c.name);
    HomeCopy home;
    c.damage(home);
    ZoradProgram program(home.path(), testLockPath());
    SeenMessage seen;
    ModalScript script;
    script.message(QMessageBox::Ok, &seen);
    EXPECT_FALSE(program.start());
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(seen.text, c.text(home));
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.caption, "");
    EXPECT_EQ(program.frame(), nullptr);  // the frame is destroyed
  }
}

TEST(Startup, ASecondCopyShowsString500AndOpensNoWindow) {
  HomeCopy home;
  QLockFile other(testLockPath());
  ASSERT_TRUE(other.tryLock(0));
  ZoradProgram program(home.path(), testLockPath());
  SeenMessage seen;
  ModalScript script;
  script.message(QMessageBox::Ok, &seen);
  EXPECT_FALSE(program.start());
  EXPECT_EQ(seen.text, "Zorad is already open.  Only one copy may be run at a time.");
  EXPECT_EQ(seen.caption, "Zorad Application");
  EXPECT_EQ(program.frame(), nullptr);
}

// The start-up disk test's seven scratch files go when the program that wrote them ends; a second
// copy, refused, leaves the running copy's files alone.
TEST(Startup, TheScratchFilesGoWithTheProgramThatWroteThem) {
  StartedProgram p;
  const auto scratchFiles = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(p.home.path())) n += e.path().extension() == ".tmp";
    return n;
  };
  EXPECT_EQ(scratchFiles(), 7);
  {
    ZoradProgram second(p.home.path(), testLockPath());
    ModalScript script;
    script.message(QMessageBox::Ok);
    EXPECT_FALSE(second.start());
  }
  EXPECT_EQ(scratchFiles(), 7) << "a refused second copy";
  p.program.reset();
  EXPECT_EQ(scratchFiles(), 0);
}

TEST(Startup, ExitZoradEndsAndTheSimulationButtonFollowsThePreference) {
  ModalScript script;
  bool simulationEnabled = false;
  {
    StartedProgram p(false);
    script.expect("STARTUP", [&](QWidget* d) {
      simulationEnabled = control<QPushButton>(d, 103)->isEnabled();
      EXPECT_TRUE(control<QPushButton>(d, 101)->isDefault());
      clickLater(d, 107);
    });
    EXPECT_FALSE(p.program->runStartupDialog());
    EXPECT_TRUE(simulationEnabled);
    EXPECT_EQ(p.program->frame(), nullptr);
  }

  StartedProgram q(false);
  q.program->session().preferences.automaticSimulations = false;
  script.expect("STARTUP", [&](QWidget* d) {
    simulationEnabled = control<QPushButton>(d, 103)->isEnabled();
    clickLater(d, 106);
  });
  EXPECT_TRUE(q.program->runStartupDialog());
  EXPECT_FALSE(simulationEnabled);
}

TEST(Startup, ASideSwitchChangesItem101AndNewFollowsAutomaticSimulations) {
  StartedProgram p;
  MainFrame* f = p.program->frame();
  Session& s = p.program->session();
  s.preferences.automaticSimulations = false;
  ASSERT_TRUE(f->command(cmd::switchSide));
  EXPECT_EQ(f->action(cmd::switchSide)->text(), "&To Consultation ");
  EXPECT_FALSE(f->action(cmd::newCase)->isEnabled());
  ASSERT_TRUE(f->command(cmd::switchSide));
  EXPECT_EQ(f->action(cmd::switchSide)->text(), "&To Simulation");
  EXPECT_TRUE(f->action(cmd::newCase)->isEnabled());
}

TEST(Startup, PrintWithoutAPrintableWindowSaysSorry) {
  StartedProgram p;
  MainFrame* f = p.program->frame();
  SeenMessage seen;
  ModalScript script;
  script.message(QMessageBox::Ok, &seen);
  EXPECT_TRUE(f->command(cmd::print));
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(seen.caption, "Sorry.");
  EXPECT_EQ(seen.text, "This version of Zorad does not yet have the ability to print this window.");
}

TEST(Startup, AboutAndHelpOpenAtTheirTopics) {
  StartedProgram p;
  MainFrame* f = p.program->frame();
  ModalScript script;
  QString text;
  script.expect("AboutBox", [&](QWidget* d) {
    text = control<QLabel>(d, 101)->text();
    clickLater(d, 1);
  });
  f->command(cmd::about);
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(text, "Zorad Version 4.1");
  f->command(cmd::helpTheory);
  auto* help = f->findChild<QDialog*>("ZoradHelp");
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->findChild<QTextBrowser*>("HelpText")->toPlainText().contains("How Zorad reasons"));
}

}  // namespace
}  // namespace zorad::test
