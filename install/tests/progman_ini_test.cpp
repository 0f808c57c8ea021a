// Registering the group in PROGMAN.INI.
#include <gtest/gtest.h>

#include "install/progman_ini.h"
#include "install/tests/installer_test_support.h"

namespace zorad::install {
namespace {

using test::dosText;

// Checks the registration of a program group from the single line up to the file. groupLineNumber
// reads the number of a Group line, insertGroupLine works on the whole text in memory, and
// tweakGroupFile applies the change to a file on disk. The middle test holds the placement rules
// as pairs of text before and after, and the last one checks what happens on disk, including a
// repeated run and a missing file.
TEST(ProgmanIni, GroupLinesAndTheirNumbers) {
  EXPECT_EQ(groupLineNumber("Group6=C:\\WINDOWS\\WORD.GRP"), 6);
  EXPECT_EQ(groupLineNumber("Group12=X"), 12);
  EXPECT_EQ(groupLineNumber("Group123=X"), 123);
  EXPECT_FALSE(groupLineNumber("Groups=1"));
  EXPECT_FALSE(groupLineNumber("Group="));
  EXPECT_FALSE(groupLineNumber("group1=X")) << "Program Manager writes Group";
  EXPECT_FALSE(groupLineNumber("Group7"));
  EXPECT_FALSE(groupLineNumber("[Groups]"));
}

// The run ends at the first line that is not a Group line, and its last number plus one is used
// even if that number is taken: after 3, 9, 2 comes a second Group3, and the later Group20 plays
// no part.
TEST(ProgmanIni, TheNewGroupFollowsTheFirstRunOfGroupLines) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const std::string path = "C:\\WINDOWS\\ZORAD.GRP";
  // Line breaks are part of the comparison: the new line takes the ending the text already uses,
  // and an empty text gets CR LF. A path already listed counts as registered even in different
  // letter case.
  const Case cases[] = {
      {"six groups get the seventh after the sixth",
       dosText({"[Groups]", "Group1=A", "Group2=B", "Group3=C", "Group4=D", "Group5=E", "Group6=F",
                "Order= 1 2 3 4 5 6"}),
       dosText({"[Groups]", "Group1=A", "Group2=B", "Group3=C", "Group4=D", "Group5=E", "Group6=F",
                "Group7=C:\\WINDOWS\\ZORAD.GRP", "Order= 1 2 3 4 5 6"})},
      {"numbered one above the last of the run, not the largest",
       dosText({"Group3=A", "Group9=B", "Group2=C", "x=1", "Group20=D"}),
       dosText({"Group3=A", "Group9=B", "Group2=C", "Group3=C:\\WINDOWS\\ZORAD.GRP", "x=1",
                "Group20=D"})},
      {"two digits", dosText({"Group10=A", "Group11=B"}),
       dosText({"Group10=A", "Group11=B", "Group12=C:\\WINDOWS\\ZORAD.GRP"})},
      {"three digits", dosText({"Group99=A", "Group100=B"}),
       dosText({"Group99=A", "Group100=B", "Group101=C:\\WINDOWS\\ZORAD.GRP"})},
      {"the last line without its line break", "[Groups]\r\nGroup1=A",
       "[Groups]\r\nGroup1=A\r\nGroup2=C:\\WINDOWS\\ZORAD.GRP\r\n"},
      {"no Group line: the first after [Groups]", dosText({"[Settings]", "x=1", "[groups]", "", "[Other]"}),
       dosText({"[Settings]", "x=1", "[groups]", "Group1=C:\\WINDOWS\\ZORAD.GRP", "", "[Other]"})},
      {"no Group line and no section: a section at the end", dosText({"[Settings]", "x=1"}),
       dosText({"[Settings]", "x=1", "[Groups]", "Group1=C:\\WINDOWS\\ZORAD.GRP"})},
      {"an empty file", "", dosText({"[Groups]", "Group1=C:\\WINDOWS\\ZORAD.GRP"})},
      {"Linux line endings stay", "[Groups]\nGroup1=A\nGroup2=B\n[Settings]\n",
       "[Groups]\nGroup1=A\nGroup2=B\nGroup3=C:\\WINDOWS\\ZORAD.GRP\n[Settings]\n"},
      {"Linux line endings, no Group line", "[Settings]\nx=1\n",
       "[Settings]\nx=1\n[Groups]\nGroup1=C:\\WINDOWS\\ZORAD.GRP\n"},
      {"Linux line endings after [Groups]", "[Groups]\n[Other]\n",
       "[Groups]\nGroup1=C:\\WINDOWS\\ZORAD.GRP\n[Other]\n"},
      {"registered already: a reinstallation adds nothing",
       dosText({"[Groups]", "Group1=A", "Group2=c:\\windows\\zorad.grp", "Group3=B"}),
       dosText({"[Groups]", "Group1=A", "Group2=c:\\windows\\zorad.grp", "Group3=B"})},
  };
  for (const Case& c : cases) EXPECT_EQ(insertGroupLine(c.before, path), c.after) << c.name;
}

TEST(ProgmanIni, TheFileIsRewrittenInPlaceOrLeftAlone) {
  test::TempFolder dir;
  const auto ini = dir.path() / "PROGMAN.INI";
  test::writeFile(ini, test::DiskSet::progmanWithSixGroups());
  ASSERT_EQ(tweakGroupFile(ini, "C:\\WINDOWS\\ZORAD.GRP"), 0);
  const std::string text = test::readText(ini);
  // Searching for three lines as one string proves the position of the new line and its CR LF at
  // the same time.
  EXPECT_NE(text.find("Group6=C:\\WINDOWS\\WORD.GRP\r\nGroup7=C:\\WINDOWS\\ZORAD.GRP\r\nOrder="),
            std::string::npos)
      << text;
  // The folder held nothing but the INI file, so a count of 1 shows that nothing was added next to
  // it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file is left beside it";

  // A repeated registration succeeds too, but the file must stay identical to the text read after
  // the first.
  ASSERT_EQ(tweakGroupFile(ini, "C:\\WINDOWS\\ZORAD.GRP"), 0) << "a second installation";
  EXPECT_EQ(test::readText(ini), text);

  // A missing file gives a nonzero result and is not created.
  EXPECT_NE(tweakGroupFile(dir.path() / "MISSING.INI", "C:\\X.GRP"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "MISSING.INI"));
}

}  // namespace
}  // namespace zorad::install
