// Laying a compiled knowledge base out as an installation directory: the files in ZRDFILES and
// the other folders a complete installation has. Site data already there (apriori tables) is
// left as it is.
#pragma once

#include <filesystem>
#include <string>

#include "tools/kbc/kb_compiler.h"

namespace zorad::kbc {

// Writes every file of kb into home/ZRDFILES (creating the folders; an existing file is
// overwritten under the name it already has, whatever its case) and creates APRITABL (with
// CURRENT.APR naming table 0 and an empty TABLE000.APR when they are missing), WORDRELS,
// ZORADLIT and ICD9, and writes the word-relation files into WORDRELS. False with a reason when
// a folder or file cannot be written.
bool installKnowledgeBase(const CompiledKb& kb, const std::filesystem::path& home, std::string& error);

}  // namespace zorad::kbc
