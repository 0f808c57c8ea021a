// Choosing the components to install (SIZES.TXT) against the free space of the target drive.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "install/console.h"
#include "install/install_context.h"
#include "install/text_file.h"

namespace zorad::install {

struct Component {
  long sizeKilobytes = 0;
  std::string name;
};

// At most five components: columns 1-6 the size in kilobytes, column 7 ignored, the name from
// column 8 (at most 55 characters).
std::vector<Component> readComponents(TextBuffer& sizes);

// One component line on window row `row`: " name (~sizeK) " with the check mark at column 50.
void drawLine(Screen& screen, const std::string& name, long size, int row, bool selected,
              bool highlighted);

// 0 ENTER, 1 ESC, -1 SIZES.TXT missing, -2 the first component does not fit. flags receives
// the choice.
int pickSizes(Console& console, std::array<bool, kMaxComponents>& flags,
              const std::filesystem::path& sizesPath, std::uint32_t freeKilobytes);

}  // namespace zorad::install
