// The small text steps that turn a typed keyword entry into lookup words: normalising, cutting
// the entry string into its ";"-separated entries, the stop words, and cutting an entry into
// stemmed words of at most 9 characters. The dictionary writer forms its keys with the same steps.
#pragma once

#include <string>
#include <string_view>

namespace zorad {

constexpr int kMaxEntries = 5;          // entries of one entry string
constexpr int kEntryBytes = 100;        // an entry: 99 characters and a NUL
constexpr int kMaxEntryWords = 15;      // words of one entry in a plain search
constexpr int kMaxLookupWord = 9;       // characters of a word used for lookup
constexpr int kTooManyWords = 99;       // tokenizeKeywords: the entry has too many words

// One word of an entry: at most 9 characters and a NUL.
struct KeywordSlot {
  char text[kMaxLookupWord + 1];
};

// True when the word equals one of the 85 stop words exactly (case included).
bool isStopWord(std::string_view word);

// True for a word that only grades or times what it goes with, gives a test's result as
// positive, or says whose it is ("severe", "sudden", "recent", "known", "positive", "my"; lower
// case, as typed or stemmed):
// the texts often leave such words out, so an entry that finds nothing with them is searched
// again without them. Words that turn a finding round ("no", "normal", "negative") are none.
bool isQualifierWord(std::string_view word);

// The entry's words without its qualifier words, normalised; empty when it has none, or
// nothing but them and stop words.
std::string withoutQualifiers(std::string_view entry);

// True for a word that gives a test's result as negative or normal ("negative", "normal",
// "unremarkable"): "negative pregnancy test" names the test whose positive line is absent.
bool isNegatingWord(std::string_view word);

// The entry's words without its negating and qualifier words; empty when it has no negating
// word, or nothing else.
std::string withoutNegation(std::string_view entry);

// In place: A to Z lower-cased, the characters of ".()*#!%:&,?", tab and newline become blanks,
// leading and trailing blanks go and runs of blanks become one.
void normalizeKeywordText(char* text);
void normalizeKeywordText(std::string& text);

// Cuts the text at ";" into at most 5 entries of kEntryBytes bytes each (longer entries are cut
// to 99 characters) and returns their number.
int splitEntryString(const char* text, char entries[kMaxEntries][kEntryBytes]);

// Normalises the entry in place and stores its words, stop words dropped, stemmed when stem is
// set, cut to 9 characters. Returns the number stored, kTooManyWords when a word begins after
// maximum words are stored, and 0 when stem is clear and a word has fewer than 2 characters.
int tokenizeKeywords(char* entry, KeywordSlot* slots, int maximum, bool stem);

}  // namespace zorad
