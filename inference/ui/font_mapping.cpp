#include "inference/ui/font_mapping.h"

#include <QFontMetrics>
#include <cstdlib>

#include "platform/ui/qt_text.h"

namespace zorad {

QFont toQFont(const LogicalFont& lf) {
  QFont f;
  const std::string face = lf.face();
  if (!face.empty()) f.setFamily(toQt(face));
  switch (lf.pitchAndFamily & 0xF0) {
    case 16: f.setStyleHint(QFont::Serif); break;       // roman
    case 32: f.setStyleHint(QFont::SansSerif); break;   // swiss
    case 48: f.setStyleHint(QFont::Monospace); break;   // modern
    default: break;
  }
  int h = std::abs(lf.height);
  if (lf.height > 0) h = h * 4 / 5;  // a cell height holds the internal leading as well
  f.setPixelSize(h > 0 ? h : 13);
  // Qt's weights use the same scale as the logical font's (400 normal, 700 bold). Weight 0 is
  // the default weight, 400; its bold variant (0 + 300) arrives as 300 and means 700.
  int weight = lf.weight;
  if (weight > 0 && weight < 400) weight += 400;
  if (weight > 0) f.setWeight(static_cast<QFont::Weight>(qBound(1, weight, 1000)));
  f.setItalic(lf.italic != 0);
  f.setUnderline(lf.underline != 0);
  f.setStrikeOut(lf.strikeOut != 0);
  return f;
}

LogicalFont fromQFont(const QFont& font, const LogicalFont& base) {
  LogicalFont lf = base;
  const int px = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
  lf.height = static_cast<std::int16_t>(-px);
  lf.width = 0;
  lf.weight = static_cast<std::int16_t>(font.weight());
  lf.italic = font.italic() ? 1 : 0;
  lf.underline = font.underline() ? 1 : 0;
  lf.strikeOut = font.strikeOut() ? 1 : 0;
  lf.setFace(fromQt(font.family()));
  return lf;
}

int fontRowHeight(const QFont& font) { return QFontMetrics(font).lineSpacing(); }

}  // namespace zorad
