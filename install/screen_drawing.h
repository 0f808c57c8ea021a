// Boxes and reverse-video texts on the installer's screen, in the code page 437 line characters.
// A box restricts output to its inside once drawn.
#pragma once

#include <string_view>

#include "install/screen.h"

namespace zorad::install {

namespace cp437 {
constexpr unsigned char kSingleTopLeft = 218, kSingleTopRight = 191, kSingleBottomLeft = 192,
                        kSingleBottomRight = 217, kSingleHorizontal = 196, kSingleVertical = 179;
constexpr unsigned char kDoubleTopLeft = 201, kDoubleTopRight = 187, kDoubleBottomLeft = 200,
                        kDoubleBottomRight = 188, kDoubleHorizontal = 205, kDoubleVertical = 186;
constexpr unsigned char kCheckMark = 251;
}  // namespace cp437

// The text at the cursor in reverse video; the attribute is normal afterwards.
void drawRvrsString(Screen& screen, std::string_view text);

// The top and the bottom line of a box from column left to right, with an optional centred text.
void drawTop(Screen& screen, int left, int right, int row, bool doubleLine, std::string_view title);
void drawBase(Screen& screen, int left, int right, int row, bool doubleLine, std::string_view footer);

void drawBox(Screen& screen, int left, int top, int right, int bottom, std::string_view title = {},
             std::string_view footer = {});
void drawDblBox(Screen& screen, int left, int top, int right, int bottom,
                std::string_view title = {}, std::string_view footer = {});

// Blanks a rectangle, borders included, leaving the window as it was.
void clearArea(Screen& screen, int left, int top, int right, int bottom);

}  // namespace zorad::install
