// Code page 437, the character set of the installer's text screen. The screen model and the
// installer's files hold code page 437 bytes; only the terminal turns them into Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zorad::install {

// The character a code page 437 byte shows on a text screen (0 shows as a blank).
char32_t cp437ToUnicode(std::uint8_t byte);

// The code page 437 byte of a Unicode character, or 0 when the code page has none.
std::uint8_t unicodeToCp437(char32_t ch);

std::string utf8Encode(char32_t ch);
std::string cp437ToUtf8(std::string_view bytes);

}  // namespace zorad::install
