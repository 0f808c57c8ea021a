// The console the installer draws on: the screen model and the terminal that shows it and
// delivers keys. The installer's logic talks only to the Console; the terminal is ncurses in the
// program and a scripted key source in tests.
#pragma once

#include "install/interruption.h"
#include "install/screen.h"

namespace zorad::install {

// Keys as DOS getch delivered them: a character code, or 0x100 + the scan code of an extended key.
namespace key {
constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kExtended = 0x100;
constexpr int kUp = kExtended + 72;
constexpr int kDown = kExtended + 80;
constexpr int kLeft = kExtended + 75;
constexpr int kRight = kExtended + 77;
}  // namespace key

class Terminal {
public:
  virtual ~Terminal() = default;
  virtual void present(const Screen& screen) = 0;  // show the model as it is now
  virtual int readKey() = 0;                        // wait for a key
  virtual bool keyWaiting() = 0;                    // a key was typed and not read yet
  virtual void sound(int hertz, int milliseconds) = 0;
  // A program started from the disk owns the terminal in between.
  virtual void beginProgram() {}
  virtual void endProgram() {}
};

class Console {
public:
  explicit Console(Terminal& terminal) : terminal_(terminal) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Terminal& terminal() { return terminal_; }

  // Once a signal asked the installer to stop, every key is ESC: each prompt then aborts.
  int getKey() {
    terminal_.present(screen_);
    if (interruption()) return key::kEscape;
    const int k = terminal_.readKey();
    return interruption() ? key::kEscape : k;
  }
  bool keyWaiting() {
    terminal_.present(screen_);
    return interruption() || terminal_.keyWaiting();
  }
  void sound(int hertz, int milliseconds) { terminal_.sound(hertz, milliseconds); }
  // Shows the screen as it is now, before a long piece of work.
  void show() { terminal_.present(screen_); }

  // Clears the whole screen and makes the whole screen the output window.
  void clearScreen() {
    screen_.fullWindow();
    screen_.textattr(kNormalVideo);
    screen_.clrscr();
  }
  void cputs(std::string_view text) { screen_.cputs(text); }

private:
  Terminal& terminal_;
  Screen screen_;
};

}  // namespace zorad::install
