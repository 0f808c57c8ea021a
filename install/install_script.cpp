// Script commands. Commands that copy, make, run or delete act only when the current component
// is selected. A copy or run whose file is missing asks for the current disk and tries again.
#include "install/install_script.h"

#include <string>

#include "install/desktop_entry.h"
#include "install/disk_operations.h"
#include "install/disk_prompt.h"
#include "install/file_copy.h"
#include "install/group_file.h"
#include "install/host_file.h"
#include "install/progman_ini.h"
#include "install/screen_drawing.h"

namespace zorad::install {
namespace {

// The range check matters because each "=" line raises the component with no upper bound: a sixth
// component, index 5, counts as not selected instead of reading past the array.
bool componentSelected(const InstallState& state, int component) {
  return component >= 0 && component < kMaxComponents && state.selected[component];
}

std::string sourcePath(const InstallState& state, std::string_view name) {
  return state.sourceDir + "\\" + std::string(name);
}

// Runs an attempt (0 done, 1 file missing, other failed) again after asking for the current
// disk while its file cannot be found; a failure waits for a key.
template <typename Attempt>
bool retryOnCurrentDisk(InstallContext& context, Attempt attempt) {
  // There is no limit on the tries: the loop ends when the attempt succeeds, when it fails for
  // another reason than a missing file, or when switchDisks returns 1.
  for (;;) {
    const int result = attempt();
    if (result == 0) return true;
    if (result == 1) {
      if (switchDisks(context, context.state.diskName) == 1) return false;
      continue;
    }
    context.console.getKey();
    return false;
  }
}

bool copyWithRetry(InstallContext& context, const std::string& source, const std::string& directory,
                   bool replace) {
  return retryOnCurrentDisk(context, [&] { return copyFileInto(context, source, directory, replace); });
}

bool runWithRetry(InstallContext& context, const std::string& program) {
  return retryOnCurrentDisk(context, [&] {
    const int result = runProg(context, program);
    // Redrawn inside the attempt, so the box is back before a disk prompt or the wait for a key.
    drawWorkingBox(context.screen());  // the run cleared the screen
    return result;
  });
}

std::string lowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The group file into the Windows directory, PROGMAN.INI, and the freedesktop entry.
bool registerGroup(InstallContext& context, std::string_view argument) {
  InstallState& state = context.state;
  DosDrives& drives = context.drives();
  const std::string destination = state.windowsDir + "\\" + dosFileName(argument);
  auto sourceHost = drives.resolve(sourcePath(state, argument));
  auto destinationHost = drives.resolve(destination);
  if (!sourceHost || !destinationHost) return false;
  GroupImage image;
  // Must come first: it also fills image, whose item and group names go into the desktop entry.
  if (buildGroup(*sourceHost, *destinationHost, state.installDir, &image) != 0) return false;

  const std::string command = state.installDir + "\\ZORAD.EXE";
  DesktopEntry entry;
  entry.name = image.itemName;
  entry.comment = image.groupName;
  // When the program is not found, its planned host path is used: C:\ZORAD\ZORAD.EXE loses its
  // last four characters, the rest is resolved, and the file name is put in lower case, giving
  // zorad in the host folder of C:\ZORAD.
  if (auto program = findProgram(drives, command)) {
    entry.program = *program;
  } else if (auto planned = drives.resolve(command.substr(0, command.size() - 4))) {
    entry.program = planned->parent_path() / lowerCase(planned->filename().string());
  }
  entry.workingDir = drives.resolve(state.installDir).value_or(std::filesystem::path());
  std::error_code ec;
  if (auto icon = drives.resolve(state.installDir + "\\ZORAD.XPM");
      icon && std::filesystem::exists(*icon, ec))
    entry.icon = *icon;
  std::string stem = dosFileName(argument);
  // The stem names the desktop entry: ZORAD.GRP gives ZORAD, used in lower case as zorad.
  if (auto dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
  bool desktopWritten = false;
  if (!entry.program.empty()) {
    const auto file = desktopEntryPath(context.host.applicationsDir, lowerCase(stem));
    // Read before the write below replaces it; afterwards the old text would be gone and an abort
    // could not give it back.
    auto before = readWholeFile(file);
    desktopWritten = writeDesktopEntry(context.host.applicationsDir, lowerCase(stem), entry);
    // Only the first entry written is remembered. A second "!" line for the same file would
    // otherwise record this run's own text as the old one.
    if (desktopWritten && state.desktopEntry.empty()) {
      state.desktopEntry = file;
      state.desktopEntryBefore = std::move(before);
    }
  }

  // Windows' own file: on Linux there is usually none, and then there is nothing to register.
  bool registered = true;
  auto ini = drives.resolve(dosDirName(destination) + "\\PROGMAN.INI");
  // symlink_status does not follow links, so a PROGMAN.INI that is a dangling link still counts as
  // present and goes to tweakGroupFile.
  if (ini && std::filesystem::symlink_status(*ini, ec).type() != std::filesystem::file_type::not_found)
    registered = tweakGroupFile(*ini, destination) == 0;
  return desktopWritten && registered;
}

}  // namespace

bool isContainedName(std::string_view argument) {
  if (argument.find(':') != std::string_view::npos) return false;
  if (!argument.empty() && (argument.front() == '\\' || argument.front() == '/')) return false;
  std::size_t start = 0;
  // Each part between separators is compared whole: DATA\..\X is refused for its middle part,
  // while A..B passes. At the last part end is the size, so start moves one past it and the loop
  // stops.
  while (start <= argument.size()) {
    std::size_t end = argument.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = argument.size();
    if (argument.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

void withdrawDesktopEntry(InstallContext& context) {
  InstallState& state = context.state;
  if (state.desktopEntry.empty()) return;
  if (state.desktopEntryBefore) {
    replaceFile(state.desktopEntry, *state.desktopEntryBefore);
  } else {
    std::error_code ec;
    std::filesystem::remove(state.desktopEntry, ec);
  }
  // Clearing the path makes a second call do nothing.
  state.desktopEntry.clear();
  state.desktopEntryBefore.reset();
}

void drawWorkingBox(Screen& screen) { drawBox(screen, 5, 20, 75, 23, "Working..."); }

bool runScriptCommand(InstallContext& context, std::string_view line) {
  Console& console = context.console;
  InstallState& state = context.state;
  // An empty line becomes command 0, which ends in the unknown character branch and does not
  // abort.
  const char command = line.empty() ? '\0' : line.front();
  const std::string argument(line.empty() ? std::string_view() : line.substr(1));
  const bool selected = componentSelected(state, state.component);

  switch (command) {
    case '!': case '#': case '%': case '*': case '+': case '-':
      // The selection is tested before the name, so a bad name in a component that was not chosen
      // does not stop the installation.
      if (!selected) return true;
      if (!isContainedName(argument)) {
        console.cputs("\r\nBad name [" + argument.substr(0, 40) + "]... Aborting");
        console.getKey();
        return false;
      }
      break;
    default:
      break;
  }

  switch (command) {
    case '!':
      console.cputs("\r\n Building Group.");
      if (!registerGroup(context, argument)) {
        console.cputs("\r\n Failed to create icon.\r\n Any key to go on, <ESC> to abort.");
        if (console.getKey() == key::kEscape) return false;
      }
      return true;
    case '#':
      return copyWithRetry(context, sourcePath(state, argument), state.windowsDir + "\\SYSTEM", false);
    case '%':
      // Directories nest: from C:\ZORAD, "%DATA" and then "%MAPS" lead to C:\ZORAD\DATA\MAPS.
      // Later "+" and "-" lines work there until "^" returns to the installation directory.
      state.targetDir = (state.targetDir + "\\" + argument).substr(0, kDirectoryWidth);
      console.cputs("\r\n Make new dir <" + state.targetDir + ">");
      // A failure here only waits for a key; the script goes on.
      if (createDir(context, state.targetDir) != 0) console.getKey();
      return true;
    case '*':
      return runWithRetry(context, sourcePath(state, argument) + ".EXE");
    case '+':
      return copyWithRetry(context, sourcePath(state, argument), state.targetDir, true);
    case '-': {
      const std::string path = state.targetDir + "\\" + argument;
      console.cputs("\r\n Deleting <" + path + ">");
      deleteFile(context, path);
      return true;
    }
    case '=': {
      // Counted for unselected components too, since the number decides which choice the following
      // lines belong to. Lines before the first "=" belong to component 0.
      ++state.component;
      if (!componentSelected(state, state.component)) return true;
      // The disk is asked for here only at the first selected component. With components 1 and 2
      // chosen, "=" asks on reaching 1 but not on reaching 2, where an "@" line does the asking.
      for (int i = 0; i < state.component; ++i)
        if (componentSelected(state, i)) return true;
      return switchDisks(context, state.diskName) != 1;
    }
    case '@':
      // The name is stored even when the component is not selected, because a later "=" or a retry
      // asks for the disk by it.
      state.diskName = argument.substr(0, kDiskNameWidth);
      if (selected && switchDisks(context, state.diskName) == 1) return false;
      return true;
    case '^':
      state.targetDir = state.installDir;
      context.drives().changeDir(state.installDir);
      return true;
    default:
      console.cputs("\r\nUnknown char [");
      console.screen().putch(static_cast<std::uint8_t>(command));
      console.cputs("]");
      console.getKey();
      return true;
  }
}

bool runScript(InstallContext& context, TextBuffer& script) {
  InstallState& state = context.state;
  drawWorkingBox(context.screen());
  // Both are set anew here because the script's lines change them as they run.
  state.targetDir = state.installDir;
  state.component = 0;
  std::string line;
  for (;;) {
    int limit = kScriptLineLimit;
    // Running out of lines is the successful end; an abort leaves through one of the returns of
    // false below, after which the caller withdraws the desktop entry.
    if (getNextString(script, line, limit) != 0) return true;
    if (checkForESC(context.console) == 1) {
      context.drives().changeDir(state.installDir);
      return false;
    }
    if (!runScriptCommand(context, line)) return false;
  }
}

}  // namespace zorad::install
