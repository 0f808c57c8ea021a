// Box drawing. Titles are centred in reverse video with a blank each side; the rest of the line
// is split evenly, an odd character going to the right.
#include "install/screen_drawing.h"

#include <string>

namespace zorad::install {
namespace {

struct LineSet {
  unsigned char topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
constexpr LineSet kSingle = {cp437::kSingleTopLeft,     cp437::kSingleTopRight,
                             cp437::kSingleBottomLeft,  cp437::kSingleBottomRight,
                             cp437::kSingleHorizontal,  cp437::kSingleVertical};
constexpr LineSet kDouble = {cp437::kDoubleTopLeft,     cp437::kDoubleTopRight,
                             cp437::kDoubleBottomLeft,  cp437::kDoubleBottomRight,
                             cp437::kDoubleHorizontal,  cp437::kDoubleVertical};

void repeat(Screen& screen, unsigned char c, int count) {
  for (int i = 0; i < count; ++i) screen.putch(c);
}

// One horizontal line with its corners and an optional centred text, written on the full screen.
void drawLine(Screen& screen, int left, int right, int row, unsigned char leftCorner,
              unsigned char rightCorner, unsigned char horizontal, std::string_view text) {
  screen.gotoxy(left, row);
  screen.textattr(kNormalVideo);
  screen.putch(leftCorner);
  const int inner = right - left - 1;
  if (text.empty()) {
    repeat(screen, horizontal, inner);
  } else {
    std::string shown;
    if (static_cast<int>(text.size()) + 2 <= inner)
      shown = " " + std::string(text) + " ";
    else if (static_cast<int>(text.size()) + 1 == inner)
      shown = " " + std::string(text);
    else
      shown = std::string(text.substr(0, static_cast<std::size_t>(inner)));
    const int rest = inner - static_cast<int>(shown.size());
    repeat(screen, horizontal, rest / 2);
    drawRvrsString(screen, shown);
    repeat(screen, horizontal, rest - rest / 2);
  }
  screen.putch(rightCorner);
}

void drawAnyBox(Screen& screen, int left, int top, int right, int bottom, const LineSet& lines,
                std::string_view title, std::string_view footer) {
  screen.fullWindow();
  drawBase(screen, left, right, bottom, &lines == &kDouble, footer);
  drawTop(screen, left, right, top, &lines == &kDouble, title);
  for (int row = top + 1; row < bottom; ++row) {
    screen.gotoxy(left, row);
    screen.putch(lines.vertical);
    screen.gotoxy(right, row);
    screen.putch(lines.vertical);
  }
  screen.window(left + 1, top + 1, right - 1, bottom - 1);
  screen.textattr(kNormalVideo);
  screen.clrscr();
}

}  // namespace

void drawRvrsString(Screen& screen, std::string_view text) {
  screen.textattr(kReverseVideo);
  screen.cputs(text);
  screen.textattr(kNormalVideo);
}

void drawTop(Screen& screen, int left, int right, int row, bool doubleLine, std::string_view title) {
  const LineSet& l = doubleLine ? kDouble : kSingle;
  drawLine(screen, left, right, row, l.topLeft, l.topRight, l.horizontal, title);
}

void drawBase(Screen& screen, int left, int right, int row, bool doubleLine,
              std::string_view footer) {
  const LineSet& l = doubleLine ? kDouble : kSingle;
  drawLine(screen, left, right, row, l.bottomLeft, l.bottomRight, l.horizontal, footer);
  // Writing the screen's last cell scrolled the screen up one line: take it back. The top line
  // is drawn after the base, so the line lost at the top is redrawn.
  if (right == kScreenColumns && row == kScreenRows) {
    screen.gotoxy(1, 1);
    screen.insline();
  }
}

void drawBox(Screen& screen, int left, int top, int right, int bottom, std::string_view title,
             std::string_view footer) {
  drawAnyBox(screen, left, top, right, bottom, kSingle, title, footer);
}

void drawDblBox(Screen& screen, int left, int top, int right, int bottom, std::string_view title,
                std::string_view footer) {
  drawAnyBox(screen, left, top, right, bottom, kDouble, title, footer);
}

void clearArea(Screen& screen, int left, int top, int right, int bottom) {
  const TextWindow saved = screen.currentWindow();
  const int x = screen.wherex(), y = screen.wherey();
  const auto attr = screen.textattr();
  screen.window(left, top, right, bottom);
  screen.textattr(kNormalVideo);
  screen.clrscr();
  screen.window(saved.left, saved.top, saved.right, saved.bottom);
  screen.gotoxy(x, y);
  screen.textattr(attr);
}

}  // namespace zorad::install
