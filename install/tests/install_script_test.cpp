// The installation script's commands, one by one and in small scripts.
#include <gtest/gtest.h>

#include "install/install_script.h"
#include "install/tests/installer_test_support.h"

namespace zorad::install {
namespace {

using test::dosText;

// Runs scripts against a disk set on host folders and a terminal with prepared keys. Each test
// queues exactly the keys it expects to be asked for, and terminal.screens keeps what was shown at
// each question.
class ScriptTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(disks.driveC / "ZORAD");
    context.state.sourceDir = "A:";
    context.state.installDir = "C:\\ZORAD";
    context.state.targetDir = "C:\\ZORAD";
    context.state.windowsDir = "C:\\WINDOWS";
    // Components 0 and 2 of the five are chosen. A script starts in component 0 and each "=" line
    // moves on to the next.
    context.state.selected = {true, false, true, false, false};
    disks.host.drives.setCurrentDrive('C');
    // Scripts run with the installation directory as the current one, and programs started by "*"
    // write their files there.
    ASSERT_TRUE(disks.host.drives.changeDir("C:\\ZORAD"));
  }
  void TearDown() override { EXPECT_FALSE(terminal.exhausted) << "the script asked more than expected"; }
  // The result is true when the script ran to its end and false when it was aborted, by the user
  // or by a failure.
  bool run(std::string text) {
    TextBuffer script{std::move(text), 0};
    return runScript(context, script);
  }
  std::filesystem::path installed(const std::string& name) { return disks.driveC / "ZORAD" / name; }

  test::DiskSet disks;
  test::ScriptedTerminal terminal;
  Console console{terminal};
  InstallContext context{console, disks.host, {}};
};

TEST_F(ScriptTest, CopiesOnlyForSelectedComponents) {
  test::writeFile(disks.disk1 / "ONE.TXT", "1");
  test::writeFile(disks.disk1 / "TWO.TXT", "2");
  test::writeFile(disks.disk1 / "THREE.TXT", "3");
  // ONE.TXT belongs to component 0, TWO.TXT to 1 and THREE.TXT to 2. After six "=" lines the last
  // line belongs to component 6, past the five there are, and counts as not chosen.
  EXPECT_TRUE(run(dosText({"+ONE.TXT", "=", "+TWO.TXT", "=", "+THREE.TXT", "=", "=", "=", "=", "+TWO.TXT"})));
  EXPECT_TRUE(std::filesystem::exists(installed("ONE.TXT")));
  EXPECT_FALSE(std::filesystem::exists(installed("TWO.TXT")));
  EXPECT_TRUE(std::filesystem::exists(installed("THREE.TXT")));
  EXPECT_TRUE(terminal.screens.empty()) << "no question was asked";
  EXPECT_EQ(console.screen().cell(5, 20).ch, 218) << "the working box";
  EXPECT_TRUE(console.screen().contains(" Working... "));
}

TEST_F(ScriptTest, ACopyFromTheNextDiskAsksForItByTheLastDiskName) {
  test::writeFile(disks.disk1 / "PROG.TXT", "p");
  test::writeFile(disks.disk2 / "ZRDFILES" / "DCODE.ZRD", "kb");
  // Component 1 is skipped, so its "@" line asks nothing; component 2 is not the first chosen,
  // so "=" asks nothing either: the copy finds its file missing and asks.
  terminal.press(key::kEnter);
  // The "@" line in the skipped component asks nothing, but its disk name is remembered and
  // appears in the later prompt. "^" at the end leads back from ZRDFILES to the installation
  // directory.
  EXPECT_TRUE(run(dosText({"+PROG.TXT", "=", "@DISK2", "+PROG.TXT", "=", "%ZRDFILES",
                           "+ZRDFILES\\DCODE.ZRD", "^"})));
  ASSERT_EQ(terminal.screens.size(), 1u);
  const Screen& prompt = terminal.screens[0];
  EXPECT_TRUE(prompt.contains("Please insert the disk: <DISK2>"));
  EXPECT_TRUE(prompt.contains("Hit any key when ready."));
  EXPECT_TRUE(prompt.contains("Can't find the file [A:\\ZRDFILES\\DCODE.ZRD]."));
  EXPECT_EQ(prompt.cell(10, 15).ch, 201);
  // One prompt makes one sound.
  EXPECT_EQ(terminal.sounds, (std::vector<std::pair<int, int>>{{440, 200}}));
  // Only the last part of the source name is used at the destination: the file goes into the
  // target directory set by "%ZRDFILES", not into a ZRDFILES below it.
  EXPECT_EQ(test::readText(installed("ZRDFILES/DCODE.ZRD")), "kb");
  EXPECT_EQ(console.screen().cell(10, 15).ch, ' ') << "the prompt box is cleared";
  EXPECT_EQ(context.state.targetDir, "C:\\ZORAD");
}

