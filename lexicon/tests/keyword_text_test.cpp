// From typed text to lookup words: normalising, splitting the entry string, stop words and
// cutting an entry into words.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lexicon/keyword_text.h"

namespace zorad {
namespace {

TEST(NormalizeKeywordText, LowerCasesAndCollapsesSeparators) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Chest PAIN", "chest pain"},
      {"  pain (chest),  left arm!  ", "pain chest left arm"},
      {"a.b(c)d*e#f!g%h:i&j,k?l", "a b c d e f g h i j k l"},
      {"\tfever\n\nchills\t", "fever chills"},
      {"t-wave 1/2 o'clock", "t-wave 1/2 o'clock"},  // digits, '-', '/' and apostrophes stay
      {"", ""},
      {" .,? ", ""},
      {"\xC9T\xC9", "\xC9t\xC9"},  // only A to Z change case
  };
  for (const Case& c : cases) {
    char buffer[100];
    std::strcpy(buffer, c.in);
    normalizeKeywordText(buffer);
    EXPECT_STREQ(buffer, c.out) << '"' << c.in << '"';
    std::string s = c.in;
    normalizeKeywordText(s);
    EXPECT_EQ(s, c.out);
  }
}

std::vector<std::string> split(const char* text) {
  char entries[kMaxEntries][kEntryBytes];
  std::memset(entries, 'X', sizeof entries);
  const int n = splitEntryString(text, entries);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.emplace_back(entries[i]);
  return out;
}

TEST(SplitEntryString, CutsAtSemicolonsAndTrims) {
  using V = std::vector<std::string>;
  EXPECT_EQ(split("chest pain"), V{"chest pain"});
  EXPECT_EQ(split("chest pain; fever"), (V{"chest pain", "fever"}));
  // A piece ending in ";" loses leading blanks and tabs and trailing characters outside "!".."z".
  EXPECT_EQ(split(" \tcough \t~|;next"), (V{"cough", "next"}));
  EXPECT_EQ(split("Pain\xE9;"), V{"Pain"});
  // The final piece loses its leading blanks and tabs only.
  EXPECT_EQ(split("a1;  fever  "), (V{"a1", "fever  "}));
  // Pieces of fewer than 2 characters are skipped.
  EXPECT_EQ(split("x;;fever;y"), V{"fever"});
  EXPECT_EQ(split(""), V{});
  EXPECT_EQ(split("fever;"), V{"fever"});
}

TEST(SplitEntryString, KeepsFiveEntriesAndCutsLongOnes) {
  EXPECT_EQ(split("aa;bb;cc;dd;ee;ff;gg"), (std::vector<std::string>{"aa", "bb", "cc", "dd", "ee"}));
  EXPECT_EQ(split("aa;bb;cc;dd;ee;ff").size(), 5u);
  const std::string longEntry(150, 'p');
  const auto one = split(longEntry.c_str());
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], std::string(kEntryBytes - 1, 'p'));
  const auto two = split((longEntry + ";q2").c_str());
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].size(), static_cast<std::size_t>(kEntryBytes - 1));
}

TEST(IsStopWord, MatchesTheListExactly) {
  for (const char* w : {"a", "about", "history", "histor", "histo", "hist", "hx", "worked", "your", "neither"})
    EXPECT_TRUE(isStopWord(w)) << w;
  for (const char* w : {"hi", "historic", "works", "History", "", "pain", "ab"})
    EXPECT_FALSE(isStopWord(w)) << w;
}

struct Tokens {
  int result;
  std::vector<std::string> words;
};

Tokens tokenize(const char* entry, int maximum, bool stem) {
  char buffer[kEntryBytes];
  std::strcpy(buffer, entry);
  KeywordSlot slots[kMaxEntryWords + 1];
  Tokens t{tokenizeKeywords(buffer, slots, maximum, stem), {}};
  if (t.result != kTooManyWords)
    for (int i = 0; i < t.result; ++i) t.words.emplace_back(slots[i].text);
  return t;
}

TEST(TokenizeKeywords, DropsStopWordsStemsAndCuts) {
  using V = std::vector<std::string>;
  Tokens t = tokenize("History of Chest PAINS, radiating", kMaxEntryWords, true);
  EXPECT_EQ(t.result, 3);
  EXPECT_EQ(t.words, (V{"chest", "pains", "radiat"}));  // "pains" is too short to lose its s

  // Cut to 9 characters after stemming.
  t = tokenize("hypertensive electrocardiographic", kMaxEntryWords, true);
  EXPECT_EQ(t.words, (V{"hypertens", "electroca"}));

  // Without stemming words are only cut.
  t = tokenize("Pains electrocardiographic", kMaxEntryWords, false);
  EXPECT_EQ(t.words, (V{"pains", "electroca"}));

  EXPECT_EQ(tokenize("history of", kMaxEntryWords, true).result, 0);
  EXPECT_EQ(tokenize("  ", kMaxEntryWords, true).result, 0);
}

TEST(TokenizeKeywords, ShortWordsAndTheWordLimit) {
  // Without stemming a one-character word refuses the whole entry; with it the word is kept.
  EXPECT_EQ(tokenize("vitamin b deficiency", 15, false).result, 0);
  EXPECT_EQ(tokenize("vitamin b deficiency", 15, true).words,
            (std::vector<std::string>{"vitamin", "b", "deficienc"}));

  EXPECT_EQ(tokenize("one1 two2 three3", 3, true).result, 3);
  EXPECT_EQ(tokenize("one1 two2 three3 four4", 3, true).result, kTooManyWords);
  // Any word after the last stored one counts, a stop word included.
  EXPECT_EQ(tokenize("one1 two2 three3 the", 3, true).result, kTooManyWords);
  // Stop words before the limit do not use it up.
  EXPECT_EQ(tokenize("the one1 of two2 a three3", 3, true).result, 3);
}

}  // namespace
}  // namespace zorad
