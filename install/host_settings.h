// Where the installer's DOS drives and the desktop entry go on this host, from the environment:
//   ZORAD_DRIVE_A ... ZORAD_DRIVE_Z   the host folder of a drive letter;
//                                     default A = the folder the installer was started from
//                                     (the first distribution disk), C = the home folder;
//   ZORAD_APPLICATIONS_DIR            the folder of the freedesktop entry; default
//                                     $XDG_DATA_HOME/applications, else ~/.local/share/applications.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "install/install_context.h"

namespace zorad::install {

using Environment = std::function<std::optional<std::string>(const std::string& name)>;

// The process's environment.
std::optional<std::string> processEnvironment(const std::string& name);

// The host set up for an installer whose executable is installerPath. The current drive is the
// installer's.
InstallerHost hostFromEnvironment(const std::filesystem::path& installerPath,
                                  const Environment& environment = processEnvironment);

// The installer's own DOS path for the script's source directory: its host path on the mapped
// drives, or "A:\<its name>" when no drive holds it.
std::string installerDosPath(const DosDrives& drives, const std::filesystem::path& installerPath);

}  // namespace zorad::install
