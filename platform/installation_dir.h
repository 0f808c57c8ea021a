// Where the installation directory is on Linux. The DOS program changed to "\WINZORAD"; here the
// directory is found by this rule, first match wins:
//   1. the --home DIR option of the program;
//   2. the environment variable ZORAD_HOME;
//   3. the program's own folder, when it holds a ZRDFILES folder (an installed copy);
//   4. the folder "home" beside the program's folder (the build tree: build/bin and build/home).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zorad {

struct InstallationDirChoice {
  std::filesystem::path directory;
  std::string reason;  // which rule chose it, for diagnostics
};

// programPath is argv[0] or /proc/self/exe; option is the --home value when one was given.
InstallationDirChoice findInstallationDirectory(const std::optional<std::string>& option,
                                                const std::filesystem::path& programPath);

// The running program's own path (from /proc/self/exe, falling back to argv0).
std::filesystem::path currentProgramPath(const char* argv0);

}  // namespace zorad
