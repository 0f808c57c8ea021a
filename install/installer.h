// The installer from its introduction to its end message: the Windows and installation
// directories, the component choice, the script.
#pragma once

#include <string>
#include <vector>

#include "install/install_context.h"

namespace zorad::install {

// args[0] is the installer's own DOS path ("A:\INSTALL"), args[1] an optional installation
// directory. 0 after a successful installation, 1 after an abort.
int installerMain(Console& console, InstallerHost& host, const std::vector<std::string>& args);

// The source directory of the installer's path: up to its last "\", without it.
std::string sourceDirectoryOf(const std::string& installerPath);

}  // namespace zorad::install
