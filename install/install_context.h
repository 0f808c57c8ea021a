// What one run of the installer works on: the console, the host's drives and settings, and the
// installer's paths and choices (plain values, so a test can run many installations).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "install/console.h"
#include "install/dos_drives.h"

namespace zorad::install {

constexpr int kMaxComponents = 5;

// Widths of the installer's values (characters kept).
constexpr std::size_t kDirectoryWidth = 63;
constexpr std::size_t kTypedDirectoryWidth = 47;
constexpr std::size_t kDiskNameWidth = 31;
constexpr std::size_t kScriptSourceWidth = 31;

struct InstallerHost {
  DosDrives drives;
  // Where the freedesktop entry of the installed program goes.
  std::filesystem::path applicationsDir;
  // Free kilobytes of a drive; when empty, the host file system's.
  std::function<std::uint32_t(char drive)> freeSpace;
};

struct InstallState {
  std::string sourceDir;
  std::string installDir = "C:\\ZORAD";
  std::string windowsDir = "C:\\WINDOWS";
  std::string targetDir;
  std::string diskName = "INSTALL";
  std::array<bool, kMaxComponents> selected{};
  int component = 0;
  // The desktop entry this run wrote, and what its file held before (nothing when it was new):
  // an aborted installation takes it back, so no menu entry points at half an installation.
  std::filesystem::path desktopEntry;
  std::optional<std::string> desktopEntryBefore;
};

struct InstallContext {
  Console& console;
  InstallerHost& host;
  InstallState state;

  Screen& screen() { return console.screen(); }
  DosDrives& drives() { return host.drives; }
};

}  // namespace zorad::install
