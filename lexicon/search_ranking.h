// Which line of a keyword search is the one the user meant: each code found is told how the
// typed words reached it (a word of its text, an abbreviation, a synonym or other related term,
// or only as the beginning of a longer word), and the best one, the typed term itself at the
// shallowest level, goes first. The entry dialog's answer list opens on that line, and
// zorad-cli search lists it first; the tree of the list stays as it is.
//
//   std::vector<std::int16_t> codes = ...;   // what the dialog offers for the search
//   std::vector<RankedCode> ranked = rankFoundCodes(s, typed, codes);
//   ranked[0].code is the line to open on; ranked[k].match says how it was reached
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorad {

struct LexiconContext;
struct SelectionLine;

// How the typed words reached a code, best first.
enum class MatchKind : std::uint8_t {
  word,          // every typed word is a word of its text (or of the texts above it)
  abbreviation,  // an abbreviation (or another one-way term) typed whole led to it
  synonym,       // a synonym, lay word or narrower term of a typed word led to it
  prefix,        // a typed word only begins a word of its text
};
std::string_view matchKindName(MatchKind kind);  // "word", "abbreviation", "synonym", "prefix"

struct RankedCode {
  std::int16_t code = 0;
  MatchKind match = MatchKind::prefix;
  int position = 0;  // where the code stood in the list given
  int tier = 0;      // the place of the first code ranked level with it: 0 for those tied with the best
};

// The codes ordered best first: by how they were reached (a word of the code's own text before
// one of the texts above it), then by how many typed words stand in its text as typed, then by
// depth (the shallowest first; a frame one level deeper, an intermediate decision two), then a
// measured value before a yes/no finding, then the commoner disease, then by the number of words
// of its text that neither the typed words nor their related terms begin (the line that is the
// term itself before longer ones; units and numbers left out, and the serum, plasma or blood of a
// measured value), then a finding of the history or examination before a test's result whose
// test no typed word names, then as given. A qualifier or negating word (isQualifierWord,
// isNegatingWord) that no code has counts for none. typed is the entry string as searched (entries separated by ";").
std::vector<RankedCode> rankFoundCodes(LexiconContext& s, const std::string& typed, const std::vector<std::int16_t>& codes);

// The codes as given with the best one moved to the front.
std::vector<RankedCode> bestFirst(LexiconContext& s, const std::string& typed, const std::vector<std::int16_t>& codes);

// The lines the entry dialog offers for the codes a search found (each code, or its nearest open
// descendants: a test found whole gives its value lines), once each, in the dialog's order.
std::vector<std::int16_t> offeredCodes(LexiconContext& s, const std::vector<std::int16_t>& found);

// The texts of the codes above a code, from the top down (its category first).
std::vector<std::string> parentTexts(LexiconContext& s, std::int16_t code);

// The line of a list that shows the code, expanding the top line it lies under when it is not
// shown yet; -1 when no line of the list leads to it.
int revealLine(LexiconContext& s, std::vector<SelectionLine>& lines, std::int16_t code);

}  // namespace zorad
