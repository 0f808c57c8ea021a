// Copies from the disk: blocks, replacing or keeping, and the failures with their messages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <csignal>

#include "install/disk_operations.h"
#include "install/file_copy.h"
#include "install/host_file.h"
#include "install/interruption.h"
#include "install/tests/installer_test_support.h"

namespace zorad::install {
namespace {

// The test program's own signal dispositions come back after a test that catches interruptions.
class SignalsKept {
public:
  SignalsKept() {
    // A null new action makes sigaction only report the present one, so the constructor changes
    // nothing.
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], nullptr, &saved_[i]);
  }
  // The recorded interruption is cleared as well, even when a failed assertion leaves the test
  // early; otherwise copies in later tests would stop at once with -1.
  ~SignalsKept() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
    clearInterruption();
  }

private:
  static constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};
  // Entry i belongs to kSignals[i], so both arrays must keep the same length.
  std::array<struct sigaction, 3> saved_{};
};

// The members are built in the order written, and that order matters: console needs terminal, and
// context needs console and disks.host. Drive changes made through disks.host are seen by the
// calls that get context.
class CopyTest : public ::testing::Test {
protected:
  test::DiskSet disks;
  test::ScriptedTerminal terminal;
  Console console{terminal};
  InstallContext context{console, disks.host, {}};

  // The term i / 251 keeps the bytes from repeating every 256. Byte 0 is 0, but byte 256 is (1792
  // + 1) & 0xFF = 1, so data shifted by 256 bytes does not compare equal.
  std::string pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
  }
};

TEST_F(CopyTest, FilesOfAnySizeArriveWhole) {
  std::filesystem::create_directories(disks.driveC / "ZORAD");
  // The sizes lie around the block limits: nothing at all, one byte, one byte short of a block,
  // whole blocks with no remainder, and three blocks with a short fourth.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, kCopyBlockSize - 1, kCopyBlockSize,
                           2 * kCopyBlockSize, 3 * kCopyBlockSize + 5}) {
    const std::string content = pattern(size);
    test::writeFile(disks.disk1 / "data.bin", content);
    // Each size goes to the same destination, so from the second pass on the copy also replaces a
    // file.
    ASSERT_EQ(copyBufferedFile(context, "A:\\DATA.BIN", "C:\\ZORAD\\DATA.BIN", true), 0) << size;
    EXPECT_EQ(test::readText(disks.driveC / "ZORAD" / "DATA.BIN"), content) << size;
  }
}

