// Compiling a parsed source into the bytes of the knowledge-base files: every check of the
// language (names, ranges, limits, nesting), the sorted tables with everything derived from the
// structure, and a last check of the result against the program's own load validation.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/kbc/reference_files.h"
#include "tools/kbc/source_model.h"

namespace zorad::kbc {

using Bytes = std::vector<std::uint8_t>;

// File name in ZRDFILES -> contents: the eighteen files, codupdat.zrd, kwKey.zrd, kwtxt.zrd.
struct CompiledKb {
  std::map<std::string, Bytes> files;
  ReferenceFiles references;  // the ICD9 and literature files, by path below the installation
  std::map<std::string, Bytes> wordRelationFiles;  // by file name in WORDRELS
};

// Size limits of the files (dtxt.zrd is read in pages and may be larger).
constexpr std::uint32_t kMaxTextFileSize = 320000;
constexpr int kMaxTextLength = 255;
constexpr int kMaxBins = 7;
constexpr int kMaxNesting = 16;
constexpr int kMaxDemographicCallers = 300;

// Checks and compiles; false (out untouched) when diags received any error.
bool compileKnowledgeBase(const KbSource& source, CompiledKb& out, Diagnostics& diags);

// Runs the program's load validation over compiled files; "" when the program accepts them,
// otherwise the program's message.
std::string programRefusal(const CompiledKb& kb);

}  // namespace zorad::kbc
