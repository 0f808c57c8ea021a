// Texts between the UTF-8 source and dtxt.zrd: code page 1252 bytes, "_" for every blank, and
// the file's own bytes for three signs (161 degree, 179 ">=", 178 "<=").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorad::kbc {

// Encodes a source text (as the lexer left it: raw-byte escapes marked by \x01 and two hex
// digits). False with a reason when a character cannot be stored.
bool encodeText(std::string_view utf8, std::string& bytes, std::string& error);

// Characters the program shows for the stored bytes ("≥" counts two: ">=").
int shownLength(std::string_view bytes);

// The source form of stored bytes, without the quotes: blanks for "_", the three signs, escapes
// for quotes, backslashes and bytes without a character.
std::string decodeText(std::string_view bytes);

}  // namespace zorad::kbc
