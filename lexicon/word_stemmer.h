// The word stemmer: reduces one English word to the stem under which the keyword dictionary is
// searched. A suffix stripper in Porter's manner with this program's own rules (every deletion
// keeps at least 5 characters, a final "y" is dropped, step 5 drops any final vowel after a
// consonant); the stored keys were made with these rules, so they must not be "corrected".
#pragma once

#include <string>

namespace zorad {

// Longest word the stemmer works on; a longer word is cut to this length first.
constexpr int kMaxStemmedWord = 79;

// Lower-cases (A to Z only) and stems the NUL-terminated word in place.
void stemWord(char* word);

// The same on a copy.
std::string stemWord(std::string word);

}  // namespace zorad
