// Printing a compiled knowledge base back in the source language, whoever compiled it: codes,
// frames with their items and logic (through the program's own logic printer), relations, sex
// exclusions, the code update table, the ICD9 codes of frames and the literature. Compiling the
// dump of a set this compiler wrote gives the same files byte for byte.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tools/kbc/kb_compiler.h"

namespace zorad::kbc {

// Reads the files of home/ZRDFILES (any case) and prints them. False with a reason when a file
// is missing or the program would refuse the set.
bool dumpKnowledgeBase(const std::filesystem::path& home, std::string& text, std::string& error);

// The same over files already in memory (by ZRDFILES name), with the ICD9 and literature files
// when there are any.
bool dumpFiles(const std::map<std::string, Bytes>& files, std::string& text, std::string& error);
bool dumpFiles(const std::map<std::string, Bytes>& files, const ReferenceFiles& references, std::string& text,
               std::string& error);

}  // namespace zorad::kbc
