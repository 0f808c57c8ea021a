// Code page 1252, in which the knowledge base and the case files hold their texts, turned into
// UTF-8 only where a text reaches a screen or a terminal, and back where the user types.
#pragma once

#include <string>
#include <string_view>

namespace zorad {

std::string cp1252ToUtf8(std::string_view bytes);

// Characters without a place in code page 1252 become '?'.
std::string utf8ToCp1252(std::string_view utf8);

}  // namespace zorad
