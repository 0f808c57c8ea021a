#include "lexicon/keyword_builder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>

#include "kb/le_bytes.h"
#include "kb/records.h"
#include "lexicon/keyword_records.h"
#include "lexicon/keyword_text.h"
#include "lexicon/word_stemmer.h"

namespace zorad {
namespace {

struct KeyEntry {
  std::set<std::int16_t> hits;  // distinct and ascending, as lookups expect
  std::uint8_t mask = 0;
};

// std::string orders by unsigned bytes, the order lookups search in.
using KeyTable = std::map<std::string, KeyEntry>;

}  // namespace

std::string keywordKeyOf(const std::string& word) {
  std::string lower(word.c_str());
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower.empty() || isStopWord(lower)) return {};
  std::string key = stemWord(lower);
  if (key.size() > static_cast<std::size_t>(kwrec::kMaxKeyLength)) key.resize(kwrec::kMaxKeyLength);
  return key;
}

namespace {

// The text as its words are keyed: up to a NUL, '_' and ';' as spaces (a typed ';' always
// separates entries, so it can never be inside a word the user looks up), then normalized.
std::string textForKeys(const std::string& text) {
  std::string t(text.c_str());
  for (char& c : t)
    if (c == '_' || c == ';') c = ' ';
  normalizeKeywordText(t);
  return t;
}

}  // namespace

std::vector<std::string> keywordKeysOfText(const std::string& text) {
  const std::string t = textForKeys(text);
  std::vector<std::string> keys;
  std::size_t p = 0;
  while (p < t.size()) {
    while (p < t.size() && t[p] == ' ') ++p;
    std::size_t end = p;
    while (end < t.size() && t[end] != ' ') ++end;
    if (end > p) {
      std::string key = keywordKeyOf(t.substr(p, end - p));
      if (!key.empty()) keys.push_back(std::move(key));
    }
    p = end;
  }
  return keys;
}

std::vector<std::string> keywordPartKeysOfText(const std::string& text) {
  const std::string t = textForKeys(text);
  std::vector<std::string> keys;
  std::size_t p = 0;
  while (p < t.size()) {
    std::size_t end = t.find(' ', p);
    if (end == std::string::npos) end = t.size();
    const std::string word = t.substr(p, end - p);
    p = end + 1;
    if (word.find('-') == std::string::npos) continue;
    // The first part begins the whole word's key already, unless it is one character, which is
    // looked up whole ("t" of "T-wave").
    std::size_t q = word.find('-') == 1 ? 0 : word.find('-') + 1;
    while (q <= word.size()) {
      std::size_t dash = word.find('-', q);
      if (dash == std::string::npos) dash = word.size();
      if (dash > q) {
        std::string key = keywordKeyOf(word.substr(q, dash - q));
        if (!key.empty()) keys.push_back(std::move(key));
      }
      q = dash + 1;
    }
  }
  return keys;
}

std::string buildKeywordFiles(const std::vector<KeywordSource>& texts, KeywordFiles& out) {
  out = {};
  std::array<KeyTable, kwrec::kBlockCount> blocks;
  for (const KeywordSource& source : texts) {
    if (source.codeIndex < 0)
      return "A keyword text names the negative code index " + std::to_string(source.codeIndex) + ".";
    std::vector<std::string> keys = keywordKeysOfText(source.text);
    for (std::string& part : keywordPartKeysOfText(source.text)) keys.push_back(std::move(part));
    for (const std::string& key : keys) {
      KeyEntry& entry = blocks[kwrec::blockOf(static_cast<unsigned char>(key[0]))][key];
      entry.hits.insert(source.codeIndex);
      entry.mask |= source.lexiconMask;
    }
  }

  std::size_t keyRecords = 0, hitEntries = 0;
  for (const KeyTable& block : blocks) {
    keyRecords += block.size() + 1;
    for (const auto& [key, entry] : block) hitEntries += entry.hits.size();
  }
  if (hitEntries > static_cast<std::size_t>(kwrec::kMaxHitEntries))
    return "The keyword dictionary needs " + std::to_string(hitEntries) + " entries in " + kbfile::kwtxt +
           "; at most " + std::to_string(kwrec::kMaxHitEntries) + " fit.";
  const std::size_t keyBytes = keyRecords * kwrec::kRecordSize;
  if (keyBytes > kMaxKbFileSize)
    return std::string("The keyword dictionary's ") + kbfile::kwKey + " would have " + std::to_string(keyBytes) +
           " bytes; at most " + std::to_string(kMaxKbFileSize) + " are allowed.";

  out.kwKey.assign(keyBytes, 0);
  out.kwtxt.assign(hitEntries * kwrec::kHitEntrySize, 0);
  std::uint8_t* record = out.kwKey.data();
  std::uint16_t next = 0;
  for (const KeyTable& block : blocks) {
    le::putS16(record + kwrec::hitCount, static_cast<std::int16_t>(block.size() + 1));
    record += kwrec::kRecordSize;
    for (const auto& [key, entry] : block) {
      std::memcpy(record + kwrec::keyText, key.data(), key.size());
      le::putU16(record + kwrec::firstHit, next);
      record[kwrec::lexiconMask] = entry.mask;
      le::putS16(record + kwrec::hitCount, static_cast<std::int16_t>(entry.hits.size()));
      for (std::int16_t hit : entry.hits) {
        le::putS16(out.kwtxt.data() + next * kwrec::kHitEntrySize, hit);
        ++next;
      }
      record += kwrec::kRecordSize;
    }
  }
  return {};
}

}  // namespace zorad
