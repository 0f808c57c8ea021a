// The installation script (SCRIPT.TXT): one command character per line and its argument, carried
// out inside the "Working..." box for the current component.
#pragma once

#include <string_view>

#include "install/install_context.h"
#include "install/text_file.h"

namespace zorad::install {

// Whether a script argument names a place below the directory it is put in: no drive, no leading
// "\" and no ".." component.
bool isContainedName(std::string_view argument);

// Carries out one script line; false when the installation is to be aborted.
bool runScriptCommand(InstallContext& context, std::string_view line);

// Draws the working box and runs every line (ESC between lines aborts); true when the script
// ran to its end.
bool runScript(InstallContext& context, TextBuffer& script);

void drawWorkingBox(Screen& screen);

// After an abort: the desktop entry written by this run is removed, or given back its old text.
void withdrawDesktopEntry(InstallContext& context);

}  // namespace zorad::install
