// One copy per user: a case file given to a second start opens in the copy that runs, through
// its socket in the user's runtime folder; the running copy takes only the canonical path of an
// existing .CON or .SIM file and runs nothing it is sent. Worked from another thread of the test
// (the running copy serves in this one) and by the real program started a second time.
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include "app/session.h"
#include "app/ui/instance_channel.h"
#include "app/ui/main_frame.h"
#include "app/ui/zorad_program.h"
#include "program/tests/ui_test_support.h"
#include "tests/support/sample_kb.h"

namespace zorad::test {
namespace {

namespace fs = std::filesystem;

// Runs the work on another thread while this one serves the running copy's events.
template <typename T>
T whileServing(const std::function<T()>& work, int milliseconds = 8000) {
  std::atomic<bool> done{false};
  T result{};
  std::thread t([&] {
    result = work();
    done = true;
  });
  QElapsedTimer clock;
  clock.start();
  while (!done && clock.elapsed() < milliseconds) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  t.join();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  return result;
}

// What the running copy answers to the bytes, sent as they are.
QByteArray answerTo(const QString& socketName, const QByteArray& request) {
  return whileServing<QByteArray>([&] {
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(3000)) return QByteArray("no connection");
    socket.write(request);
    socket.waitForBytesWritten(3000);
    while (!socket.canReadLine())
      if (!socket.waitForReadyRead(3000)) return QByteArray("no answer");
    return socket.readLine().trimmed();
  });
}

HandOver handOver(const QString& socketName, const QString& file) {
  return whileServing<HandOver>([&] { return handCaseToRunningCopy(socketName, file, 3000); });
}

// A consultation saved by the program as NAME.CON in its home, and closed.
QString savedCase(StartedProgram& p, const char* patient, const QString& name) {
  openConsultation(*p.program, patient, "chest pain", {{"1.10.1", 5}});
  ModalScript script;
  script.expect("SAVE_AS", [name](QWidget* d) {
    typeInto(control<QLineEdit>(d, 41), name);
    clickLater(d, 1);
  });
  EXPECT_TRUE(p.program->frame()->command(cmd::saveCaseAs));
  EXPECT_TRUE(script.waitFinished());
  EXPECT_TRUE(p.program->frame()->command(cmd::closeCase));
  return QString::fromStdString((p.home.path() / (name.toStdString() + ".CON")).string());
}

TEST(SingleCopy, OnlyTheCanonicalPathOfAnExistingCaseFileIsHandable) {
  TempDir dir;
  const fs::path con = dir.path() / "a case.CON";
  for (const fs::path& f : {con, dir.path() / "lower.sim", dir.path() / "notes.txt"}) QFile(QString::fromStdString(f.string())).open(QIODevice::WriteOnly);
  fs::create_directory(dir.path() / "folder.CON");
  fs::create_symlink(con, dir.path() / "link.CON");
  const QString canonical = QFileInfo(QString::fromStdString(con.string())).canonicalFilePath();
  const struct {
    fs::path file;
    QString handable;
  } cases[] = {
      {con, canonical},
      {dir.path() / "sub" / ".." / "a case.CON", canonical},
      {dir.path() / "link.CON", canonical},  // the file it names
      {dir.path() / "lower.sim", QFileInfo(QString::fromStdString((dir.path() / "lower.sim").string())).canonicalFilePath()},
      {dir.path() / "notes.txt", {}},
      {dir.path() / "folder.CON", {}},
      {dir.path() / "missing.CON", {}},
  };
  fs::create_directory(dir.path() / "sub");
  for (const auto& c : cases) EXPECT_EQ(handableCasePath(QString::fromStdString(c.file.string())), c.handable) << c.file;
  EXPECT_EQ(instanceSocketName("/run/user/1000/zorad.lock"), "/run/user/1000/zorad.socket");
}

TEST(SingleCopy, ACaseGivenToASecondStartOpensInTheCopyThatRuns) {
  StartedProgram p;
  Session& s = p.program->session();
  const QString socket = instanceSocketName(p.lockPath);
  const QString file = savedCase(p, "Handed Patient", "handed");
  ASSERT_EQ(s.mode.menuState, MenuState::base);

  EXPECT_EQ(handOver(socket, file), HandOver::opened);
  EXPECT_EQ(s.mode.menuState, MenuState::consultation);
  EXPECT_EQ(s.caseRecord.patientName, "Handed Patient");
  EXPECT_TRUE(p.program->frame()->isActiveWindow() || p.program->frame()->windowState() & Qt::WindowActive);

  // Over a changed case: its save question first; Cancel keeps it.
  s.caseRecord.patientName = "Changed Patient";
  s.caseRecord.modified = true;
  {
    ModalScript script;
    script.message(QMessageBox::Cancel);
    EXPECT_EQ(handOver(socket, file), HandOver::opened);
    EXPECT_TRUE(script.waitFinished());
  }
  EXPECT_EQ(s.caseRecord.patientName, "Changed Patient");
  // No: the handed case takes its place.
  {
    ModalScript script;
    script.message(QMessageBox::No);
    EXPECT_EQ(handOver(socket, file), HandOver::opened);
    EXPECT_TRUE(script.waitFinished());
  }
  EXPECT_EQ(s.caseRecord.patientName, "Handed Patient");
  EXPECT_FALSE(s.caseRecord.modified);

  // Anything but a request for a handable case is refused, and nothing happens.
  ASSERT_TRUE(p.program->frame()->command(cmd::closeCase));
  const QString dir = QFileInfo(file).absolutePath();
  QDir(dir).mkdir("folder.CON");
  for (const QByteArray& request :
       {QByteArray("OPEN " + (dir + "/./handed.CON").toUtf8() + "\n"), QByteArray("OPEN " + (dir + "/folder.CON").toUtf8() + "\n"),
        QByteArray("OPEN " + (dir + "/missing.CON").toUtf8() + "\n"), QByteArray("RUN rm -rf " + dir.toUtf8() + "\n"),
        QByteArray("OPEN handed.CON\n")}) {
    EXPECT_EQ(answerTo(socket, request), "NO") << request.toStdString();
    EXPECT_EQ(s.mode.menuState, MenuState::base) << request.toStdString();
  }
  EXPECT_TRUE(QFileInfo::exists(file));
  EXPECT_EQ(handOver(instanceSocketName(p.lockPath + ".nobody.lock"), file), HandOver::noCopyRunning);
}

TEST(SingleCopy, TheStartUpDialogGivesWayToAHandedCase) {
  StartedProgram p(false);
  const QString file = savedCase(p, "Waiting Patient", "waiting");
  HandOver result = HandOver::refused;
  ModalScript script;
  script.expect("STARTUP", [&](QWidget*) { result = handOver(instanceSocketName(p.lockPath), file); });
  EXPECT_TRUE(p.program->runStartupDialog());
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(result, HandOver::opened);
  EXPECT_EQ(p.program->session().mode.menuState, MenuState::consultation);
  EXPECT_EQ(p.program->session().caseRecord.patientName, "Waiting Patient");
}

// The real program, double-clicked a second time: it hands the file to the copy running here
// (in the same runtime folder) and ends at once, opening no window of its own.
TEST(SingleCopy, TheProgramStartedAgainOnACaseHandsItOverAndEnds) {
  TempDir runtime;
  fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
  const QString runtimeDir = QString::fromStdString(runtime.path().string());
  StartedProgram p;
  const QString file = savedCase(p, "Clicked Patient", "clicked");
  // This copy as the user's only one: its lock and socket in the runtime folder given.
  p.program.reset();
  auto running = std::make_unique<ZoradProgram>(p.home.path(), runtimeDir + "/zorad.lock");
  ASSERT_TRUE(running->start());
  {
    ModalScript script;
    script.click("STARTUP", 106);
    ASSERT_TRUE(running->runStartupDialog());
  }

  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", runtimeDir);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ZORAD_HOME", QString::fromStdString(p.home.path().string()));
  second.setProcessEnvironment(env);
  second.start(ZORAD_BINARY_DIR "/bin/zorad", {file});
  ASSERT_TRUE(second.waitForStarted(5000));
  QElapsedTimer clock;
  clock.start();
  while (second.state() != QProcess::NotRunning && clock.elapsed() < 15000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    second.waitForFinished(5);
  }
  if (second.state() != QProcess::NotRunning) {
    second.kill();
    second.waitForFinished();
    FAIL() << "the second start did not end: " << second.readAllStandardError().toStdString();
  }
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  EXPECT_EQ(running->session().mode.menuState, MenuState::consultation);
  EXPECT_EQ(running->session().caseRecord.patientName, "Clicked Patient");
  running.reset();
}

}  // namespace
}  // namespace zorad::test
