#include "lexicon/relation_search.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "kb/messages.h"
#include "lexicon/keyword_dictionary.h"
#include "lexicon/keyword_text.h"
#include "lexicon/lexicon_context.h"
#include "lexicon/word_relation_records.h"

namespace zorad {
namespace {

using Field = std::array<char, relrec::kWordBytes>;

Field field(std::string_view w) {
  Field f{};
  std::memcpy(f.data(), w.data(), std::min<std::size_t>(w.size(), relrec::kWordBytes));
  return f;
}

int compareBytes(const char* a, const std::uint8_t* b, int n) {
  return std::memcmp(a, b, static_cast<std::size_t>(n));
}

// The tables are freed with the dictionary; asking for a key record brings both back.
bool tablesReady(LexiconContext& s) {
  keyBlockRecordCount(s, 0);
  return s.wordRelations.loaded();
}

struct Matches {
  std::int32_t first = 0, count = 0;
};

// Every record the comparison calls equal: a binary search, then its equal neighbours.
template <typename Compare>
Matches equalRange(std::int32_t records, Compare compare) {
  std::int32_t low = 0, high = records - 1;
  while (low <= high) {
    const std::int32_t probe = low + (high - low) / 2;
    const int order = compare(probe);
    if (order < 0) {
      high = probe - 1;
    } else if (order > 0) {
      low = probe + 1;
    } else {
      std::int32_t first = probe, last = probe;
      while (first > 0 && compare(first - 1) == 0) --first;
      while (last + 1 < records && compare(last + 1) == 0) ++last;
      return {first, last - first + 1};
    }
  }
  return {};
}

std::vector<std::int32_t> entriesOf(Matches m) {
  std::vector<std::int32_t> out;
  for (std::int32_t e = m.first; e < m.first + m.count; ++e) out.push_back(e);
  return out;
}

// One word matches on its first n bytes (n its length under 9, else 8); each word of a phrase on
// its length cut to 4, one more when it is shorter than 3, so short words match whole.
std::vector<std::int32_t> matchingEntries(const WordRelations& r, const std::vector<std::string>& words) {
  if (words.size() == 1) {
    const Field w = field(words[0]);
    const int n = words[0].size() < 9 ? static_cast<int>(words[0].size()) : 8;
    return entriesOf(equalRange(r.wordCount, [&](std::int32_t e) {
      return compareBytes(w.data(), r.words.data + e * relrec::word + relrec::wordText, n);
    }));
  }
  Field w[relrec::kMaxTermWords];
  int n[relrec::kMaxTermWords];
  for (int i = 0; i < relrec::kMaxTermWords; ++i) {
    const std::string_view word = i < static_cast<int>(words.size()) ? std::string_view(words[static_cast<std::size_t>(i)]) : "";
    w[i] = field(word);
    n[i] = std::min<int>(static_cast<int>(word.size()), 4) + (word.size() < 3 ? 1 : 0);
  }
  // The phrases are sorted by their whole words, so the later words of those whose first words
  // share the typed beginning are in no order: the first word is searched, the others tested.
  const Matches first = equalRange(r.phraseCount, [&](std::int32_t e) {
    return compareBytes(w[0].data(), r.phrases.data + e * relrec::phrase, n[0]);
  });
  std::vector<std::int32_t> out;
  for (std::int32_t e = first.first; e < first.first + first.count; ++e) {
    const std::uint8_t* rec = r.phrases.data + e * relrec::phrase;
    bool same = true;
    for (int i = 1; i < relrec::kMaxTermWords && same; ++i)
      same = compareBytes(w[i].data(), rec + i * relrec::kWordBytes, n[i]) == 0;
    if (same) out.push_back(e);
  }
  return out;
}

// The entry that is the word itself.
Matches wholeWordEntry(const WordRelations& r, std::string_view word) {
  const Field w = field(word);
  return equalRange(r.wordCount, [&](std::int32_t e) {
    return compareBytes(w.data(), r.words.data + e * relrec::word + relrec::wordText, relrec::kWordBytes);
  });
}

std::string phraseText(const WordRelations& r, std::int32_t e) {
  std::string t = std::string(phraseWord(r, e, 0)) + " " + std::string(phraseWord(r, e, 1));
  if (!phraseWord(r, e, 2).empty()) t += " " + std::string(phraseWord(r, e, 2));
  return t;
}

// The group position naming the entry, from the link's position on; -1 when not within reach.
std::int32_t findInGroups(const WordRelations& r, std::int32_t from, std::int32_t entry, bool isPhrase) {
  const std::int32_t end = std::min(r.groupCount, from + kMaxGroupScan);
  for (std::int32_t p = from; p < end; ++p)
    if (groupEntry(r, p) == entry && groupIsPhrase(r, p) == isPhrase) return p;
  return -1;
}

std::int32_t groupHead(const WordRelations& r, std::int32_t p) {
  while (p > 0 && groupLevel(r, p) == relrec::kMemberLevel) --p;
  return p;
}

struct Link {
  std::uint8_t level;
  std::int32_t entry;
  std::int32_t position;  // where the scan for the entry begins
};

std::string joined(const KeywordSlot* words, int from, int to) {
  std::string t;
  for (int i = from; i <= to; ++i) t += (i > from ? " " : "") + std::string(words[i].text);
  return t;
}

}  // namespace

std::vector<std::string> splitTerm(LexiconContext& s, std::string_view term) {
  std::vector<std::string> words;
  std::size_t p = 0;
  while (p < term.size()) {
    while (p < term.size() && term[p] == ' ') ++p;
    if (p == term.size()) break;
    std::size_t end = term.find(' ', p);
    if (end == std::string_view::npos) end = term.size();
    if (words.size() == relrec::kMaxTermWords) {
      s.messenger.showInfo("This string has too many words.  A maximum of three words are allowed.");
      return {};
    }
    words.emplace_back(term.substr(p, std::min<std::size_t>(end - p, relrec::kWordBytes)));
    p = end;
  }
  return words;
}

std::vector<std::string> relatedTerms(LexiconContext& s, std::string_view term, bool whole) {
  const std::vector<std::string> words = splitTerm(s, term);
  if (words.empty()) return {};
  if (!tablesReady(s)) return {std::string(kNoRelationsMark)};
  const WordRelations& r = s.wordRelations;
  const bool isPhrase = words.size() > 1;
  const std::vector<std::int32_t> m = whole && !isPhrase ? entriesOf(wholeWordEntry(r, words[0])) : matchingEntries(r, words);
  if (m.size() > static_cast<std::size_t>(kMaxMatchingEntries)) {
    s.messenger.showInfo("This keyword is too general.  Please use something more specific.");
    return {};
  }
  if (m.empty()) return {std::string(kNoRelationsMark)};

  std::vector<Link> links;
  for (std::size_t k = 0; k < m.size() && links.size() < kMaxRelationLinks; ++k) {
    const std::int32_t e = m[k];
    const std::int32_t first = isPhrase ? phraseFirstLink(r, e) : wordFirstLink(r, e);
    const std::int32_t count = isPhrase ? phraseLinkCount(r, e) : wordLinkCount(r, e);
    for (std::int32_t k = 0; k < count && links.size() < kMaxRelationLinks; ++k) {
      const std::int32_t from = linkPosition(r, first + k);
      const std::int32_t at = findInGroups(r, from, e, isPhrase);
      if (at < 0) continue;
      const std::uint8_t level = groupLevel(r, groupHead(r, at));
      auto same = std::find_if(links.begin(), links.end(), [&](const Link& l) { return l.position == from; });
      if (same == links.end())
        links.push_back({level, e, from});
      else if (level < same->level)
        *same = {level, e, from};
    }
  }

  std::vector<std::string> terms;
  for (auto l = links.rbegin(); l != links.rend() && terms.size() < kMaxRelatedTerms; ++l) {
    const std::int32_t at = findInGroups(r, l->position, l->entry, isPhrase);
    if (at < 0) continue;
    const std::int32_t head = groupHead(r, at);
    for (std::int32_t p = head; p < r.groupCount && terms.size() < kMaxRelatedTerms; ++p) {
      if (p > head && groupLevel(r, p) <= groupLevel(r, head)) break;
      const std::int32_t e = groupEntry(r, p);
      if (groupIsPhrase(r, p)) {
        if (phraseHitCount(r, e) > 0) terms.push_back(phraseText(r, e));
      } else if (wordInDictionary(r, e)) {
        terms.emplace_back(relationWord(r, e));
      }
    }
  }
  if (terms.size() >= kMaxRelatedTerms)
    s.messenger.showInfo(
        "The relations search reached the allowed maximum. This term brings up over 200 relations.");
  return terms;
}

Expansion expandTerm(LexiconContext& s, std::string_view term, bool whole) {
  Expansion x;
  std::vector<std::string> terms = relatedTerms(s, term, whole);
  x.related = terms.size() > 1 || (terms.size() == 1 && terms[0] != kNoRelationsMark);
  if (x.related) {
    x.alternatives = std::move(terms);
    if (std::find(x.alternatives.begin(), x.alternatives.end(), term) == x.alternatives.end())
      x.alternatives.emplace_back(term);
  } else {
    x.alternatives.emplace_back(term);
  }
  return x;
}

void phraseHits(LexiconContext& s, std::string_view phrase, std::vector<std::int16_t>& out) {
  const std::vector<std::string> words = splitTerm(s, phrase);
  if (words.size() < 2 || !tablesReady(s)) return;
  const WordRelations& r = s.wordRelations;
  Field w[relrec::kMaxTermWords] = {};
  for (std::size_t i = 0; i < words.size(); ++i) w[i] = field(words[i]);
  const Matches m = equalRange(r.phraseCount, [&](std::int32_t e) {
    return compareBytes(w[0].data(), r.phrases.data + e * relrec::phrase, relrec::kMaxTermWords * relrec::kWordBytes);
  });
  if (m.count == 0) return;
  const std::int32_t first = phraseFirstHit(r, m.first), count = phraseHitCount(r, m.first);
  // The link step checked every phrase's hits against the list.
  for (std::int32_t k = 0; k < count && first + k < r.hitCount && out.size() < kMaxSearchHits; ++k)
    out.push_back(relationHit(r, first + k));
}

bool isOneWayWord(LexiconContext& s, std::string_view word) {
  if (word.empty() || !tablesReady(s)) return false;
  const WordRelations& r = s.wordRelations;
  const Matches m = wholeWordEntry(r, word);
  for (std::int32_t e = m.first; e < m.first + m.count; ++e)
    for (std::int32_t k = 0; k < wordLinkCount(r, e); ++k) {
      const std::int32_t at = findInGroups(r, linkPosition(r, wordFirstLink(r, e) + k), e, false);
      if (at >= 0 && groupLevel(r, at) == relrec::kBroaderLevel) return true;
    }
  return false;
}

std::vector<RelationPosition> relationPositions(LexiconContext& s, const KeywordSlot* w, int n) {
  // Each phrase is tested once, in the order the rules ask, and used as its test found it.
  std::map<std::pair<int, int>, Expansion> tested;
  auto oneCharacter = [&](int from, int to) { return from == to && std::strlen(w[from].text) < 2; };
  auto expansion = [&](int from, int to) -> const Expansion& {
    auto it = tested.find({from, to});
    if (it == tested.end())
      it = tested.emplace(std::make_pair(from, to), expandTerm(s, joined(w, from, to), oneCharacter(from, to))).first;
    return it->second;
  };
  auto passes = [&](int from, int to) { return expansion(from, to).related; };

  // Positions by number: each a phrase (from, to) or a single word (from == to).
  std::map<int, std::pair<int, int>> at;
  auto put = [&](int number, int from, int to) { at[number] = {from, to}; };
  auto words = [&](std::initializer_list<std::pair<int, int>> numberAndWord) {
    for (auto [number, word] : numberAndWord) put(number, word, word);
  };
  if (n >= 3 && passes(0, 2)) {
    put(1, 0, 2);
    if (n == 4) words({{2, 3}});
    if (n == 5) {
      if (passes(3, 4)) put(2, 3, 4);
      else words({{2, 3}, {3, 4}});
    }
  } else if (n >= 4 && passes(1, 3)) {
    put(2, 1, 3);
    words({{1, 0}});
    if (n == 5) words({{3, 4}});
  } else if (n == 5 && passes(2, 4)) {
    put(3, 2, 4);
    if (passes(0, 1)) put(1, 0, 1);
    else words({{1, 0}, {2, 1}});
  } else if (n >= 2 && passes(0, 1)) {
    put(1, 0, 1);
    if (n == 3) words({{2, 2}});
    if (n == 4) {
      if (passes(2, 3)) put(2, 2, 3);
      else words({{2, 2}, {3, 3}});
    }
    if (n == 5) {
      if (passes(2, 3)) {
        put(2, 2, 3);
        words({{3, 4}});
      } else if (passes(3, 4)) {
        words({{2, 2}});
        put(3, 3, 4);
      } else {
        words({{2, 2}, {3, 3}, {4, 4}});
      }
    }
  } else if (n >= 3 && passes(1, 2)) {
    put(2, 1, 2);
    words({{1, 0}});
    if (n == 4) words({{3, 3}});
    if (n == 5) {
      if (passes(3, 4)) put(3, 3, 4);
      else words({{3, 3}, {4, 4}});
    }
  } else if (n >= 4 && passes(2, 3)) {
    put(3, 2, 3);
    words({{1, 0}, {2, 1}});
    if (n == 5) words({{4, 4}});
  } else if (n == 5 && passes(3, 4)) {
    put(4, 3, 4);
    words({{1, 0}, {2, 1}, {3, 2}});
  } else {
    for (int i = 0; i < n; ++i) put(i + 1, i, i);
  }


  std::vector<RelationPosition> positions;
  for (const auto& [number, range] : at) {
    RelationPosition p{range.first, range.second, expansion(range.first, range.second), false};
    // A one-way word typed whole leads only where it leads itself, not where every relation
    // word it begins leads.
    p.oneWay = p.from == p.to && p.expansion.related && isOneWayWord(s, w[p.from].text);
    if (p.oneWay) p.expansion = expandTerm(s, w[p.from].text, true);
    p.oneWay = p.oneWay || oneCharacter(p.from, p.to);
    positions.push_back(std::move(p));
  }
  return positions;
}

int relationSearch(LexiconContext& s, const char* entry, KeywordFilter filter, KeywordSearchResult& out) {
  char text[kEntryBytes];
  std::snprintf(text, sizeof text, "%s", entry);
  KeywordSlot w[kMaxRelationWords];
  const int n = tokenizeKeywords(text, w, kMaxRelationWords, true);
  if (n == kTooManyWords) return kSearchRefused;
  // A word of one character is looked up whole ("T wave", "vitamin D"); one that is no key of
  // the dictionary is refused, as it would begin too many.
  for (int i = 0; i < n; ++i)
    if (std::strlen(w[i].text) < 2) {
      std::vector<std::int16_t> whole;
      searchWordWhole(s, w[i].text, whole);
      if (!whole.empty()) continue;
      s.messenger.showInfo("Keywords should be at least 2 characters !");
      return kSearchRefused;
    }
  if (n <= 0) return kSearchNothing;
  const std::vector<RelationPosition> positions = relationPositions(s, w, n);

  // Each position's codes: phrases bring their linked hit lists, words the plain search's codes.
  // A term that an earlier position searched too still counts here: leaving it out would empty
  // the position of "endocarditis" after "infective", whose broader term covers it.
  std::vector<std::vector<std::int16_t>> lists;
  for (const RelationPosition& p : positions) {
    const Expansion& x = p.expansion;
    std::vector<std::int16_t> codes;
    // The typed words themselves find what they find plainly, also where they only begin the
    // words of a phrase the relations know (the hit list of a phrase is its plain search).
    const std::string typed = joined(w, p.from, p.to);
    for (const std::string& alt : x.alternatives) {
      if (p.oneWay && alt == typed)
        searchWordWhole(s, alt, codes);
      else if (alt.find(' ') != std::string::npos && alt != typed)
        phraseHits(s, alt, codes);
      else
        searchEntryPlain(s, alt, codes, false);
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    if (codes.empty()) out.failedWord = x.alternatives.back();
    lists.push_back(std::move(codes));
  }
  std::stable_sort(lists.begin(), lists.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
  std::vector<std::int16_t>& found = lists.front();
  if (found.empty()) return kSearchNothing;
  for (std::size_t k = 1; k < lists.size(); ++k)
    intersectHits(s, found, lists[k].data(), static_cast<int>(lists[k].size()));

  const int accepted = acceptHits(s, found, filter, out);
  return accepted > 0 ? kSearchFound : kSearchNothing;
}

}  // namespace zorad
