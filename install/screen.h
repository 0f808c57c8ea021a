// The installer's 80 x 25 text screen as a model: code page 437 characters with an attribute
// per cell, a cursor and an output window, written the way the DOS console library wrote it
// ("\r" to the window's left edge, "\n" one line down in the same column, scrolling the window
// when the cursor passes its bottom line, also after the window's last cell is written). The
// terminal shows the model; tests read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorad::install {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

// Light grey on black, and black on white.
constexpr std::uint8_t kNormalVideo = 0x07;
constexpr std::uint8_t kReverseVideo = 0x70;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = kNormalVideo;
  bool operator==(const Cell&) const = default;
};

// A rectangle of the screen, 1-based and inclusive.
struct TextWindow {
  int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

class Screen {
public:
  Screen() { cells_.fill(Cell{}); }

  // Output window in screen coordinates; a rectangle that does not fit the screen is ignored.
  void window(int left, int top, int right, int bottom);
  void fullWindow() { window(1, 1, kScreenColumns, kScreenRows); }
  const TextWindow& currentWindow() const { return window_; }

  // Window-relative cursor; a position outside the window is ignored.
  void gotoxy(int x, int y);
  int wherex() const { return x_ - window_.left + 1; }
  int wherey() const { return y_ - window_.top + 1; }

  void textattr(std::uint8_t attr) { attr_ = attr; }
  std::uint8_t textattr() const { return attr_; }

  void clrscr();   // the window, in the current attribute; cursor to its top left
  void clreol();   // from the cursor to the window's right edge
  void insline();  // a blank line at the cursor's row, the window's bottom line is lost

  void putch(std::uint8_t c);
  void cputs(std::string_view text);

  // Screen coordinates, 1-based.
  const Cell& cell(int column, int row) const { return cells_[index(column, row)]; }
  int cursorColumn() const { return x_; }
  int cursorRow() const { return y_; }
  int bells() const { return bells_; }

  std::string rowText(int row) const;  // the 80 characters of a row
  std::string text() const;            // every row without trailing blanks, ending in "\n"
  bool contains(std::string_view fragment) const;

private:
  static int index(int column, int row) { return (row - 1) * kScreenColumns + (column - 1); }
  void lineFeed();
  void scrollUp();

  std::array<Cell, kScreenColumns * kScreenRows> cells_;
  TextWindow window_;
  int x_ = 1, y_ = 1;
  std::uint8_t attr_ = kNormalVideo;
  int bells_ = 0;
};

}  // namespace zorad::install
