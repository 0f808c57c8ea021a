// Choosing components against the free space.
#include <gtest/gtest.h>

#include "install/component_choice.h"
#include "install/screen_drawing.h"
#include "install/tests/installer_test_support.h"

namespace zorad::install {
namespace {

using test::dosText;

// The size stands in columns 1 to 6 and the name starts in column 8. "1234567890" therefore splits
// into 123456, a skipped "7" and "890". The fifth entry is "1 a", so "2 b" and "3 ignored" are
// left out.
TEST(Components, ReadFromFixedColumns) {
  TextBuffer sizes{dosText({"   400 Zorad programs", "000012xKB", "    7", "1234567890", "1 a",
                            "2 b", "3 ignored"}),
                   0};
  auto c = readComponents(sizes);
  ASSERT_EQ(c.size(), 5u) << "at most five";
  EXPECT_EQ(c[0].sizeKilobytes, 400);
  EXPECT_EQ(c[0].name, "Zorad programs");
  EXPECT_EQ(c[1].sizeKilobytes, 12);
  EXPECT_EQ(c[1].name, "KB") << "column 7 is skipped whatever it holds";
  EXPECT_EQ(c[2].sizeKilobytes, 7);
  EXPECT_EQ(c[2].name, "");
  EXPECT_EQ(c[3].sizeKilobytes, 123456);
  EXPECT_EQ(c[3].name, "890");

  // A name of 60 characters is cut to 55.
  TextBuffer longName{"     1 " + std::string(60, 'n') + "\r\n", 0};
  EXPECT_EQ(readComponents(longName)[0].name.size(), 55u);

  TextBuffer linux{"   400 Zorad programs\n   300 Sample knowledge base\n", 0};
  auto lf = readComponents(linux);
  ASSERT_EQ(lf.size(), 2u) << "Linux line endings";
  EXPECT_EQ(lf[0].name, "Zorad programs");
  EXPECT_EQ(lf[1].sizeKilobytes, 300);
  EXPECT_EQ(lf[1].name, "Sample knowledge base");
}

// Each test gets a fresh folder with four components, whose running totals in KB are 400, 700,
// 1200 and 1300. The flags start out all false and belong to the fixture, so a test that calls
// pick twice passes the same array and console both times.
class PickTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::writeFile(dir.path() / "SIZES.TXT",
                    dosText({"   400 Programs", "   300 Knowledge base", "   500 Literature",
                             "   100 ICD9 tables"}));
  }
  int pick(std::uint32_t free) {
    return pickSizes(console, flags, dir.path() / "SIZES.TXT", free);
  }
  // The check mark column of list line i on a screen.
  static bool checked(const Screen& s, int line) { return s.cell(60, 15 + line).ch == cp437::kCheckMark; }

  test::TempFolder dir;
  test::ScriptedTerminal terminal;
  // Bound to the terminal above, which must therefore be declared first.
  Console console{terminal};
  std::array<bool, kMaxComponents> flags{};
};

// Preselection adds the sizes up in file order and ticks a component while the total stays below
// the free space. The total keeps growing past a component that did not fit, which is why the 100K
// entry is not ticked at 1300.
TEST_F(PickTest, PreselectsWhatFitsInOrderAndShowsTheList) {
  terminal.press(key::kEnter);
  ASSERT_EQ(pick(1000), 0);
  EXPECT_EQ(flags, (std::array<bool, 5>{true, true, false, false, false}))
      << "400 and 700 are below 1000; 1200 and 1300 are not, though 100 alone would fit";

  const Screen& s = terminal.screens.at(0);
  EXPECT_EQ(s.cell(10, 15).ch, cp437::kDoubleTopLeft);
  EXPECT_EQ(s.cell(70, 20).ch, cp437::kDoubleBottomRight) << "n + 16 for four components";
  // rowText counts from 0 and the screen from 1, so position 10 is column 11, the first one inside
  // the box's left border.
  EXPECT_EQ(s.rowText(16).substr(10, 37), " Programs                  (~  400K) ");
  EXPECT_EQ(s.rowText(19).substr(10, 37), " ICD9 tables               (~  100K) ");
  EXPECT_TRUE(checked(s, 1));
  EXPECT_TRUE(checked(s, 2));
  EXPECT_FALSE(checked(s, 3));
  EXPECT_EQ(s.cell(11, 16).attr, kReverseVideo) << "the first line is current";
  EXPECT_EQ(s.cell(11, 17).attr, kNormalVideo);
}