TEST_F(ScriptTest, EscapeAtTheDiskPromptAborts) {
  terminal.press(key::kEscape);
  // Component 0 is the first one chosen, so its "@" line asks for the disk at once and ESC ends
  // the script before the copy.
  EXPECT_FALSE(run(dosText({"@DISK7", "+NEVER.TXT"})));
  EXPECT_TRUE(terminal.screens.at(0).contains("Please insert the disk: <DISK7>"));
  EXPECT_EQ(terminal.keysLeft(), 0u);

  // A key other than ESC means try again. The file stays missing, so there are three prompts,
  // which with the one above makes four screens.
  terminal.press(key::kEnter).press(key::kEnter).press(key::kEscape);
  EXPECT_FALSE(run(dosText({"+NEVER.TXT"}))) << "a disk that never holds the file: asked until ESC";
  EXPECT_EQ(terminal.screens.size(), 4u);
}

TEST_F(ScriptTest, TheFirstChosenComponentAsksForTheCurrentDisk) {
  context.state.selected = {false, true, false, false, false};
  test::writeFile(disks.disk2 / "KB.ZRD", "kb");
  terminal.press('y');
  // The "@" line stands in component 0, which is not chosen, and only sets the name. The "="
  // enters component 1, the first chosen, and asks for that disk. KB.ZRD is then found at once, so
  // there is no second prompt.
  EXPECT_TRUE(run(dosText({"@DISK2", "+PROG.TXT", "=", "+KB.ZRD"})));
  ASSERT_EQ(terminal.screens.size(), 1u);
  EXPECT_TRUE(terminal.screens[0].contains("Please insert the disk: <DISK2>"));
  EXPECT_TRUE(std::filesystem::exists(installed("KB.ZRD")));
}

TEST_F(ScriptTest, SystemFilesThatExistAreKept) {
  test::writeFile(disks.disk1 / "VBRUN300.DLL", "new");
  test::writeFile(disks.disk1 / "CTL3D.DLL", "ctl");
  test::writeFile(disks.driveC / "WINDOWS" / "SYSTEM" / "VBRUN300.DLL", "old");
  // "#" copies into the Windows SYSTEM directory without replacing: the old VBRUN300.DLL stays,
  // while CTL3D.DLL is not there yet and arrives.
  EXPECT_TRUE(run(dosText({"#VBRUN300.DLL", "#CTL3D.DLL"})));
  EXPECT_EQ(test::readText(disks.driveC / "WINDOWS" / "SYSTEM" / "VBRUN300.DLL"), "old");
  EXPECT_EQ(test::readText(disks.driveC / "WINDOWS" / "SYSTEM" / "CTL3D.DLL"), "ctl");
}

TEST_F(ScriptTest, DirectoriesDeletesAndTheWayBack) {
  test::writeFile(disks.disk1 / "A.TXT", "a");
  test::writeFile(installed("OLD.TMP"), "old");
  test::writeFile(installed("SUB/OLD.TMP"), "old");
  // The target goes from ZORAD to SUB and then to SUB\\DEEP, where the first A.TXT lands. One "^"
  // goes back to the installation directory, not just one level, so "-OLD.TMP" deletes the file
  // there and spares the one in SUB.
  EXPECT_TRUE(run(dosText({"%SUB", "%DEEP", "+A.TXT", "^", "-OLD.TMP", "-MISSING.TMP", "+A.TXT"})));
  EXPECT_TRUE(std::filesystem::exists(installed("SUB/DEEP/A.TXT")));
  EXPECT_TRUE(std::filesystem::exists(installed("A.TXT")));
  EXPECT_FALSE(std::filesystem::exists(installed("OLD.TMP")));
  EXPECT_TRUE(std::filesystem::exists(installed("SUB/OLD.TMP")));
  EXPECT_TRUE(console.screen().contains(" Deleting <C:\\ZORAD\\MISSING.TMP>"));
  EXPECT_TRUE(terminal.screens.empty()) << "a failed delete is ignored";
}

