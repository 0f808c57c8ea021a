// The word stemmer: reduces one English word to the stem under which the keyword dictionary is
// searched. A suffix stripper in Porter's manner with this program's own rules (every deletion
// keeps at least 5 characters, a final "y" is dropped, step 5 drops any final vowel after a
// consonant); the stored keys were made with these rules, so they must not be "corrected".
// Before the suffixes go, a British spelling becomes the American one the texts use
// ("oedema", "haemorrhage", "colour", "generalised", "centre"), on both sides of a lookup.
#pragma once

#include <string>

namespace zorad {

// Longest word the stemmer works on; a longer word is cut to this length first.
constexpr int kMaxStemmedWord = 79;

// Lower-cases (A to Z only) and stems the NUL-terminated word in place; the result is never
// longer than the word.
void stemWord(char* word);

// The same on a copy.
std::string stemWord(std::string word);

// The word lower-cased (A to Z), its accented letters plain ("Ménière" "meniere"), without a
// possessive "'s" ("Kernig's" "kernig"), with its British spelling made American: "oedema" "edema", "anaemia" "anemia", "tumour" "tumor",
// "localised" "localized", "litre" "liter".
std::string americanSpelling(std::string word);

}  // namespace zorad
