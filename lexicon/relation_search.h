// The relation search: a keyword entry searched through the word relations. Each typed word, or
// phrase of two or three words the relations know, becomes a position whose alternatives are its
// related terms (synonyms, narrower terms); a code is found when some alternative of every
// position reaches it. Used by searchKeywords while the relations are enabled.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon/keyword_search.h"

namespace zorad {

struct LexiconContext;

constexpr std::string_view kNoRelationsMark = "->";  // relatedTerms: no relations were found
constexpr int kMaxMatchingEntries = 100;
constexpr int kMaxRelationLinks = 100;
constexpr int kMaxGroupScan = 1000;
constexpr int kMaxRelatedTerms = 200;
constexpr int kMaxRelationWords = 5;

// The words of a term: blanks trimmed and reduced, each cut to 10 characters, at most three (a
// fourth shows a message and refuses the term: no words).
std::vector<std::string> splitTerm(LexiconContext& s, std::string_view term);

// The terms related to a word or phrase: none for an empty or refused term or one matching more
// than 100 entries ("too general"); only the mark "->" when no entry matches; otherwise the
// groups of every entry it matches, each term that the dictionary can find (at most 200). With
// whole set a single word matches only the entry that is the word, not those it begins.
std::vector<std::string> relatedTerms(LexiconContext& s, std::string_view term, bool whole = false);

// The alternatives to search for a term: its related terms and itself, or itself alone.
struct Expansion {
  std::vector<std::string> alternatives;
  bool related = false;
};
Expansion expandTerm(LexiconContext& s, std::string_view term, bool whole = false);

// Appends the hit list of the phrase entry whose words equal the phrase's.
void phraseHits(LexiconContext& s, std::string_view phrase, std::vector<std::int16_t>& out);

// A word the relations know whole as the broader term of a narrower line: an abbreviation, or a
// word that begins other words of the texts, which is why it leads one way only. Typed whole it
// is looked up whole, so that "ALT" does not find every word beginning with "alt".
bool isOneWayWord(LexiconContext& s, std::string_view word);

// One position of an entry's words (words from to to, one word when they are equal) with the
// alternatives it is searched by; oneWay for a single one-way word, or a word of one character,
// which is looked up whole.
struct RelationPosition {
  int from = 0, to = 0;
  Expansion expansion;
  bool oneWay = false;
};
struct KeywordSlot;
// The positions the relation search groups n stemmed words into, in their order: a phrase the
// relations know stands as one position, every other word alone.
std::vector<RelationPosition> relationPositions(LexiconContext& s, const KeywordSlot* words, int n);

// Searches one entry, storing accepted hits in out.results. kSearchFound when this entry stored
// results, kSearchRefused when it was refused (too many words, a word of one character that is
// no whole key of the dictionary), else
// kSearchNothing, with out.failedWord set to the alternative of a position that found nothing.
int relationSearch(LexiconContext& s, const char* entry, KeywordFilter filter, KeywordSearchResult& out);

}  // namespace zorad
