// The screen model's writing rules and the boxes drawn on it.
#include <gtest/gtest.h>

#include "install/cp437.h"
#include "install/screen.h"
#include "install/screen_drawing.h"

namespace zorad::install {
namespace {

// Checks the text screen on its own, without terminal or keys: first how characters move the
// cursor, wrap and scroll, then the boxes, then the conversion between code page 437 and Unicode.
// window takes left, top, right and bottom in screen columns and rows from 1, and gotoxy, wherex
// and wherey then count within that window. cell and rowText keep counting on the whole screen, so
// column n of a row is index n - 1 of its text.
TEST(ScreenModel, ReturnAndLineFeedAreSeparateMoves) {
  Screen s;
  s.window(11, 5, 30, 7);
  s.cputs("Couldn't\nHit");
  EXPECT_EQ(s.rowText(5).substr(10, 8), "Couldn't");
  EXPECT_EQ(s.rowText(6).substr(18, 3), "Hit") << "\\n moves down in the same column";
  s.cputs("\r\nnext");
  EXPECT_EQ(s.rowText(7).substr(10, 4), "next");
  EXPECT_EQ(s.cell(9, 5).ch, ' ') << "nothing is written left of the window";
}

TEST(ScreenModel, OutputWrapsAndScrollsInsideTheWindowOnly) {
  Screen s;
  s.cputs("outside");
  s.window(3, 2, 6, 3);  // 4 columns, 2 rows
  // abcd and efgh fill both rows, and i needs a third, so the window scrolls by one line and ij
  // lands in the lower row, with the cursor in column 3.
  s.cputs("abcdefghij");
  EXPECT_EQ(s.rowText(2).substr(2, 4), "efgh") << "the first line scrolled away";
  EXPECT_EQ(s.rowText(3).substr(2, 4), "ij  ");
  EXPECT_EQ(s.rowText(1).substr(0, 7), "outside") << "rows above the window stay";
  EXPECT_EQ(s.wherex(), 3);
  EXPECT_EQ(s.wherey(), 2);
}

// The cursor may not rest beyond the last cell, so writing there scrolls at once: X moves up to
// row 24 and the top row is lost.
TEST(ScreenModel, WritingTheLastCellScrolls) {
  Screen s;
  s.gotoxy(1, 1);
  s.cputs("top");
  s.gotoxy(80, 25);
  s.putch('X');
  EXPECT_EQ(s.cell(80, 24).ch, 'X');
  EXPECT_EQ(s.rowText(1).substr(0, 3), "   ");
}

TEST(ScreenModel, BackspaceStopsAtTheWindowEdgeAndOutOfWindowMovesAreIgnored) {
  Screen s;
  s.window(10, 10, 20, 12);
  // Two backspaces reach the left edge and the third does nothing. Backspace only moves, so c
  // replaces a while b stays.
  s.cputs("ab\b\b\bc");
  EXPECT_EQ(s.rowText(10).substr(9, 2), "cb");
  s.gotoxy(12, 1);  // beyond the window's 11 columns
  EXPECT_EQ(s.wherex(), 2);
  // An invalid window is ignored as a whole, and the earlier one stays in force.
  s.window(0, 1, 81, 25);  // not a rectangle of the screen
  EXPECT_EQ(s.currentWindow().left, 10);
}

TEST(Boxes, SingleAndDoubleLinesRestrictOutputToTheirInside) {
  Screen s;
  drawBox(s, 5, 20, 75, 23, "Working...");
  EXPECT_EQ(s.cell(5, 20).ch, cp437::kSingleTopLeft);
  EXPECT_EQ(s.cell(75, 20).ch, cp437::kSingleTopRight);
  EXPECT_EQ(s.cell(5, 23).ch, cp437::kSingleBottomLeft);
  EXPECT_EQ(s.cell(75, 23).ch, cp437::kSingleBottomRight);
  EXPECT_EQ(s.cell(5, 21).ch, cp437::kSingleVertical);
  EXPECT_EQ(s.cell(40, 23).ch, cp437::kSingleHorizontal);
  // The inside has just rows 21 and 22. The first line break leads to row 22 and the next two
  // scroll, which leaves two and three visible.
  s.cputs("\r\n one\r\n two\r\n three");
  EXPECT_EQ(s.rowText(21).substr(5, 4), " two");
  EXPECT_EQ(s.rowText(22).substr(5, 6), " three");
  EXPECT_EQ(s.cell(5, 22).ch, cp437::kSingleVertical) << "the border survives the scroll";

  drawDblBox(s, 10, 15, 70, 18);
  EXPECT_EQ(s.cell(10, 15).ch, cp437::kDoubleTopLeft);
  EXPECT_EQ(s.cell(70, 18).ch, cp437::kDoubleBottomRight);
  EXPECT_EQ(s.cell(10, 16).ch, cp437::kDoubleVertical);
  EXPECT_EQ(s.cell(30, 15).ch, cp437::kDoubleHorizontal);
  EXPECT_EQ(s.currentWindow().left, 11);
  EXPECT_EQ(s.currentWindow().bottom, 17);
}

// Output to cell 80,25 scrolls the screen, so a frame drawn through it would lose its top line.
// The loop looks for sides broken by such a shift.
TEST(Boxes, AWholeScreenBoxStaysInPlace) {
  Screen s;
  drawBox(s, 1, 1, 80, 25);
  EXPECT_EQ(s.cell(1, 1).ch, cp437::kSingleTopLeft);
  EXPECT_EQ(s.cell(80, 1).ch, cp437::kSingleTopRight);
  EXPECT_EQ(s.cell(1, 25).ch, cp437::kSingleBottomLeft);
  EXPECT_EQ(s.cell(80, 25).ch, cp437::kSingleBottomRight);
  for (int row = 2; row <= 24; ++row) {
    ASSERT_EQ(s.cell(1, row).ch, cp437::kSingleVertical) << row;
    ASSERT_EQ(s.cell(80, row).ch, cp437::kSingleVertical) << row;
  }
  EXPECT_EQ(s.currentWindow().top, 2);
  EXPECT_EQ(s.currentWindow().bottom, 24);
}

TEST(Boxes, TitlesAreCentredInReverseVideo) {
  struct Case {
    int right;  // the box runs from column 1, so the line has right - 2 characters
    const char* title;
    const char* line;  // '-' the line character, the rest the reverse-video text
  };
  // A title gets a blank on each side while there is room. In 11 characters, Work with its blanks
  // takes 6 and leaves 5, split as 2 on the left and 3 on the right.
  const Case cases[] = {
      {14, "Work", "--- Work ---"},  // 12 characters: the rest split evenly
      {13, "Work", "-- Work ---"},   // 11: the odd character goes to the right
      {11, "Working", " Working "},  // just room for both blanks
      {10, "Working", " Working"},   // the text and its leading blank fill the line
      {9, "Working", "Working"},     // as long as the line: cut to it
      {8, "Working", "Workin"},
  };
  for (const Case& c : cases) {
    Screen s;
    drawBox(s, 1, 3, c.right, 6, c.title);
    std::string line;
    // Leaves out both corners and rebuilds the top line as text, checking the attribute of each
    // cell on the way.
    for (int col = 2; col < c.right; ++col) {
      const Cell& cell = s.cell(col, 3);
      if (cell.ch == cp437::kSingleHorizontal) {
        line += '-';
        EXPECT_EQ(cell.attr, kNormalVideo);
      } else {
        line += static_cast<char>(cell.ch);
        EXPECT_EQ(cell.attr, kReverseVideo) << c.title << " column " << col;
      }
    }
    EXPECT_EQ(line, c.line) << c.title << " in " << c.right - 2;
  }
}

// The escapes are code page 437 bytes and the expected strings UTF-8. Plain ASCII passes through
// unchanged, and 0 reports a character that the code page does not have.
TEST(CodePage437, BoxCharactersBecomeUnicodeLines) {
  EXPECT_EQ(cp437ToUtf8("\xDA\xC4\xBF\xB3\xC0\xD9"), "┌─┐│└┘");
  EXPECT_EQ(cp437ToUtf8("\xC9\xCD\xBB\xBA\xC8\xBC"), "╔═╗║╚╝");
  EXPECT_EQ(cp437ToUtf8("\xFB x"), "√ x");
  EXPECT_EQ(unicodeToCp437(U'é'), 0x82);
  EXPECT_EQ(unicodeToCp437(U'€'), 0) << "no place in code page 437";
}

}  // namespace
}  // namespace zorad::install
