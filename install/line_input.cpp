// The directory prompt's editor.
#include "install/line_input.h"

namespace zorad::install {
namespace {

// A backslash is listed, so a path of several folders can be typed; ":" is not, because its
// position matters too.
constexpr std::string_view kNameCharacters = "_^$~!#%&-{}()@'`\\";

bool isAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

bool charInStr(int c, std::string_view text) {
  // The range test comes before the narrowing cast: a code of 292 would otherwise turn into 36 and
  // pass as "$".
  return c > 0 && c < 256 && text.find(static_cast<char>(c)) != std::string_view::npos;
}

int inputLimitedString(Console& console, std::string& value, std::size_t maxLength) {
  for (;;) {
    const int k = console.getKey();
    if (k == key::kEnter) return 0;
    if (k == key::kEscape) return 1;
    if (k == key::kBackspace) {
      if (!value.empty()) {
        value.pop_back();
        // On this screen "\b" only moves the cursor, so the blank erases the character and the
        // second "\b" steps back onto its cell.
        console.cputs("\b \b");
      }
      continue;
    }
    if (value.size() >= maxLength) continue;
    if (isAsciiLetter(k) || isAsciiDigit(k) || charInStr(k, kNameCharacters) ||
        (k == ':' && value.size() == 1)) {
      value += static_cast<char>(k);
      console.screen().putch(static_cast<std::uint8_t>(k));
    }
  }
}

}  // namespace zorad::install
