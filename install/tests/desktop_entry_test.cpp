// The freedesktop entry of the installed program.
#include <gtest/gtest.h>

#include "install/desktop_entry.h"
#include "install/tests/installer_test_support.h"

namespace zorad::install {
namespace {

TEST(DesktopEntry, NamesTheInstalledProgramAndItsFolder) {
  test::TempFolder dir;
  DesktopEntry entry{"Zorad 4.1", "Zorad", dir.path() / "ZORAD" / "zorad", dir.path() / "ZORAD",
                     dir.path() / "ZORAD" / "ZORAD.XPM"};
  // Neither "apps" nor "sub" is made by the test, so the writer has to create the whole chain of
  // folders.
  ASSERT_TRUE(writeDesktopEntry(dir.path() / "apps" / "sub", "zorad", entry));
  const std::string text = test::readText(dir.path() / "apps" / "sub" / "zorad.desktop");
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  // Each expected line includes its line break, so a value with something appended fails; the
  // order of the lines is not checked.
  for (const std::string& line : std::vector<std::string>{
           "Type=Application\n", "Name=Zorad 4.1\n", "Comment=Zorad\n",
        "Exec=\"" + (dir.path() / "ZORAD" / "zorad").string() + "\"\n",
        "Path=" + (dir.path() / "ZORAD").string() + "\n",
        "Icon=" + (dir.path() / "ZORAD" / "ZORAD.XPM").string() + "\n", "Terminal=false\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

TEST(DesktopEntry, EscapesWhatTheFormatReserves) {
  EXPECT_EQ(desktopExecArgument("/home/a b/zorad"), "\"/home/a b/zorad\"");
  // Two layers of escaping add up: quoting puts a backslash before "$", "`" and the quote, then
  // the string rule doubles that backslash. A percent sign is doubled, since a single one starts a
  // field code.
  EXPECT_EQ(desktopExecArgument("/x/$HOME/`a`/\"q\"/100%/z"),
            "\"/x/\\\\$HOME/\\\\`a\\\\`/\\\\\"q\\\\\"/100%%/z\"");
  EXPECT_EQ(desktopExecArgument("/x\\y"), "\"/x\\\\\\\\y\"") << "a backslash becomes four";
  // The bytes are read as Windows-1252, and the line break is dropped.
  EXPECT_EQ(ansiToUtf8("Caf\xE9 \x93Z\x94 \x80\n"), "Café “Z” €");
  // A line break left in the name would start a new line of the entry. Empty comment and icon
  // values leave out their keys altogether.
  DesktopEntry entry{"two\nlines", "", "/p", "/", ""};
  const std::string text = formatDesktopEntry(entry);
  EXPECT_NE(text.find("Name=twolines\n"), std::string::npos);
  EXPECT_EQ(text.find("Icon="), std::string::npos);
  EXPECT_EQ(text.find("Comment="), std::string::npos);
}

TEST(DesktopEntry, AnUnwritableFolderIsReported) {
  test::TempFolder dir;
  // A regular file where a parent folder is needed makes the creation fail whatever the user's
  // permissions.
  test::writeFile(dir.path() / "file", "x");
  EXPECT_FALSE(writeDesktopEntry(dir.path() / "file" / "apps", "zorad", DesktopEntry{"Z", "", "/p", "/", ""}));
}

}  // namespace
}  // namespace zorad::install
