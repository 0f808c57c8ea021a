// A finding named by the words a user would type into the finding entry: the words go through
// the keyword search of the entry dialog, the lines the user could reach from its results (the
// results and the lines below them) are weighed by how many of the words their names carry, and
// the one plausible line is taken; of lines equally plausible so far, the one the entry dialog's
// ranking puts first, when it puts one first. Nothing found, or more than one equally plausible
// line, is an error naming the words and the lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorad {
struct Session;
}

namespace zorad::cli {

struct WordsResolution {
  std::int16_t codeIndex = -1;
  std::string error;                    // empty when resolved
  std::vector<std::int16_t> ambiguous;  // the equally plausible lines, when there were several
  // The words named the line by its negative result ("negative pregnancy test" finds the positive
  // line): a yes/no answer to them is the opposite answer to the line.
  bool negated = false;
};

// words: UTF-8 as typed. numeric: the line takes a value (a numeric finding), else yes/no.
// unit (code page 1252, may be empty): the unit typed with the value; only findings whose unit
// it converts to are weighed.
WordsResolution resolveFindingWords(Session& s, const std::string& words, bool numeric, const std::string& unit = {});

}  // namespace zorad::cli
