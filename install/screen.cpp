// The screen model's writing rules.
#include "install/screen.h"

namespace zorad::install {

// A rejected rectangle leaves window and cursor as they were; an accepted one also moves the
// cursor to its top left.
void Screen::window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right ||
      top > bottom)
    return;
  window_ = {left, top, right, bottom};
  x_ = left;
  y_ = top;
}

void Screen::gotoxy(int x, int y) {
  // In a window from column 11 to 69, x = 1 gives column 11 and x = 59 gives 69, while x = 60 is
  // ignored.
  int col = window_.left + x - 1;
  int row = window_.top + y - 1;
  if (x < 1 || y < 1 || col > window_.right || row > window_.bottom) return;
  x_ = col;
  y_ = row;
}

void Screen::clrscr() {
  for (int r = window_.top; r <= window_.bottom; ++r)
    for (int c = window_.left; c <= window_.right; ++c) cells_[index(c, r)] = {' ', attr_};
  x_ = window_.left;
  y_ = window_.top;
}

void Screen::clreol() {
  for (int c = x_; c <= window_.right; ++c) cells_[index(c, y_)] = {' ', attr_};
}

void Screen::insline() {
  // Runs from the bottom up so that each row is copied before it is overwritten; the cursor does
  // not move.
  for (int r = window_.bottom; r > y_; --r)
    for (int c = window_.left; c <= window_.right; ++c) cells_[index(c, r)] = cells_[index(c, r - 1)];
  for (int c = window_.left; c <= window_.right; ++c) cells_[index(c, y_)] = {' ', attr_};
}

void Screen::scrollUp() {
  // Top down here, the reverse of insline, for the same reason.
  for (int r = window_.top; r < window_.bottom; ++r)
    for (int c = window_.left; c <= window_.right; ++c) cells_[index(c, r)] = cells_[index(c, r + 1)];
  for (int c = window_.left; c <= window_.right; ++c) cells_[index(c, window_.bottom)] = {' ', attr_};
}

void Screen::lineFeed() {
  if (y_ < window_.bottom)
    ++y_;
  else
    scrollUp();
}

void Screen::putch(std::uint8_t c) {
  switch (c) {
    case '\r':
      x_ = window_.left;
      return;
    case '\n':
      lineFeed();
      return;
    case '\b':
      if (x_ > window_.left) --x_;
      return;
    case '\a':
      ++bells_;
      return;
    default:
      break;
  }
  cells_[index(x_, y_)] = {c, attr_};
  // The wrap happens as soon as the right edge is written, not at the next character. Filling the
  // bottom right cell thus scrolls the window at once, which drawBase has to undo.
  if (++x_ > window_.right) {
    x_ = window_.left;
    lineFeed();
  }
}

void Screen::cputs(std::string_view text) {
  // The cast keeps line characters above 127 in the range 128 to 255 where char is signed.
  for (char c : text) putch(static_cast<std::uint8_t>(c));
}

std::string Screen::rowText(int row) const {
  std::string out;
  for (int c = 1; c <= kScreenColumns; ++c) out += static_cast<char>(cells_[index(c, row)].ch);
  return out;
}

std::string Screen::text() const {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) {
    std::string row = rowText(r);
    // For a blank row find_last_not_of returns npos, and npos + 1 is 0, so the whole row is
    // erased.
    row.erase(row.find_last_not_of(' ') + 1);
    out += row;
    out += '\n';
  }
  return out;
}

bool Screen::contains(std::string_view fragment) const {
  // Rows are searched one by one, so a text that wraps onto the next row is not found.
  for (int r = 1; r <= kScreenRows; ++r)
    if (rowText(r).find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace zorad::install
