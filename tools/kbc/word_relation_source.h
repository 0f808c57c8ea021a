// The word relations in the source language: synonyms (abbreviations and lay words among them)
// and narrower terms, read from their statements, compiled into the relation files of WORDRELS\,
// and printed back by the dump. Terms are keyed as the keyword dictionary keys texts, so that a
// relation term meets the words the user types.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/kbc/kb_compiler.h"
#include "tools/kbc/source_model.h"

namespace zorad::kbc {

// One token of a relation statement after its first word: a quoted text, or a word or
// punctuation ("keys", ":", ",").
struct RelationToken {
  bool text = false;
  std::string value;
};

// True when the word begins a relation statement.
bool isWordRelationStatement(const std::string& word);

// Reads "synonyms [keys] TERM, TERM ..." or "narrower [keys] TERM : TERM, ..." into out; the
// reason when the statement is malformed.
bool parseWordRelationStatement(const std::string& word, const std::vector<RelationToken>& rest, const SourceLoc& loc,
                                KbSource& out, std::string& error);

// Compiles the relations into kb.wordRelationFiles (wEntry.rel, mwEntry.rel, p3Gen.rel,
// r3Gen.rel; always written, empty without relations). False after errors in diags.
bool compileWordRelations(const KbSource& source, CompiledKb& kb, Diagnostics& diags);

// The relation statements of the four files (by WORDRELS name), in the keys form, with notes
// for what the language cannot say; "" when there are none. False with a reason when the files
// are incomplete or damaged.
bool dumpWordRelations(const std::map<std::string, Bytes>& files, std::string& text, std::string& error);

}  // namespace zorad::kbc
