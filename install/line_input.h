// Typing a directory name on the installer's screen: only the characters a DOS name may hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "install/console.h"

namespace zorad::install {

// Whether text holds c (the end of the string is not a character of it).
bool charInStr(int c, std::string_view text);

// Edits value in place; the cursor stands after the shown value. Letters, digits, the characters
// _^$~!#%&-{}()@'`\ and ":" as the second character are taken while the value is shorter than
// maxLength; backspace removes the last one. ENTER ends the input (0), ESC too (1).
int inputLimitedString(Console& console, std::string& value, std::size_t maxLength);

}  // namespace zorad::install
