// What every zorad-cli command shares: the --home option, a user-interface port that prints
// each message on standard error, and the start-up load.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kb/session.h"
#include "platform/ui_port.h"

namespace zorad::cli {

// Prints messages to stderr as "caption: text" (UTF-8) and answers questions with their default.
class ConsoleUi : public UiPort {
public:
  void message(MessageOwner, std::string_view caption, std::string_view text, MessageIcon) override;
  Answer question(MessageOwner, std::string_view caption, std::string_view text, MessageIcon,
                  QuestionButtons buttons) override;
  void showWaitCursor(bool) override {}
  bool escapePressed() override { return false; }
  bool altHeld() override { return false; }
  void beep() override {}
  // Every text shown, in order.
  std::vector<std::string> shown;
};

struct Arguments {
  std::optional<std::string> home;
  std::vector<std::string> positional;
  std::vector<std::string> flags;  // options other than --home, as given ("--json")
  bool has(const std::string& flag) const;
};

// Parses "--home DIR" (or --home=DIR) and the rest; false on a malformed option.
bool parseArguments(int argc, char** argv, int first, Arguments& out, std::string& error);

// A session on the chosen installation directory, after the start-up load.
struct LoadedSession {
  ConsoleUi ui;
  std::unique_ptr<Session> session;
};

// Runs the start-up load; null after printing why it failed.
std::unique_ptr<LoadedSession> openSession(const Arguments& args, const char* argv0);

}  // namespace zorad::cli
