// Copying a file from the distribution disk, in 32,768-byte blocks, with the installer's
// messages. Paths are DOS paths on the mapped drives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "install/install_context.h"

namespace zorad::install {

constexpr std::size_t kCopyBlockSize = 32768;

// 0 done or skipped (replace clear and the destination exists or cannot be made), 1 the source
// cannot be found, -1 failure (its message shown).
int copyBufferedFile(InstallContext& context, std::string_view source, std::string_view destination,
                     bool replace);

// Shows "Copy from <source> to <directory>" and copies the source into the directory under its
// own file name; replace as copyBufferedFile.
int copyFileInto(InstallContext& context, std::string_view source, std::string_view directory,
                 bool replace);

// copyFileInto with replace set.
int copyFile(InstallContext& context, std::string_view source, std::string_view directory);

}  // namespace zorad::install
