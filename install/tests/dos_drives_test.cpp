// DOS drives on host folders: resolution whatever the case, containment, current directories,
// disk swaps and the settings read from the environment.
#include <gtest/gtest.h>

#include <map>

#include "install/dos_drives.h"
#include "install/host_settings.h"
#include "install/tests/installer_test_support.h"

namespace zorad::install {
namespace {

// Drive A stands on dist/DISK1 and drive C on a sibling folder "c", both below one temporary
// folder, so a path that climbs out of a drive lands where a test can look for it.
class DrivesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // DISK1 has a parent of its own, "dist", because insertDisk looks for other disks beside the
    // folder now in the drive.
    a = dir.path() / "dist" / "DISK1";
    c = dir.path() / "c";
    std::filesystem::create_directories(a / "ZrdFiles");
    std::filesystem::create_directories(c / "WINDOWS");
    test::writeFile(a / "ZrdFiles" / "dcode.zrd", "x");
    // Drive letters are given in both cases on purpose: mapping 'a' and then choosing 'A' must
    // mean the same drive.
    drives.mapDrive('a', a);
    drives.mapDrive('C', c);
    drives.setCurrentDrive('A');
  }
  test::TempFolder dir;
  std::filesystem::path a, c;
  DosDrives drives;
};

TEST_F(DrivesTest, PathsResolveOnTheirDriveWhateverTheCase) {
  EXPECT_EQ(drives.resolve("A:\\ZRDFILES\\DCODE.ZRD"), a / "ZrdFiles" / "dcode.zrd");
  EXPECT_EQ(drives.resolve("a:/zrdfiles/dcode.zrd"), a / "ZrdFiles" / "dcode.zrd");
  EXPECT_EQ(drives.resolve("c:\\windows\\PROGMAN.INI"), c / "WINDOWS" / "PROGMAN.INI")
      << "a missing name is kept as written below the existing folder";
  EXPECT_EQ(drives.resolve("\\ZRDFILES"), a / "ZrdFiles") << "no drive: the current one";
  // The dots are worked out on the names: WINDOWS, then SYSTEM, which ".." takes back, then
  // WIN.INI. SYSTEM does not exist on the host, so it need not be there to be left again.
  EXPECT_EQ(drives.resolve("C:\\WINDOWS\\.\\SYSTEM\\..\\WIN.INI"), c / "WINDOWS" / "WIN.INI");
  EXPECT_EQ(drives.resolve("C:"), c);
}

