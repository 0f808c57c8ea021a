// The keyword search: turns what the user typed (entries separated by ";", each of a few words)
// into the code indexes of findings and frames, as every keyword entry of the program needs them.
// The words of one entry narrow each other down; the entries of one string are pooled. Which
// hits are kept depends on who asks (the filter).
//
//   KeywordSearchResult found;
//   std::string typed = "chest pain; fever";
//   int rc = searchKeywords(s, typed, KeywordFilter::consultation, found);
//   if (rc == kSearchFound) { list found.results in entry order (sortInEntryOrder) }
//   else if (rc == kSearchRefused) { let the user edit the whole text }
//   else { offerLexicon(s, typed, found.failedWord, keywordlexicon::findings); }
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorad {

struct LexiconContext;

// Who searches, and so which hits are kept.
enum class KeywordFilter : std::uint8_t {
  consultation = 0,  // chief complaints and findings of a consultation or critique
  simulation = 1,    // a student's data request: whole questions, not their answers
  caseFindings = 2,  // findings for a generated simulation case
  frames = 3,        // the disease picker and working hypotheses
};

// What searchKeywords and the relation search return.
constexpr int kSearchFound = 100;    // results were stored
constexpr int kSearchRefused = 99;   // the entry was refused, or nothing was found by any entry
constexpr int kSearchNothing = 0;    // nothing found

constexpr int kMaxSearchResults = 301;   // accepted results of one search; one more is "too general"
constexpr int kMaxSearchHits = 5000;     // code indexes collected for one search before acceptance
constexpr int kMaxIntersection = 200;    // code indexes kept by one intersection

constexpr std::string_view kTooGeneralKeyword =
    "Keyword encountered which is too general.  Please try to be more specific.";

struct KeywordSearchResult {
  std::vector<std::int16_t> results;  // accepted code indexes, in the order they were accepted
  // Slots 0 to 4: results each entry added; slot 5: the number of entries.
  std::array<std::int16_t, 6> entryCounts{};
  // The word the lexicon is offered for: empty when none is known, "?" when the reason was
  // already shown.
  std::string failedWord;
  // Bit i: entry i found its lines only without its words of a negative result ("negative
  // pregnancy test" the test's positive line, which the user then answers no).
  std::uint8_t negated = 0;
};

// Keeps of list a only the most specific codes that some code of b also reaches: for each pair
// that agrees on the shorter code's length, the longer code (a's on equal length), once, at
// most 200.
void intersectHits(const LexiconContext& s, std::vector<std::int16_t>& a, const std::int16_t* b, int bCount);

// Looks the words of one entry up (stemmed when stem is set) and appends the codes every word
// reaches to out. kSearchFound when it found something, else kSearchNothing.
int searchEntryPlain(LexiconContext& s, std::string entry, std::vector<std::int16_t>& out, bool stem);

// Appends the codes of the one key that is the word whole (a stored key, as lookups take it).
void searchWordWhole(LexiconContext& s, std::string_view word, std::vector<std::int16_t>& out);

// True when the frame still has a finding to ask: an unanswered finding item, or a nested frame
// not yet above 0.99 either way that has one.
bool hasOpenFinding(const LexiconContext& s, std::int16_t frame);

// Whether a hit is added to the results under the filter. It may replace the hit by its question
// code (simulation) and replace a stored result by a more general hit (consultation).
bool acceptHit(const LexiconContext& s, std::vector<std::int16_t>& results, std::int16_t& hit, KeywordFilter filter);

// Offers each code of a sorted hit list (equal neighbours once) to acceptHit and stores the
// accepted ones; returns their number. -1 after the "too general" message, with the results
// emptied and the failed word "?".
int acceptHits(LexiconContext& s, const std::vector<std::int16_t>& sortedHits, KeywordFilter filter,
                KeywordSearchResult& out);

// The whole search of an entry string. Returns kSearchFound, kSearchRefused, kSearchNothing or
// the number of the entry that failed; on a failure the failed entry's text replaces
// entryString, so that the lexicon can be offered for it.
int searchKeywords(LexiconContext& s, std::string& entryString, KeywordFilter filter, KeywordSearchResult& out);

// Sorts code indexes as the keyword entry dialog lists its candidates: by the first three code
// bytes, then the code's depth, then the remaining bytes.
void sortInEntryOrder(const LexiconContext& s, std::vector<std::int16_t>& codes);

}  // namespace zorad
