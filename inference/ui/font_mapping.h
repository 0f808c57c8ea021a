// The logical fonts of Fonts.cnf as Qt fonts and back: the height becomes a pixel size
// (a negative height is the character height, a positive one the cell height), the weight,
// italic, underline, strike-out and face name carry over; pitch and family pick a style hint.
#pragma once

#include <QFont>

#include "inference/fonts_file.h"

namespace zorad {

QFont toQFont(const LogicalFont& lf);
// The description of a font chosen in the font dialog; fields Qt does not know keep their old
// values from base.
LogicalFont fromQFont(const QFont& font, const LogicalFont& base);

// The row height of a font: the font's line spacing.
int fontRowHeight(const QFont& font);

}  // namespace zorad