TEST_F(DrivesTest, NothingOutsideTheMappedFoldersResolves) {
  // Each path fails for its own reason: climbing above the root directly, going one level down and
  // then two up, climbing from the current directory of A, a drive that is not mapped, a digit for
  // a drive letter, and climbing on the current drive.
  for (const char* path : {"C:\\..", "C:\\WINDOWS\\..\\..\\etc\\passwd", "A:..\\DISK2", "D:\\APPS",
                           "1:\\X", "\\..\\x"})
    EXPECT_FALSE(drives.resolve(path)) << path;
  EXPECT_FALSE(drives.makeDir("C:\\..\\escape"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape"));
  EXPECT_FALSE(drives.changeDir("C:\\..\\"));
}

TEST_F(DrivesTest, EachDriveKeepsItsCurrentDirectory) {
  EXPECT_TRUE(drives.changeDir("C:\\WINDOWS"));
  EXPECT_EQ(drives.currentDrive(), 'A') << "changing a directory does not change the drive";
  // Without a backslash after the colon the path starts at that drive's current directory, with
  // one it starts at the root.
  EXPECT_EQ(drives.resolve("C:SYSTEM"), c / "WINDOWS" / "SYSTEM");
  EXPECT_EQ(drives.resolve("C:\\SYSTEM"), c / "SYSTEM");
  EXPECT_TRUE(drives.setCurrentDrive('c'));
  EXPECT_EQ(drives.currentHostDir(), c / "WINDOWS");
  // An unmapped letter and a character that is no letter are both refused, and the drive chosen
  // before stays current.
  EXPECT_FALSE(drives.setCurrentDrive('Q'));
  EXPECT_FALSE(drives.setCurrentDrive('\\'));
  EXPECT_EQ(drives.currentDrive(), 'C');
  EXPECT_FALSE(drives.changeDir("C:\\NOWHERE"));
  EXPECT_EQ(drives.currentHostDir(), c / "WINDOWS") << "a failed change keeps the directory";
}

TEST_F(DrivesTest, MakeDirMakesOneLevel) {
  EXPECT_TRUE(drives.makeDir("C:\\ZORAD"));
  EXPECT_TRUE(std::filesystem::is_directory(c / "ZORAD"));
  EXPECT_FALSE(drives.makeDir("C:\\zorad")) << "it exists already, whatever the case";
  EXPECT_FALSE(drives.makeDir("C:\\A\\B")) << "the parent must exist";
  EXPECT_FALSE(drives.makeDir("C:\\"));
}

TEST_F(DrivesTest, HostPathsTurnIntoDosPaths) {
  // Neither "install" nor "x" exists here: the conversion works from the path alone and keeps the
  // spelling it is given.
  EXPECT_EQ(drives.toDos(a / "install"), "A:\\install");
  EXPECT_EQ(drives.toDos(a), "A:\\");
  EXPECT_EQ(drives.toDos(c / "WINDOWS" / "x"), "C:\\WINDOWS\\x");
  EXPECT_FALSE(drives.toDos(dir.path() / "elsewhere"));
}

TEST_F(DrivesTest, ADiskIsInsertedFromTheFolderOfItsName) {
  const auto disk2 = dir.path() / "dist" / "Disk2";
  test::writeFile(disk2 / "KB.ZRD", "kb");
  // A missing file still resolves to a path on the disk in the drive, so the test has to ask the
  // host whether it exists.
  EXPECT_FALSE(std::filesystem::exists(*drives.resolve("A:\\KB.ZRD")));
  EXPECT_TRUE(drives.insertDisk('A', "DISK2"));
  EXPECT_EQ(drives.resolve("A:\\KB.ZRD"), disk2 / "KB.ZRD");
  // The names ".." and "..\\c" lead to folders that do exist beside or above the disk, so they
  // must be refused for their form and not for being missing.
  for (const char* name : {"NO SUCH DISK", "..", "..\\c", "", "C:"})
    EXPECT_FALSE(drives.insertDisk('A', name)) << name;
  EXPECT_EQ(drives.driveFolder('A'), disk2) << "a failed insertion keeps the disk";
}

TEST_F(DrivesTest, FreeSpaceComesFromTheHostFileSystem) {
  EXPECT_GT(drives.freeKilobytes('c'), 0u);
  // No folder is mapped to D, which counts as no free space instead of an error.
  EXPECT_EQ(drives.freeKilobytes('D'), 0u);
}

TEST(HostSettings, DrivesAndTheApplicationsFolderFollowTheEnvironment) {
  test::TempFolder dir;
  const auto installer = dir.path() / "DISK1" / "install";
  std::map<std::string, std::string> env{{"HOME", (dir.path() / "home").string()}};
  // The lookup holds env by reference, so variables added later are seen by the next call of
  // hostFromEnvironment. A host already built does not change, which is why it is built again
  // after each step.
  auto lookup = [&](const std::string& name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };

  // With HOME alone, drive A is the folder that holds the installer, drive C is the home folder,
  // and the applications folder is the usual one below it.
  InstallerHost host = hostFromEnvironment(installer, lookup);
  EXPECT_EQ(host.drives.driveFolder('A'), dir.path() / "DISK1");
  EXPECT_EQ(host.drives.driveFolder('C'), dir.path() / "home");
  EXPECT_EQ(host.drives.currentDrive(), 'A');
  EXPECT_EQ(host.applicationsDir, dir.path() / "home" / ".local" / "share" / "applications");
  EXPECT_EQ(installerDosPath(host.drives, installer), "A:\\install");

  env["ZORAD_DRIVE_C"] = (dir.path() / "c").string();
  env["ZORAD_DRIVE_D"] = (dir.path() / "d").string();
  // XDG_DATA_HOME names the parent, so "applications" is added to it; ZORAD_APPLICATIONS_DIR
  // further down is taken as it is and wins while both are set.
  env["XDG_DATA_HOME"] = (dir.path() / "data").string();
  host = hostFromEnvironment(installer, lookup);
  EXPECT_EQ(host.drives.driveFolder('C'), dir.path() / "c");
  EXPECT_EQ(host.drives.driveFolder('D'), dir.path() / "d");
  EXPECT_EQ(host.applicationsDir, dir.path() / "data" / "applications");

  env["ZORAD_APPLICATIONS_DIR"] = (dir.path() / "apps").string();
  env["ZORAD_DRIVE_A"] = (dir.path() / "floppy").string();
  host = hostFromEnvironment(installer, lookup);
  EXPECT_EQ(host.applicationsDir, dir.path() / "apps");
  EXPECT_EQ(installerDosPath(host.drives, installer), "A:\\install")
      << "an installer outside every drive still reads its files from drive A";
}

}  // namespace
}  // namespace zorad::install
