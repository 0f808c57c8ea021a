#include "lexicon/keyword_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lexicon/word_stemmer.h"

namespace zorad {
namespace {

// In the order the program has always held them.
constexpr std::string_view kStopWords[] = {
    "a",       "about",  "after", "an",      "and",     "any",    "are",    "as",     "at",
    "be",      "been",   "both",  "but",     "by",      "can",    "come",   "do",     "does",
    "did",     "eight",  "either", "each",   "ever",    "every",  "four",   "five",   "for",
    "from",    "get",    "go",    "has",     "had",     "have",   "having", "history", "histor",
    "histo",   "hist",   "his",   "how",     "hx",      "in",     "into",   "is",     "if",
    "its",     "make",   "much",  "many",    "mine",    "more",   "little", "not",    "no",
    "neither", "none",   "often", "only",    "one",     "on",     "of",     "or",     "out",
    "six",     "seven",  "some",  "seen",    "take",    "taking", "than",   "that",   "the",
    "there",   "this",   "three", "to",      "told",    "two",    "you",    "your",   "was",
    "which",   "with",   "work",  "worked"};
static_assert(sizeof kStopWords / sizeof kStopWords[0] == 85);

// Grades, time courses, a positive result and whose finding it is: dropped only when an entry
// finds nothing with them.
constexpr std::string_view kQualifierWords[] = {
    "severe",    "severely",  "mild",       "mildly",      "moderate",   "slight",      "marked",
    "massive",   "large",     "huge",       "intense",     "extreme",    "significant", "bad",
    "terrible",  "very",      "sudden",     "suddenly",    "acute",      "acutely",     "chronic",
    "recent",    "recently",  "new",        "known",       "previous",   "previously",  "prior",
    "ongoing",   "persistent", "progressive", "increasing", "worsening", "gradual",     "constant",
    "intermittent", "recurrent", "repeated", "frequent",   "occasional", "longstanding", "long-standing",
    "prolonged", "brief",     "onset",      "bilateral",   "unilateral", "episodic",    "episodes",
    "spells",    "bouts",     "when",       "while",       "positive",
    // and the words that only say whose it is or who tells it
    "my",        "her",       "their",      "patient",     "reports",    "complains"};

bool isSeparator(char c) {
  return c == '\t' || c == '\n' || std::strchr(".()*#!%:&,?", c) != nullptr;
}

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// Characters a trimmed entry may end with: "!" to "z".
bool isPrintableEnd(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= '!' && u <= 'z';
}

void copyEntry(char* to, const char* from, std::size_t length) {
  length = std::min<std::size_t>(length, kEntryBytes - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}

}  // namespace

bool isStopWord(std::string_view word) {
  return std::find(std::begin(kStopWords), std::end(kStopWords), word) != std::end(kStopWords);
}

bool isQualifierWord(std::string_view word) {
  static const std::vector<std::string> stems = [] {
    std::vector<std::string> out;
    for (std::string_view q : kQualifierWords) out.push_back(stemWord(std::string(q)));
    return out;
  }();
  return std::find(std::begin(kQualifierWords), std::end(kQualifierWords), word) != std::end(kQualifierWords) ||
         std::find(stems.begin(), stems.end(), word) != stems.end();
}

bool isNegatingWord(std::string_view word) {
  static const std::vector<std::string> words = {"negative", "normal", "unremarkable", stemWord(std::string("negative")),
                                                 stemWord(std::string("unremarkable"))};
  return std::find(words.begin(), words.end(), word) != words.end();
}

namespace {

// The entry's words without those leftOut takes; empty when none that marks went, or nothing
// but them and stop words is left.
template <typename LeftOut>
std::string withoutWords(std::string_view entry, LeftOut leftOut) {
  std::string text(entry);
  normalizeKeywordText(text);
  std::string kept;
  bool marked = false, other = false;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t end = text.find(' ', p);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(p, end - p);
    p = end + 1;
    if (const int out = leftOut(word)) {
      marked = marked || out > 1;
      continue;
    }
    other = other || !isStopWord(word);
    kept += (kept.empty() ? "" : " ") + word;
  }
  return marked && other ? kept : std::string();
}

}  // namespace

std::string withoutQualifiers(std::string_view entry) {
  return withoutWords(entry, [](const std::string& w) { return isQualifierWord(w) ? 2 : 0; });
}

std::string withoutNegation(std::string_view entry) {
  return withoutWords(entry, [](const std::string& w) { return isNegatingWord(w) ? 2 : isQualifierWord(w) ? 1 : 0; });
}

void normalizeKeywordText(char* text) {
  char* out = text;
  bool pendingBlank = false;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // The separator test must not meet the NUL that strchr always finds.
    if (c == ' ' || isSeparator(c)) {
      pendingBlank = out != text;
      continue;
    }
    if (pendingBlank) *out++ = ' ';
    pendingBlank = false;
    *out++ = c;
  }
  *out = '\0';
}

void normalizeKeywordText(std::string& text) {
  text.resize(std::strlen(text.c_str()));
  normalizeKeywordText(text.data());
  text.resize(std::strlen(text.c_str()));
}

int splitEntryString(const char* text, char entries[kMaxEntries][kEntryBytes]) {
  int count = 0;
  const char* p = text;
  while (count < kMaxEntries) {
    const char* semicolon = std::strchr(p, ';');
    if (!semicolon) {
      if (std::strlen(p) >= 2) {
        while (isBlankOrTab(*p)) ++p;
        copyEntry(entries[count++], p, std::strlen(p));
      }
      break;
    }
    if (semicolon - p >= 2) {
      const char* begin = p;
      const char* end = semicolon;
      while (begin < end && isBlankOrTab(*begin)) ++begin;
      while (end > begin && !isPrintableEnd(end[-1])) --end;
      copyEntry(entries[count++], begin, static_cast<std::size_t>(end - begin));
    }
    p = semicolon + 1;
  }
  return count;
}

int tokenizeKeywords(char* entry, KeywordSlot* slots, int maximum, bool stem) {
  normalizeKeywordText(entry);
  int stored = 0;
  const char* p = entry;
  while (*p) {
    while (isBlankOrTab(*p)) ++p;
    if (!*p) break;
    const char* begin = p;
    while (*p && !isBlankOrTab(*p)) ++p;
    if (stored >= maximum) return kTooManyWords;

    std::string word(begin, static_cast<std::size_t>(p - begin));
    if (isStopWord(word)) continue;
    if (stem)
      word = stemWord(word);
    else if (word.size() < 2)
      return 0;
    const std::size_t length = std::min<std::size_t>(word.size(), kMaxLookupWord);
    std::memcpy(slots[stored].text, word.data(), length);
    slots[stored].text[length] = '\0';
    ++stored;
  }
  return stored;
}

}  // namespace zorad