TEST_F(CopyTest, CopyFileKeepsTheDiskSpellingAndTheProgramBits) {
  std::filesystem::create_directories(disks.driveC / "ZORAD");
  test::makeExecutable(disks.disk1 / "zorad-cli", "#!/bin/sh\n");
  test::writeFile(disks.driveC / "ZORAD" / "zorad-cli", "old");
  // The installed name comes from the file found on the disk, "zorad-cli", not from the upper-case
  // name asked for. That is why it replaces the old file instead of standing next to it.
  ASSERT_EQ(copyFile(context, "A:\\ZORAD-CLI", "C:\\ZORAD"), 0);
  const auto installed = disks.driveC / "ZORAD" / "zorad-cli";
  EXPECT_EQ(test::readText(installed), "#!/bin/sh\n") << "replaced";
  // The word struct is needed because the function stat hides the type of the same name.
  struct stat info {};
  ASSERT_EQ(::stat(installed.c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);
  EXPECT_TRUE(console.screen().contains(" Copy from <A:\\ZORAD-CLI> to <C:\\ZORAD>"));
}

TEST_F(CopyTest, WithoutReplaceAnExistingFileStays) {
  test::writeFile(disks.disk1 / "VBRUN.DLL", "new");
  test::writeFile(disks.driveC / "WINDOWS" / "SYSTEM" / "vbrun.dll", "old");
  EXPECT_EQ(copyFileInto(context, "A:\\VBRUN.DLL", "C:\\WINDOWS\\SYSTEM", false), 0);
  EXPECT_EQ(test::readText(disks.driveC / "WINDOWS" / "SYSTEM" / "vbrun.dll"), "old");
  // The existing file was found despite its other spelling, so no second one was made. This check
  // needs a host file system that tells upper from lower case.
  EXPECT_FALSE(std::filesystem::exists(disks.driveC / "WINDOWS" / "SYSTEM" / "VBRUN.DLL"));
  EXPECT_EQ(copyFileInto(context, "A:\\VBRUN.DLL", "C:\\NO\\SUCH\\DIR", false), 0)
      << "a destination that cannot be made is skipped, as the old file would be";
}

TEST_F(CopyTest, FailuresSayWhy) {
  // The result tells the sides apart: 1 when the source cannot be had, -1 when the destination
  // cannot be written.
  EXPECT_EQ(copyBufferedFile(context, "A:\\A-VERY-LONG-FILE-NAME-THAT-IS-MISSING.TXT", "C:\\X", true), 1);
  // The message shows the first 30 characters of the path: "A:\\" and the 27 up to "THAT-"; the
  // rest is cut.
  EXPECT_TRUE(console.screen().contains("Can't find the file [A:\\A-VERY-LONG-FILE-NAME-THAT-]."));
  test::writeFile(disks.disk1 / "A.TXT", "a");
  EXPECT_EQ(copyBufferedFile(context, "A:\\", "C:\\X", true), 1) << "a folder is not a file";
  EXPECT_EQ(copyBufferedFile(context, "A:\\A.TXT", "C:\\NO\\SUCH\\A.TXT", true), -1);
  EXPECT_TRUE(console.screen().contains("Can't create file... Aborting"));
  EXPECT_EQ(copyBufferedFile(context, "A:\\A.TXT", "C:\\..\\A.TXT", true), -1)
      << "a destination outside the drive cannot be created";
  EXPECT_FALSE(std::filesystem::exists(disks.root.path() / "A.TXT"));

  // The link's target is its own name in its own folder, so following it ends in a host error
  // instead of a file or a plain "not found".
  std::filesystem::create_symlink("LOOP", disks.disk1 / "LOOP");  // a name that never resolves
  EXPECT_EQ(copyFile(context, "A:\\LOOP", "C:\\WINDOWS"), 1) << "a plain failure, no exception";
}

// A copy goes to a name of its own beside the destination and takes the destination's name only
// when whole: a copy that fails or is stopped leaves the old file and no partial one.
TEST_F(CopyTest, AnUnfinishedCopyLeavesTheOldFileAndNoPart) {
  const auto dir = disks.driveC / "ZORAD";
  std::filesystem::create_directories(dir);
  test::writeFile(disks.disk1 / "zorad", pattern(3 * kCopyBlockSize + 5));
  test::writeFile(dir / "zorad", "the old program");

  // This must come before catchInterruptions, or it would save the installer's handlers instead of
  // the test program's own.
  SignalsKept kept;
  catchInterruptions();
  ::raise(SIGTERM);
  EXPECT_EQ(interruption(), SIGTERM);
  // The signal was recorded before the copy began, and the copy must notice it and give up before
  // the old file is replaced.
  EXPECT_EQ(copyFile(context, "A:\\ZORAD", "C:\\ZORAD"), -1);
  // Without this the next copy would fail for the old signal, and the check of the taken partial
  // name would prove nothing.
  clearInterruption();
  EXPECT_EQ(test::readText(dir / "zorad"), "the old program");
  EXPECT_TRUE(console.screen().contains("Interrupted... Aborting"));

  // A folder stands where the partial file has to be created, so the copy fails before it has
  // written anything.
  std::filesystem::create_directories(partialPathOf(dir / "zorad"));  // the partial name is taken
  EXPECT_EQ(copyFile(context, "A:\\ZORAD", "C:\\ZORAD"), -1);
  EXPECT_EQ(test::readText(dir / "zorad"), "the old program") << "not deleted before the copy";
  std::filesystem::remove(partialPathOf(dir / "zorad"));

  ASSERT_EQ(copyFile(context, "A:\\ZORAD", "C:\\ZORAD"), 0);
  EXPECT_EQ(test::readText(dir / "zorad"), pattern(3 * kCopyBlockSize + 5));
  // The folder holds a single entry, the program itself; a partial file left behind would be a
  // second.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

// The signal handler removes the file being written at once, whatever the installer is doing.
TEST(Interruption, ASignalRemovesThePartialFile) {
  test::TempFolder dir;
  SignalsKept signals;
  catchInterruptions();
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const auto path = dir.path() / "zorad.partial";
    test::writeFile(path, "half");
    {
      // While this object lives, its path is the one the handler removes. The file must be gone
      // right after raise, before the destructor has had its turn.
      PartialFile partial(path);
      ::raise(signal);
      EXPECT_FALSE(std::filesystem::exists(path)) << signal;
      EXPECT_EQ(interruption(), signal);
    }
    // The record is cleared in each round, so the number checked next can only come from that
    // round's signal.
    clearInterruption();
  }
  const auto kept = dir.path() / "kept";
  test::writeFile(kept, "whole");
  {
    PartialFile partial(kept);
    // After kept() the destructor leaves the file alone; the block that follows omits the call and
    // loses the file.
    partial.kept();
  }
  EXPECT_TRUE(std::filesystem::exists(kept));
  {
    PartialFile partial(kept);
  }
  EXPECT_FALSE(std::filesystem::exists(kept)) << "a partial file not kept goes";
}

TEST_F(CopyTest, ProgramsRunInTheCurrentDirectoryAndMissingOnesAreReported) {
  test::makeExecutable(disks.disk1 / "setup", "#!/bin/sh\necho ran > marker.txt\nexit 3\n");
  ASSERT_TRUE(disks.host.drives.changeDir("C:\\WINDOWS"));
  // Both steps are needed: changeDir only sets the directory of C, and C must also be the current
  // drive for the program to start there. The marker file shows where it ran.
  disks.host.drives.setCurrentDrive('C');
  // "SETUP.EXE" finds the host program "setup", without the extension and in another case. The
  // result is 0 once the program has run, 1 when there is none, and -1 when it is found but cannot
  // be started.
  EXPECT_EQ(runProg(context, "A:\\SETUP.EXE"), 0) << "the program's own exit status is its business";
  EXPECT_EQ(test::readText(disks.driveC / "WINDOWS" / "marker.txt"), "ran\n");
  EXPECT_EQ(terminal.programsRun, 1);
  EXPECT_TRUE(console.screen().contains("Running: <A:\\SETUP.EXE>"));

  EXPECT_EQ(runProg(context, "A:\\GONE.EXE"), 1);
  EXPECT_TRUE(console.screen().contains("Can't find program."));

  test::writeFile(disks.disk1 / "notprog", "just text");
  EXPECT_EQ(runProg(context, "A:\\NOTPROG.EXE"), -1);
  EXPECT_TRUE(console.screen().contains("Can't run program... Aborting"));
}

TEST_F(CopyTest, DirectoriesAreEnteredOrMadeAndFilesDeleted) {
  EXPECT_EQ(createDir(context, "C:\\ZORAD"), 0);
  EXPECT_EQ(createDir(context, "C:\\zorad"), 0) << "an existing one is entered";
  EXPECT_EQ(createDir(context, "C:\\A\\B"), -1);
  // The directory entered last stays current although the call for "C:\\A\\B" in between failed.
  EXPECT_EQ(disks.host.drives.resolve("C:."), disks.driveC / "ZORAD");
  test::writeFile(disks.driveC / "ZORAD" / "old.tmp", "x");
  EXPECT_EQ(deleteFile(context, "C:\\ZORAD\\OLD.TMP"), 0);
  EXPECT_FALSE(std::filesystem::exists(disks.driveC / "ZORAD" / "old.tmp"));
  EXPECT_EQ(deleteFile(context, "C:\\ZORAD\\OLD.TMP"), -1);
  EXPECT_EQ(deleteFile(context, "C:\\ZORAD"), -1) << "a folder is not deleted";
}

}  // namespace
}  // namespace zorad::install
