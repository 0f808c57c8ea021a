// The installer's states in order: introduction, Windows directory, installation directory,
// component choice (ESC returns to the installation directory), script, end message.
#include "install/installer.h"

#include <functional>
#include <utility>

#include "install/component_choice.h"
#include "install/disk_operations.h"
#include "install/install_script.h"
#include "install/line_input.h"
#include "install/screen_drawing.h"
#include "install/text_file.h"

namespace zorad::install {
namespace {

void showIntroduction(InstallContext& context) {
  Console& console = context.console;
  console.clearScreen();
  TextBuffer intro;
  auto path = context.drives().resolve(context.state.sourceDir + "\\INTRO.TXT");
  if (!path || readFile(*path, intro) != 0) {
    console.cputs("Couldn't find 'intro.txt'.");
    return;
  }
  drawBox(console.screen(), 1, 1, 80, 25);
  std::string line;
  for (bool first = true;; first = false) {
    int limit = kIntroLineLimit;
    if (getNextString(intro, line, limit) != 0) break;
    if (!first) console.cputs("\r\n");
    console.cputs(line);
  }
}

// The directory box: the prompt, the value to edit, and the failure message shown alternately
// in reverse and normal video while accept refuses the typed value (and at once when the value
// is refused before it is shown). false on ESC.
bool askForDirectory(InstallContext& context, std::string_view prompt, std::string& value,
                     std::string_view failure, const std::function<bool(const std::string&)>& accept,
                     bool refused = false) {
  Console& console = context.console;
  Screen& screen = console.screen();
  drawDblBox(screen, 15, 16, 65, 19);
  screen.cputs(prompt);
  screen.cputs(value);
  bool reverse = true;
  for (;;) {
    if (!refused) {
      if (inputLimitedString(console, value, kTypedDirectoryWidth) == 1) return false;
      if (accept(value)) return true;
    }
    refused = false;
    screen.gotoxy(1, 1);
    screen.clreol();
    screen.gotoxy(2, 1);
    screen.textattr(reverse ? kReverseVideo : kNormalVideo);
    screen.cputs(failure);
    screen.textattr(kNormalVideo);
    reverse = !reverse;
    screen.gotoxy(2 + static_cast<int>(value.size()), 2);
  }
}

bool askWindowsDirectory(InstallContext& context) {
  DosDrives& drives = context.drives();
  if (drives.changeDir(context.state.windowsDir)) return true;
  return askForDirectory(context, " Where is WINDOWS located?\r\n ", context.state.windowsDir,
                         "Can't locate that directory, try again.",
                         [&](const std::string& dir) { return drives.changeDir(dir); });
}

// A directory from the command line longer than the field is refused: it is shown cut to the
// field with the failure message, to be edited or confirmed, never taken cut unseen.
bool askInstallDirectory(InstallContext& context, bool& argumentTooLong) {
  DosDrives& drives = context.drives();
  std::string& value = context.state.installDir;
  const bool refused = std::exchange(argumentTooLong, false);
  if (refused) value.resize(kTypedDirectoryWidth);
  return askForDirectory(context, " Where do you want to install ZORAD?\r\n ", value,
                         "Can't create that directory, try again.",
                         [&](const std::string& dir) {
                           if (!dir.empty()) drives.setCurrentDrive(dir[0]);
                           return createDir(context, dir) == 0;
                         },
                         refused);
}

// The messages that end the installation are shown on a cleared screen: the list box they would
// otherwise appear in may be a single line high, too small for their two lines.
void waitAfter(Console& console, std::string_view message) {
  console.cputs(message);
  console.getKey();
}

bool install(InstallContext& context, bool argumentTooLong) {
  Console& console = context.console;
  InstallState& state = context.state;
  showIntroduction(context);
  if (!askWindowsDirectory(context)) return false;

  for (;;) {
    if (!askInstallDirectory(context, argumentTooLong)) return false;
    const std::uint32_t free = freeSpace(context, state.installDir.empty() ? '\0' : state.installDir[0]);
    auto sizes = context.drives().resolve(state.sourceDir + "\\SIZES.TXT");
    const int picked = sizes ? pickSizes(console, state.selected, *sizes, free) : -1;
    if (picked == -1) {
      console.clearScreen();
      waitAfter(console, "Couldn't find 'sizes.txt'.\nHit any key.");
      return false;
    }
    if (picked == -2) {
      console.clearScreen();
      waitAfter(console, "Not enough free space.\nHit any key.");
      return false;
    }
    if (picked == 0) break;
  }

  TextBuffer script;
  auto scriptPath =
      context.drives().resolve(state.sourceDir.substr(0, kScriptSourceWidth) + "\\SCRIPT.TXT");
  if (!scriptPath || readFile(*scriptPath, script) != 0) {
    console.clearScreen();
    waitAfter(console, "Couldn't find 'script.txt'.\nHit any key.");
    return false;
  }
  return runScript(context, script);
}

}  // namespace

std::string sourceDirectoryOf(const std::string& installerPath) {
  auto cut = installerPath.rfind('\\');
  return cut == std::string::npos ? std::string() : installerPath.substr(0, cut);
}

int installerMain(Console& console, InstallerHost& host, const std::vector<std::string>& args) {
  InstallContext context{console, host, {}};
  InstallState& state = context.state;
  state.sourceDir = sourceDirectoryOf(args.empty() ? std::string() : args[0]);
  const bool argumentTooLong = args.size() > 1 && args[1].size() > kTypedDirectoryWidth;
  if (args.size() > 1) state.installDir = args[1].substr(0, kDirectoryWidth);

  const bool installed = install(context, argumentTooLong);
  if (!installed) withdrawDesktopEntry(context);
  console.clearScreen();
  console.cputs(installed ? "ZORAD was successfully installed." : "ZORAD installation aborted.");
  console.terminal().present(console.screen());
  return installed ? 0 : 1;
}

}  // namespace zorad::install
