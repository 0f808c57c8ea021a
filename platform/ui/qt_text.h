// Texts between the core and the screen: the core keeps code page 1252 bytes, Qt shows QString.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"

namespace zorad {

inline QString toQt(std::string_view cp1252) { return QString::fromStdString(cp1252ToUtf8(cp1252)); }
inline std::string fromQt(const QString& text) { return utf8ToCp1252(text.toStdString()); }

// A text control's lines as the core prints them.
inline std::vector<std::string> textLines(const QString& text) {
  std::vector<std::string> lines;
  for (const QString& line : text.split('\n')) lines.push_back(fromQt(line));
  return lines;
}

}  // namespace zorad
