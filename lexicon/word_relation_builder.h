// The writer of the word-relation files, for the knowledge-base compiler: turns relation groups
// into wEntry.rel, mwEntry.rel, p3Gen.rel and r3Gen.rel. The fields the program fills in when it
// links the relations to a keyword dictionary are left 0, and fHits.rel is the link step's own.
//
//   std::vector<RelationTerm> terms = {{2, {"dyspn"}}, {3, {"short", "breath"}}, {3, {"sob"}}};
//   WordRelationFiles files;
//   std::string error = buildWordRelationFiles(terms, files);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorad {

// One entry of the groups, in group order: a head has a lower level than its members (3). Its
// words are keyword keys (lower case, stemmed, at most 9 characters): one for a word, two or
// three for a phrase.
struct RelationTerm {
  std::uint8_t level = 3;
  std::vector<std::string> words;
};

struct WordRelationFiles {
  std::vector<std::uint8_t> wEntry, mwEntry, p3Gen, r3Gen;
};

// Single words and phrases become the sorted entries (each once); every group entry becomes a
// link of its term pointing at the entry's own position, so each term leads to every group it
// stands in. wEntry.rel's header holds the number of words. Returns "" on success, otherwise
// the reason (a term without words or of more than three, a word of more than 10 characters, a
// first entry that is a member, a table past 65,535 bytes) and leaves out empty.
std::string buildWordRelationFiles(const std::vector<RelationTerm>& terms, WordRelationFiles& out);

}  // namespace zorad
