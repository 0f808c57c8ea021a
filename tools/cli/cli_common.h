// What every zorad-cli command shares: the common options (--home, --json, --seed), a
// user-interface port that prints each message on standard error, the start-up load, and the
// JSON helpers that turn the knowledge base's code page 1252 texts and floats into JSON.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/session.h"
#include "case/calibration.h"
#include "app/silent_ui.h"

namespace zorad::cli {

// Prints messages to stderr as "caption: text" (UTF-8) and answers questions with their default.
class ConsoleUi : public SimUi {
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
  // While set, texts are only kept in `shown`: a command whose standard output is data keeps
  // standard error for its own failures.
  bool quiet = false;
};

// What the whole program knows while a command runs: its own path (the installation directory
// may be beside it) and the exit code the command's callback leaves.
struct CliContext {
  const char* argv0 = "zorad-cli";
  int exitCode = 0;
};

// The options most commands take; each command adds the ones it has.
struct CommonOptions {
  std::optional<std::string> home;
  bool json = false;
  std::optional<std::uint32_t> seed;
};

void addHomeOption(CLI::App* command, CommonOptions& options);
void addJsonOption(CLI::App* command, CommonOptions& options);
void addSeedOption(CLI::App* command, CommonOptions& options);

// A session on the chosen installation directory, after the start-up load. Its end is the
// command's clean exit: the scratch files of the run go with it.
struct LoadedSession {
  LoadedSession() = default;
  LoadedSession(const LoadedSession&) = delete;
  LoadedSession& operator=(const LoadedSession&) = delete;
  ~LoadedSession();
  ConsoleUi ui;
  std::unique_ptr<Session> session;
};

// Runs the start-up load; null after printing why it failed. A given seed seeds the session's
// random source, so that a run can be repeated exactly.
std::unique_ptr<LoadedSession> openSession(const CommonOptions& options, const char* argv0);

// A code page 1252 text as a JSON string (UTF-8).
nlohmann::ordered_json jsonText(std::string_view cp1252);
// A float as the JSON number with the fewest digits that reads back as the same float; null
// when it is not finite.
nlohmann::ordered_json jsonFloat(float value);
// The ten bins of a calibration (count, mean predicted, observed) and its Brier score.
nlohmann::ordered_json jsonCalibration(const Calibration& c);
// Prints the document with two-space indents and a final newline.
void printJson(const nlohmann::ordered_json& document);

// A line of code page 1252 text on standard output, as UTF-8.
void printLine(std::string_view cp1252);

}  // namespace zorad::cli
