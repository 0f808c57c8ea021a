// Asking for a distribution disk, and the ESC check between script lines.
#pragma once

#include <string_view>

#include "install/install_context.h"

namespace zorad::install {

// Beeps, asks for the disk in a box and waits for a key; the box is cleared and output returns
// to where it was. Any key but ESC "inserts" the disk (the source drive takes the folder of that
// name beside its own, when there is one). 1 when the key was ESC, else 0.
int switchDisks(InstallContext& context, std::string_view diskName);

// Reads a waiting key, if any: 1 only for ESC.
int checkForESC(Console& console);

}  // namespace zorad::install
