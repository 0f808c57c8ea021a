// A port that shows nothing and answers every question with its default, every dialog with its
// headless answer; for command-line tools that report through their own output.
#pragma once

#include "sim/sim_ui.h"

namespace zorad {

class SilentUi : public SimUi {
public:
  void message(MessageOwner, std::string_view, std::string_view, MessageIcon) override {}
  Answer question(MessageOwner, std::string_view, std::string_view, MessageIcon,
                  QuestionButtons buttons) override;
  void showWaitCursor(bool) override {}
  bool escapePressed() override { return false; }
  bool altHeld() override { return false; }
  void beep() override {}
};

}  // namespace zorad
