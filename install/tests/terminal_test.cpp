// The installer program in a pseudo-terminal: a window smaller than its screen, and a signal that
// stops it. The program is run from a small disk of its own; its output is read as the terminal
// would get it.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "install/tests/installer_test_support.h"

namespace zorad::install {
namespace {

using test::dosText;

// The terminal's text without escape sequences and blanks (ncurses may move over blank cells).
std::string visibleText(const std::string& output) {
  // Works on everything read so far. In "\x1b[12;5HOk" the index steps from the escape to '[',
  // over "12;5" and onto 'H', the final byte; the loop's own increment then passes it, and "Ok"
  // remains.
  std::string text;
  for (std::size_t i = 0; i < output.size(); ++i) {
    const char c = output[i];
    if (c == '\x1b') {
      ++i;
      if (i < output.size() && output[i] == '[') {
        while (i + 1 < output.size() && !(output[i + 1] >= '@' && output[i + 1] <= '~')) ++i;
        ++i;
      }
      continue;
    }
    // Control characters such as CR and LF go too. The cast matters where char is signed: bytes
    // from 0x80 up would otherwise compare as negative and be dropped.
    if (c != ' ' && static_cast<unsigned char>(c) >= 0x20) text += c;
  }
  return text;
}

// Brings a fragment into the form visibleText gives, so the two can be compared; it takes out
// spaces only.
std::string squeezed(std::string text) {
  std::erase(text, ' ');
  return text;
}

// One installer run per test: SetUp lays out the disk, start forks the program onto the slave
// side, and the test then types, resizes and reads through master. waitFor and finish both append
// to output, so nothing read by one is lost to the other.
class InstallerInTerminal : public ::testing::Test {
protected:
  void SetUp() override {
    disk1 = root.path() / "dist" / "DISK1";
    driveC = root.path() / "drive-c";
    std::filesystem::create_directories(driveC / "WINDOWS");
    std::filesystem::create_directories(disk1);
    std::filesystem::copy_file(ZORAD_INSTALLER_PROGRAM, disk1 / "install");
    test::writeFile(disk1 / "INTRO.TXT", dosText({"Welcome to the terminal test."}));
    test::writeFile(disk1 / "SIZES.TXT", dosText({"     1 Programs"}));
    test::writeFile(disk1 / "SCRIPT.TXT", dosText({"+A.TXT"}));
    test::writeFile(disk1 / "A.TXT", "a");
  }
  void TearDown() override {
    // Still positive when a failed assertion left the test before finish(), so the child is killed
    // and reaped here. The guard is essential: kill with -1 would signal every process the user
    // may signal.
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    if (master >= 0) ::close(master);
  }

  void start(unsigned short columns, unsigned short rows) {
    struct winsize size {};
    size.ws_col = columns;
    size.ws_row = rows;
    // The size is handed over with the fork, so the program finds it at its very first query.
    pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) GTEST_SKIP() << "no pseudo-terminal here";
    // Only the child's environment changes; the test runner keeps its own.
    if (pid == 0) {
      ::setenv("TERM", "xterm", 1);
      ::setenv("HOME", root.path().c_str(), 1);
      ::setenv("ZORAD_DRIVE_C", driveC.c_str(), 1);
      ::setenv("ZORAD_APPLICATIONS_DIR", (root.path() / "applications").c_str(), 1);
      // If the exec fails, _exit ends the child at once with 127; returning would run the rest of
      // the test a second time in the child.
      const std::string program = (disk1 / "install").string();
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  void resize(unsigned short columns, unsigned short rows) {
    struct winsize size {};
    size.ws_col = columns;
    size.ws_row = rows;
    ::ioctl(master, TIOCSWINSZ, &size);  // the program gets SIGWINCH
  }

  // Reads the terminal until its visible text shows fragment (blanks aside), the program ends, or
  // a generous deadline passes. Whether the fragment came.
  bool waitFor(std::string_view fragment) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const std::string wanted = squeezed(std::string(fragment));
    // The whole output is searched afresh each round, so an escape sequence split between two
    // reads is still recognised. Text from earlier screens counts as well: a fragment already
    // shown succeeds at once, so wait for one that is new.
    while (visibleText(output).find(wanted) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      struct pollfd p {master, POLLIN, 0};
      // The short timeout brings the loop back to the deadline check about ten times a second
      // while the program is silent.
      if (::poll(&p, 1, 100) <= 0) continue;
      char block[4096];
      const ssize_t n = ::read(master, block, sizeof block);
      if (n <= 0) return false;  // the program ended
      output.append(block, static_cast<std::size_t>(n));
    }
    return true;
  }
  // Reads until the program ends and returns its wait status.
  int finish() {
    char block[4096];
    // Output is drained before the wait, since a program writing to a full terminal buffer would
    // block and never exit. The 20 seconds limit each silence, not the whole run.
    for (;;) {
      struct pollfd p {master, POLLIN, 0};
      if (::poll(&p, 1, 20000) <= 0) break;
      const ssize_t n = ::read(master, block, sizeof block);
      if (n <= 0) break;
      output.append(block, static_cast<std::size_t>(n));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child is reaped and its number may be reused, so TearDown must not signal it.
    pid = -1;
    return status;
  }

  test::TempFolder root;
  std::filesystem::path disk1, driveC;
  pid_t pid = -1;
  int master = -1;
  // Never cleared during a test; to look at later output alone, remember its size and take the
  // rest.
  std::string output;
};

TEST_F(InstallerInTerminal, ASmallWindowIsAskedToGrowAndASignalEndsTheInstallerCleanly) {
  start(60, 20);
  ASSERT_TRUE(waitFor("The installer needs a window of 80 x 25 characters; this one is 60 x 20."))
      << visibleText(output);
  // Searched without blanks, as visibleText has none.
  EXPECT_EQ(visibleText(output).find("Wheredoyouwant"), std::string::npos) << "nothing drawn blind";

  resize(80, 25);
  ASSERT_TRUE(waitFor("Where do you want to install ZORAD?")) << visibleText(output);
  EXPECT_NE(visibleText(output).find(squeezed("Welcome to the terminal test.")), std::string::npos);

  // Everything from this position on was read after the signal was sent.
  const std::size_t before = output.size();
  ::kill(pid, SIGTERM);
  const int status = finish();
  // An ordinary exit, even with a failure code, does not pass: the parent must see SIGTERM as the
  // cause of death.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "ends by the signal: " << status;
  const std::string after = output.substr(before);
  // This looks at the raw bytes because visibleText removes escape sequences. The sequence leaves
  // xterm's alternate screen.
  EXPECT_NE(after.find("\x1b[?1049l"), std::string::npos) << "the terminal's own screen is back";
  EXPECT_NE(visibleText(after).find("ZORADinstallationaborted."), std::string::npos) << visibleText(after);
  EXPECT_NE(visibleText(after).find("stoppedbysignal"), std::string::npos);
}

TEST_F(InstallerInTerminal, EscapeWhileTheWindowIsTooSmallAborts) {
  start(40, 10);
  ASSERT_TRUE(waitFor("this one is 40 x 10")) << visibleText(output);
  // A lone escape byte is what the Escape key sends.
  ASSERT_EQ(::write(master, "\x1b", 1), 1);
  const int status = finish();
  // Unlike the signal case, this is a normal exit, with code 1.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(visibleText(output).find("ZORADinstallationaborted."), std::string::npos);
  // A.TXT lies on the disk from SetUp, so its absence here shows that the abort came before it was
  // copied.
  EXPECT_FALSE(std::filesystem::exists(driveC / "ZORAD" / "A.TXT"));
}

}  // namespace
}  // namespace zorad::install
