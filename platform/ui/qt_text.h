// Texts between the core and the screen: the core keeps code page 1252 bytes, Qt shows QString.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace zorad {

inline QString toQt(std::string_view cp1252) { return QString::fromStdString(cp1252ToUtf8(cp1252)); }
inline std::string fromQt(const QString& text) { return utf8ToCp1252(text.toStdString()); }

}  // namespace zorad
