// The freedesktop application entry of the installed program: on Linux a Program Manager group
// registers nothing, so the installer also writes <applications folder>/<group>.desktop.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zorad::install {

struct DesktopEntry {
  std::string name;     // the group item's name (Windows ANSI, as the group file holds it)
  std::string comment;  // the group's name
  std::filesystem::path program;
  std::filesystem::path workingDir;
  std::filesystem::path icon;  // empty when there is none
};

// Windows ANSI (code page 1252) text as UTF-8, control characters dropped.
std::string ansiToUtf8(std::string_view text);

// The program path as one argument of an Exec key: quoted, with its reserved characters escaped.
std::string desktopExecArgument(const std::filesystem::path& program);

std::string formatDesktopEntry(const DesktopEntry& entry);

std::filesystem::path desktopEntryPath(const std::filesystem::path& applicationsDir,
                                       std::string_view fileStem);

// Writes applicationsDir/<fileStem>.desktop, creating the folder. false on failure.
bool writeDesktopEntry(const std::filesystem::path& applicationsDir, std::string_view fileStem,
                       const DesktopEntry& entry);

}  // namespace zorad::install