// The terminal records one screen per key read, numbered from 0: two downs, the toggle, ENTER in
// the list, ENTER at the warning. Screen 3 is thus the list after the toggle and screen 4 the
// warning. Ticking the third component makes 1200K against 1000K free.
TEST_F(PickTest, ChoosingMoreWarnsAndEnterGoesOnAnyway) {
  terminal.press(key::kDown).press(key::kDown).press('x').press(key::kEnter).press(key::kEnter);
  ASSERT_EQ(pick(1000), 0);
  EXPECT_EQ(flags, (std::array<bool, 5>{true, true, true, false, false}));
  const Screen& warning = terminal.screens.at(4);
  EXPECT_TRUE(warning.contains("You don't have enough free space."));
  EXPECT_TRUE(warning.contains("This opperation will most likely fail."));
  EXPECT_TRUE(warning.contains("<ENTER> to continue, any other key to re-enter."));
  EXPECT_EQ(warning.cell(15, 16).ch, cp437::kDoubleTopLeft);
  EXPECT_TRUE(checked(terminal.screens.at(3), 3)) << "the toggle shows at once";
  EXPECT_EQ(terminal.screens.at(3).cell(11, 18).attr, kReverseVideo);
}

// Screen 5 is the list again after "q", with the third component still ticked. The second blank
// unticks it, the total falls back to 700K, and the last ENTER is accepted without another
// warning.
TEST_F(PickTest, AnyOtherKeyAtTheWarningReturnsToTheList) {
  terminal.press(key::kDown).press(key::kDown).press(' ').press(key::kEnter).press('q');
  terminal.press(' ').press(key::kEnter);
  ASSERT_EQ(pick(1000), 0);
  EXPECT_EQ(flags, (std::array<bool, 5>{true, true, false, false, false}));
  const Screen& back = terminal.screens.at(5);
  EXPECT_FALSE(back.contains("You don't have enough free space."));
  EXPECT_TRUE(checked(back, 3));
  EXPECT_EQ(back.cell(11, 18).attr, kReverseVideo) << "the current line is kept";
}

// Six downs in a list of four end on the fourth line, which "x" then ticks. The changed flags
// reach the caller even though ESC returns 1, so a caller cannot expect its old choice back.
TEST_F(PickTest, ArrowsStayInTheListAndEscapeGoesBack) {
  terminal.press(key::kUp).press(' ');  // still the first line: deselect it
  for (int i = 0; i < 6; ++i) terminal.press(key::kDown);
  terminal.press('x').press(key::kEscape);
  EXPECT_EQ(pick(1000), 1);
  EXPECT_EQ(flags, (std::array<bool, 5>{false, true, false, true, false}));
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

// Two different comparisons meet here. The list is refused only when the first component is larger
// than the free space (400 against 399), while preselection needs it to be strictly smaller, so at
// exactly 400 the list opens with nothing ticked.
TEST_F(PickTest, TheFirstComponentMustFit) {
  EXPECT_EQ(pick(399), -2);
  EXPECT_TRUE(terminal.screens.empty()) << "no key is read";
  EXPECT_EQ(console.screen().cell(10, 15).ch, cp437::kDoubleTopLeft) << "the list was drawn";

  terminal.press(key::kEnter).press(key::kEnter);
  EXPECT_EQ(pick(400), 0) << "exactly the free space: not preselected, yet it fits";
  EXPECT_EQ(flags, (std::array<bool, 5>{false, false, false, false, false}));
}

TEST_F(PickTest, AMissingFileIsReported) {
  EXPECT_EQ(pickSizes(console, flags, dir.path() / "NONE.TXT", 1000), -1);
}

// The size has six digits, one more than the five places seen in "(~  400K)", and the name has the
// full 55 characters, so this is the longest line to draw. Column 69 must stay blank because
// writing it would wrap the cursor into the next list line.
TEST(ComponentLine, ALongNameIsCutBeforeTheWindowEdge) {
  Screen s;
  drawDblBox(s, 10, 15, 70, 18);
  drawLine(s, std::string(55, 'N'), 999999, 1, true, false);
  EXPECT_EQ(s.cell(69, 16).ch, ' ') << "nothing reaches the last column";
  EXPECT_EQ(s.cell(70, 16).ch, cp437::kDoubleVertical);
  EXPECT_EQ(s.cell(60, 16).ch, cp437::kCheckMark);
  EXPECT_EQ(s.cell(11, 17).ch, ' ') << "no wrap into the next line";
}

}  // namespace
}  // namespace zorad::install