TEST_F(ScriptTest, ADirectoryThatCannotBeMadeWaitsForAKeyAndGoesOn) {
  test::writeFile(installed("BLOCKER"), "a file, not a folder");
  test::writeFile(disks.disk1 / "A.TXT", "a");
  terminal.press(key::kEnter).press(key::kEnter);
  // A file already has the directory's name, so "%" fails and waits for a key, but does not end
  // the script. The copy that follows has no folder to go to, and that failure does end it.
  EXPECT_FALSE(run(dosText({"%BLOCKER", "+A.TXT"})));
  ASSERT_GE(terminal.screens.size(), 1u);
  EXPECT_TRUE(terminal.screens[0].contains(" Make new dir <C:\\ZORAD\\BLOCKER>"));
  EXPECT_TRUE(console.screen().contains("Can't create file... Aborting"))
      << "the copy into it fails and aborts";
}

TEST_F(ScriptTest, UnknownCommandsAreShownAndSkipped) {
  test::writeFile(disks.disk1 / "A.TXT", "a");
  terminal.press('k').press('k');
  // The empty line is treated as an unknown command too, which makes two screens and two keys
  // before the copy runs.
  EXPECT_TRUE(run(dosText({"?what", "", "+A.TXT"})));
  ASSERT_EQ(terminal.screens.size(), 2u);
  EXPECT_TRUE(terminal.screens[0].contains("Unknown char [?]"));
  EXPECT_TRUE(std::filesystem::exists(installed("A.TXT")));
}

TEST_F(ScriptTest, NamesThatLeaveTheirDirectoryAreRefused) {
  test::writeFile(disks.driveC / "WINDOWS" / "WIN.INI", "keep");
  test::writeFile(disks.disk1 / "A.TXT", "a");
  // The names try every kind of command that takes one, with "..", with a leading backslash and
  // with a drive letter. Each must be refused before anything is copied, deleted, made or run.
  for (const char* line : {"+..\\..\\A.TXT", "-\\WINDOWS\\WIN.INI", "-..\\WINDOWS\\WIN.INI",
                           "%..", "+C:\\WINDOWS\\WIN.INI", "#..\\A.TXT", "!..\\..\\G.GRP",
                           "*..\\PROG"}) {
    // Every line gets its own terminal and its own copy of the state, so the first screen belongs
    // to that line and a changed target directory cannot pass on to the next.
    test::ScriptedTerminal keys;
    keys.press(key::kEnter);
    Console c(keys);
    InstallContext ctx{c, disks.host, context.state};
    EXPECT_FALSE(runScriptCommand(ctx, line)) << line;
    EXPECT_TRUE(keys.screens.at(0).contains("Bad name [")) << line;
    EXPECT_EQ(ctx.state.targetDir, "C:\\ZORAD") << line;
  }
  EXPECT_EQ(test::readText(disks.driveC / "WINDOWS" / "WIN.INI"), "keep");
  EXPECT_FALSE(std::filesystem::exists(disks.driveC / "A.TXT"));
  EXPECT_TRUE(isContainedName("ZRDFILES\\dcode.zrd"));
  // Only a part that is exactly ".." climbs; a name that merely starts with two dots is an
  // ordinary one.
  EXPECT_TRUE(isContainedName("..x"));
}

TEST_F(ScriptTest, ProgramsRunFromTheDiskAndAMissingOneAsksForTheDisk) {
  test::makeExecutable(disks.disk2 / "setup", "#!/bin/sh\necho done > ran.txt\n");
  // The name is set directly, as an earlier "@DISK2" line would leave it, while DISK1 is still in
  // the drive. So the first try finds no program, and the second, after the prompt, does.
  context.state.diskName = "DISK2";
  terminal.press(key::kEnter);
  EXPECT_TRUE(run(dosText({"*SETUP"})));
  EXPECT_TRUE(terminal.screens.at(0).contains("Can't find program."));
  EXPECT_TRUE(terminal.screens.at(0).contains("Please insert the disk: <DISK2>"));
  EXPECT_EQ(test::readText(installed("ran.txt")), "done\n") << "run in the current directory";
  // The try that failed started nothing, so one run is counted.
  EXPECT_EQ(terminal.programsRun, 1);
  EXPECT_TRUE(console.screen().contains(" Working... ")) << "the working box is back";

  // DISK2 is still in the drive from the step before, so this file is found but cannot be started.
  // That aborts the script after a key, unlike a missing program, which asks for the disk.
  test::writeFile(disks.disk2 / "broken", "not a program");
  terminal.press(key::kEnter);
  EXPECT_FALSE(run(dosText({"*BROKEN", "+NEVER"})));
  EXPECT_TRUE(terminal.screens.back().contains("Can't run program... Aborting"));
}

