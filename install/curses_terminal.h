// The installer's terminal on the host: ncurses (wide characters), showing the screen model with
// the Unicode forms of its code page 437 characters and turning terminal keys into DOS keys.
#pragma once

#include <string>

#include "install/console.h"

namespace zorad::install {

class CursesTerminal : public Terminal {
public:
  CursesTerminal() = default;
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  // false (with the reason) when there is no usable terminal.
  bool open(std::string* why);
  // Ends ncurses and prints the screen's last text, so the end message stays in the terminal.
  void close(const Screen& lastScreen);

  void present(const Screen& screen) override;
  int readKey() override;
  bool keyWaiting() override;
  void sound(int hertz, int milliseconds) override;
  void beginProgram() override;
  void endProgram() override;

private:
  int translate(int status, unsigned int ch);
  // A window smaller than the screen: says so and waits until it is large enough, ESC aborts.
  // true when the screen fits.
  bool waitForRoom();
  bool open_ = false;
  bool abandoned_ = false;  // ESC while the window was too small: every key is ESC from now on
  int pending_ = -1;
  const Screen* last_ = nullptr;
};

}  // namespace zorad::install
