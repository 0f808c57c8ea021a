// The writer of the keyword dictionary, for the knowledge-base compiler: turns the texts of the
// codes into kwKey.zrd and kwtxt.zrd. Keys are formed from a text exactly as the program turns a
// user's typed words into lookup keys, so every word of a code's text finds that code again.
//
//   std::vector<KeywordSource> texts = {{4, "chest_pain", keywordlexicon::findings}, ...};
//   KeywordFiles files;
//   std::string error = buildKeywordFiles(texts, files);
//   if (!error.empty()) { report error; write nothing; }
//   else { write files.kwKey to ZRDFILES\kwKey.zrd and files.kwtxt to ZRDFILES\kwtxt.zrd; }
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorad {

// lexiconMask bits of a key: in which lexicon list the key is offered.
namespace keywordlexicon {
constexpr std::uint8_t findings = 1;  // the lexicon of the finding entry dialog
constexpr std::uint8_t frames = 2;    // the lexicon of the disease picker
}  // namespace keywordlexicon

// One text that gives keys to a code.
struct KeywordSource {
  std::int16_t codeIndex = 0;  // the code's position in the sorted code table (0 and above)
  // Raw text bytes in code page 1252, '_' standing for a blank (as the knowledge base stores
  // texts). Ends at the first NUL byte if it holds one.
  std::string text;
  std::uint8_t lexiconMask = 0;  // keywordlexicon bits given to every key formed from this text
};

// The two files' bytes, ready to be written as they are.
struct KeywordFiles {
  std::vector<std::uint8_t> kwKey;
  std::vector<std::uint8_t> kwtxt;
};

// The key a word of a text gives: the word lower-cased (A to Z only), stemmed with stemWord and
// cut to 9 characters; empty when the word is a stop word. The word must hold no blanks.
std::string keywordKeyOf(const std::string& word);

// The keys a text gives, in text order, duplicates kept: '_' becomes a blank, the text is
// normalised as typed entries are (normalizeKeywordText), ';' separates words as it separates
// typed entries, stop words are dropped, and each remaining word becomes keywordKeyOf(word).
std::vector<std::string> keywordKeysOfText(const std::string& text);

// The keys of the later parts of a text's hyphenated words ("wave" of "T-wave", "hour" of
// "24-hour"; the first part begins the whole word's key, and is a key of its own only when it is
// one character, as "t" of "T-wave", which is looked up whole), stop words left out: the
// dictionary holds them beside the whole word's key, so that the words typed apart find the line.
std::vector<std::string> keywordPartKeysOfText(const std::string& text);

// Builds both files from the texts (several texts may name the same code).
//   kwKey.zrd: 27 blocks of 18-byte records (block b = keys beginning with 'a' + b, block 26 the
//     rest), each a header whose bytes 16-17 hold the record count N (header included), then the
//     keys in ascending byte order. A key record: keyText (10 bytes, NUL-padded), firstHit (u16,
//     entry position in kwtxt), a zero word, lexiconMask (the OR of the masks of every text
//     giving the key), a zero byte, hitCount (s16).
//   kwtxt.zrd: the hit lists one after the other in key order, each the distinct code indexes
//     of the key in ascending order, 16-bit little-endian.
// Returns "" on success. Otherwise returns the reason (a negative code index, a kwtxt of 32768
// entries or more, either file of 65,536 bytes or more) and leaves out empty.
std::string buildKeywordFiles(const std::vector<KeywordSource>& texts, KeywordFiles& out);

}  // namespace zorad