TEST_F(ScriptTest, EscapeTypedDuringTheWorkAbortsBeforeTheNextLine) {
  test::writeFile(disks.disk1 / "A.TXT", "a");
  test::writeFile(disks.disk1 / "B.TXT", "b");
  // Keys pressed ahead are read by the check made before each line. The 'q' is taken before
  // "%SUB", which still runs, and ESC before "+A.TXT", which does not.
  terminal.pressAhead('q').pressAhead(key::kEscape);
  EXPECT_FALSE(run(dosText({"%SUB", "+A.TXT", "+B.TXT"})));
  EXPECT_TRUE(std::filesystem::is_directory(installed("SUB"))) << "the first key was not ESC";
  EXPECT_FALSE(std::filesystem::exists(installed("SUB/A.TXT")));
  EXPECT_TRUE(terminal.screens.size() == 2u && terminal.keysLeft() == 0u)
      << "both keys were read by the checks between lines";
  EXPECT_EQ(disks.host.drives.currentHostDir(), disks.driveC / "ZORAD")
      << "the installation directory is current again";
}

// Adds what a "!" line works with: a valid group file on the disk, and in the installation
// directory the program and the icon that the desktop entry points to.
class GroupTest : public ScriptTest {
protected:
  void SetUp() override {
    // The base set-up has to run first, since it creates the installation directory and sets the
    // state; overriding SetUp would otherwise replace it.
    ScriptTest::SetUp();
    test::writeBytes(disks.disk1 / "ZORAD.GRP", test::sampleGroupFile());
    test::makeExecutable(installed("zorad"), "#!/bin/sh\n");
    test::writeFile(installed("ZORAD.XPM"), "/* XPM */");
  }
};

