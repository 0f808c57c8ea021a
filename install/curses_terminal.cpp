// ncurses presentation. Reverse video is A_REVERSE; every other cell is drawn normal. Ctrl-C is
// taken as ESC, which cancels at every prompt, instead of killing the installer mid-screen.
// A window smaller than 80 x 25 shows a request for a larger one instead of a cut screen.
#include "install/curses_terminal.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncursesw/curses.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "install/cp437.h"
#include "install/interruption.h"

namespace zorad::install {

CursesTerminal::~CursesTerminal() {
  if (open_) endwin();
}

bool CursesTerminal::open(std::string* why) {
  if (!newterm(nullptr, stdout, stdin)) {
    if (why) *why = "no usable terminal (TERM is not set or not known)";
    return false;
  }
  open_ = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(50);
  return true;
}

namespace {

// The screen's text on the plain terminal, where it stays once ncurses has let go of it.
void printScreen(const Screen& screen) {
  std::string text = screen.text();
  text.erase(text.find_last_not_of('\n') + 1);
  if (!text.empty()) std::fputs((cp437ToUtf8(text) + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

void CursesTerminal::close(const Screen& lastScreen) {
  if (!open_) return;
  endwin();
  open_ = false;
  printScreen(lastScreen);
}

namespace {

// A blocking key read that also notices a resize that came while the installer was not waiting
// (ncurses misses a SIGWINCH that arrives between its check and its wait): every quarter of a
// second the window's real size is compared with the screen's. ERR after a signal that stops the
// installer, or when the terminal is gone.
int waitForKey(wint_t* ch) {
  for (;;) {
    wtimeout(stdscr, 250);
    const int status = get_wch(ch);
    wtimeout(stdscr, -1);
    if (status != ERR) return status;
    if (interruption()) return ERR;
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return ERR;
    if (size.ws_col != COLS || size.ws_row != LINES) {
      resizeterm(size.ws_row, size.ws_col);
      *ch = KEY_RESIZE;
      return KEY_CODE_YES;
    }
  }
}

}  // namespace

bool CursesTerminal::waitForRoom() {
  bool waited = false;
  while (!abandoned_ && (COLS < kScreenColumns || LINES < kScreenRows)) {
    waited = true;
    char text[200];
    std::snprintf(text, sizeof text,
                  "The installer needs a window of %d x %d characters; this one is %d x %d. "
                  "Make it larger to go on, or press ESC to abort.",
                  kScreenColumns, kScreenRows, COLS, LINES);
    erase();
    // Word by word, so that a narrow window breaks the request between words.
    int row = 0, column = 0;
    for (const char* word = text; *word;) {
      const char* end = std::strchr(word, ' ');
      const int length = end ? static_cast<int>(end - word) : static_cast<int>(std::strlen(word));
      if (column > 0 && column + length > COLS) {
        ++row;
        column = 0;
      }
      mvaddnstr(row, column, word, length);
      column += length + 1;
      word += length + (end ? 1 : 0);
    }
    refresh();
    wint_t ch = 0;
    const int status = waitForKey(&ch);
    if (status == ERR) return false;  // a signal, or the terminal is gone
    if (status == KEY_CODE_YES && ch == KEY_RESIZE) continue;
    if (translate(status, static_cast<unsigned int>(ch)) == key::kEscape) abandoned_ = true;
  }
  if (abandoned_) return false;
  if (waited) erase();
  return true;
}

void CursesTerminal::present(const Screen& screen) {
  if (!open_) return;
  last_ = &screen;
  if (!waitForRoom()) return;
  for (int row = 1; row <= kScreenRows && row <= LINES; ++row) {
    for (int col = 1; col <= kScreenColumns && col <= COLS; ++col) {
      const Cell& cell = screen.cell(col, row);
      wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), L'\0'};
      cchar_t shown;
      setcchar(&shown, text, (cell.attr & 0x70) != 0 ? A_REVERSE : A_NORMAL, 0, nullptr);
      mvadd_wch(row - 1, col - 1, &shown);
    }
  }
  move(screen.cursorRow() - 1, screen.cursorColumn() - 1);
  refresh();
}

int CursesTerminal::translate(int status, unsigned int ch) {
  if (status == KEY_CODE_YES) {
    switch (ch) {
      case KEY_UP: return key::kUp;
      case KEY_DOWN: return key::kDown;
      case KEY_LEFT: return key::kLeft;
      case KEY_RIGHT: return key::kRight;
      case KEY_BACKSPACE: return key::kBackspace;
      case KEY_ENTER: return key::kEnter;
      default: return key::kExtended;  // a key the installer does not use
    }
  }
  switch (ch) {
    case '\n': case '\r': return key::kEnter;
    case 127: case 8: return key::kBackspace;
    case 3: return key::kEscape;
    default: break;
  }
  if (ch < 0x80) return static_cast<int>(ch);
  const std::uint8_t byte = unicodeToCp437(static_cast<char32_t>(ch));
  return byte ? byte : key::kExtended;
}

int CursesTerminal::readKey() {
  if (pending_ >= 0) {
    int k = pending_;
    pending_ = -1;
    return k;
  }
  if (!open_ || abandoned_) return key::kEscape;
  for (;;) {
    wint_t ch = 0;
    int status = waitForKey(&ch);
    if (status == ERR) return key::kEscape;  // the terminal is gone
    if (status == KEY_CODE_YES && ch == KEY_RESIZE) {
      clear();
      if (last_) present(*last_);
      continue;
    }
    return translate(status, static_cast<unsigned int>(ch));
  }
}

bool CursesTerminal::keyWaiting() {
  if (pending_ >= 0 || abandoned_) return true;
  if (!open_) return false;
  nodelay(stdscr, TRUE);
  wint_t ch = 0;
  int status = get_wch(&ch);
  nodelay(stdscr, FALSE);
  if (status == KEY_CODE_YES && ch == KEY_RESIZE) {
    clear();  // the next present draws the screen afresh, or asks for room
    return false;
  }
  if (status == ERR) return false;
  pending_ = translate(status, static_cast<unsigned int>(ch));
  return true;
}

void CursesTerminal::sound(int, int) {
  if (open_) beep();
}

void CursesTerminal::beginProgram() {
  if (!open_) return;
  def_prog_mode();
  endwin();
  if (last_) printScreen(*last_);  // "Running: <program>" above the program's own output
}

void CursesTerminal::endProgram() {
  if (!open_) return;
  reset_prog_mode();
  clearok(curscr, TRUE);
  if (last_) present(*last_);
}

}  // namespace zorad::install
