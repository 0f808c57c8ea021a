// Reading the knowledge-base source language (tools/kbc/FORMAT.md) into a KbSource. The parser
// checks the form of every statement and reports each malformed line; what the statements mean
// together (names, ranges, limits) is checked by the compiler.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tools/kbc/source_model.h"

namespace zorad::kbc {

// Parses one file's text, appending to out. fileName is used in messages only.
void parseSourceText(std::string_view text, const std::string& fileName, KbSource& out,
                     Diagnostics& diags);

// Parses a .kb file, or every *.kb file of a folder in name order.
bool parseSourcePath(const std::filesystem::path& path, KbSource& out, Diagnostics& diags);

// The tokens of a logic text (as a logic statement holds them); false when it cannot be split.
bool logicTokens(std::string_view text, const SourceLoc& loc, std::vector<LogicToken>& out);

// Shortest decimal text that reads back as the same float ("0.85", "12", "1e-05").
std::string floatText(float v);
// Reads a whole token as a float; false when it is not a number.
bool parseFloat(std::string_view text, float& out);

// A name the source language accepts for a code: a letter or "_" first, then letters, digits
// and "_", and neither a word of the logic language nor one that begins a statement.
bool isValidName(std::string_view name);

}  // namespace zorad::kbc