TEST_F(GroupTest, TheGroupIsBuiltRegisteredAndGetsADesktopEntry) {
  EXPECT_TRUE(run(dosText({"!ZORAD.GRP"})));
  EXPECT_TRUE(terminal.screens.empty());
  EXPECT_TRUE(console.screen().contains(" Building Group."));

  const std::string group = test::readText(disks.driveC / "WINDOWS" / "ZORAD.GRP");
  // The length is given because the text holds NULs, at which a plain C string would end. It
  // counts the command twice, each 18 characters and a NUL: 2 * 19 = 38.
  EXPECT_NE(group.find(std::string("C:\\ZORAD\\ZORAD.EXE\0C:\\ZORAD\\ZORAD.EXE\0", 38)), std::string::npos);
  const std::string ini = test::readText(disks.driveC / "WINDOWS" / "PROGMAN.INI");
  // The ini file already lists six groups, so the new one takes the next number and stands right
  // after the last, with DOS line ends.
  EXPECT_NE(ini.find("Group6=C:\\WINDOWS\\WORD.GRP\r\nGroup7=C:\\WINDOWS\\ZORAD.GRP\r\n"), std::string::npos)
      << ini;

  const std::string desktop = test::readText(disks.applications / "zorad.desktop");
  EXPECT_NE(desktop.find("Name=Zorad 4.1\n"), std::string::npos) << desktop;
  // The entry names the host program "zorad", not the DOS name ZORAD.EXE that the group file
  // holds. The path after Exec is quoted, the one after Icon is not.
  EXPECT_NE(desktop.find("Exec=\"" + installed("zorad").string() + "\"\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("Icon=" + installed("ZORAD.XPM").string() + "\n"), std::string::npos);
}

TEST_F(GroupTest, AnEmptyWindowsFolderIsNoFailure) {
  std::filesystem::remove(disks.driveC / "WINDOWS" / "PROGMAN.INI");
  EXPECT_TRUE(run(dosText({"!ZORAD.GRP"})));
  EXPECT_TRUE(terminal.screens.empty()) << "no question asked";
  EXPECT_FALSE(console.screen().contains("Failed to create icon"));
  EXPECT_TRUE(std::filesystem::exists(disks.driveC / "WINDOWS" / "ZORAD.GRP"));
  EXPECT_TRUE(std::filesystem::exists(disks.applications / "zorad.desktop"));
  EXPECT_FALSE(std::filesystem::exists(disks.driveC / "WINDOWS" / "PROGMAN.INI"))
      << "a missing PROGMAN.INI is not made up";
}

TEST_F(GroupTest, AReinstallationRegistersTheGroupOnce) {
  EXPECT_TRUE(run(dosText({"!ZORAD.GRP"})));
  const std::string once = test::readText(disks.driveC / "WINDOWS" / "PROGMAN.INI");
  EXPECT_TRUE(run(dosText({"!ZORAD.GRP"})));
  // The second run finds the group already listed and leaves the ini file as it was, byte for
  // byte, instead of adding a Group8.
  EXPECT_EQ(test::readText(disks.driveC / "WINDOWS" / "PROGMAN.INI"), once);
  EXPECT_TRUE(terminal.screens.empty());
}

// A group line naming a folder, or a folder the group file goes to, is a failed icon, not a crash.
TEST_F(GroupTest, AGroupLineThatNamesAFolderIsAFailedIcon) {
  std::filesystem::create_directories(disks.disk2 / "ZRDFILES");
  std::filesystem::create_directories(disks.driveC / "WINDOWS" / "FOLDER.GRP");
  test::writeBytes(disks.disk1 / "FOLDER.GRP", test::sampleGroupFile());
  // "!." names the disk's own folder, "!ZRDFILES" a folder on DISK2, and "!" alone has no name at
  // all.
  for (const std::string& script : {dosText({"!."}), dosText({"@DISK2", "!ZRDFILES"}), dosText({"!"}),
                                   dosText({"!FOLDER.GRP"})}) {
    test::ScriptedTerminal keys;
    // Two keys are ready because the script with "@DISK2" first asks for the disk and only then
    // reports the failed icon.
    keys.press(key::kEnter).press(key::kEnter);
    Console c(keys);
    InstallContext ctx{c, disks.host, context.state};
    TextBuffer text{script, 0};
    // The script still counts as finished: a failed icon ends it only when the user presses ESC.
    EXPECT_TRUE(runScript(ctx, text)) << script;
    EXPECT_TRUE(keys.screenShowing(" Failed to create icon.")) << script;
  }
  EXPECT_TRUE(std::filesystem::is_directory(disks.driveC / "WINDOWS" / "FOLDER.GRP"));
}

TEST_F(GroupTest, AFailedRegistrationLetsTheUserGoOnOrAbort) {
  std::filesystem::remove(disks.driveC / "WINDOWS" / "PROGMAN.INI");
  // A folder of this name exists but cannot be read as a file. That is a failure the user is told
  // about, while a missing PROGMAN.INI is simply passed over.
  std::filesystem::create_directories(disks.driveC / "WINDOWS" / "PROGMAN.INI");  // cannot be read
  terminal.press(key::kEnter);
  EXPECT_TRUE(run(dosText({"!ZORAD.GRP"})));
  ASSERT_EQ(terminal.screens.size(), 1u);
  EXPECT_TRUE(terminal.screens[0].contains(" Failed to create icon."));
  EXPECT_TRUE(terminal.screens[0].contains(" Any key to go on, <ESC> to abort."));
  std::filesystem::remove(disks.driveC / "WINDOWS" / "PROGMAN.INI");

  auto bytes = test::sampleGroupFile();
  // The low byte comes first, so the two bytes make the item offset 0xFFF0, or 65520, far behind
  // the end of this small file.
  bytes[34] = 0xF0;  // the first item lies past the end
  bytes[35] = 0xFF;
  test::writeBytes(disks.disk1 / "ZORAD.GRP", bytes);
  // The ini file is valid again, so the failure can only come from the group file. It must stay
  // unchanged, because a group that could not be built is not registered.
  test::writeFile(disks.driveC / "WINDOWS" / "PROGMAN.INI", test::DiskSet::progmanWithSixGroups());
  terminal.press(key::kEscape);
  EXPECT_FALSE(run(dosText({"!ZORAD.GRP", "+NEVER"})));
  EXPECT_TRUE(terminal.screens.back().contains(" Failed to create icon."));
  EXPECT_EQ(test::readText(disks.driveC / "WINDOWS" / "PROGMAN.INI"),
            test::DiskSet::progmanWithSixGroups());
}

}  // namespace
}  // namespace zorad::install
