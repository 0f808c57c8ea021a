#include "lexicon/search_ranking.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "kb/descriptions.h"
#include "lexicon/keyword_builder.h"
#include "lexicon/keyword_search.h"
#include "lexicon/keyword_text.h"
#include "lexicon/lexicon_context.h"
#include "lexicon/relation_search.h"
#include "lexicon/selection.h"
#include "lexicon/word_stemmer.h"

namespace zorad {
namespace {

// How well one position of the typed words reached a code; the smaller the better.
enum Score : int {
  ownWord = 0,
  wordAbove = 1,
  oneWayTerm = 2,
  relatedTerm = 3,
  beginning = 4,
  notReached = 5,
};

MatchKind kindOf(int score) {
  if (score <= wordAbove) return MatchKind::word;
  if (score == oneWayTerm) return MatchKind::abbreviation;
  if (score == relatedTerm) return MatchKind::synonym;
  return MatchKind::prefix;
}

// The words of a term, as searched.
std::vector<std::string_view> termWords(std::string_view term) {
  std::vector<std::string_view> out;
  std::size_t p = 0;
  while (p < term.size()) {
    std::size_t end = term.find(' ', p);
    if (end == std::string_view::npos) end = term.size();
    if (end > p) out.push_back(term.substr(p, end - p));
    p = end + 1;
  }
  return out;
}

// One entry's typed words, grouped as the search groups them, with what each position is
// searched by.
struct TypedEntry {
  std::vector<std::string> words;  // stemmed, as looked up
  std::vector<std::string> literal;  // as typed, lower case, stop words left out
  std::vector<RelationPosition> positions;
};

std::vector<TypedEntry> typedEntries(LexiconContext& s, const std::string& typed) {
  std::vector<TypedEntry> out;
  char entries[kMaxEntries][kEntryBytes];
  const int count = splitEntryString(typed.c_str(), entries);
  for (int i = 0; i < count; ++i) {
    KeywordSlot w[kMaxEntryWords];
    const int maximum = s.wordRelationsEnabled ? kMaxRelationWords : kMaxEntryWords;
    const int n = tokenizeKeywords(entries[i], w, maximum, true);
    if (n <= 0 || n > maximum) continue;
    TypedEntry e;
    for (int k = 0; k < n; ++k) e.words.emplace_back(w[k].text);
    std::string text = entries[i];
    normalizeKeywordText(text);
    for (std::string_view t : termWords(text))
      if (!isStopWord(t)) e.literal.emplace_back(t);
    if (s.wordRelationsEnabled) {
      e.positions = relationPositions(s, w, n);
    } else {
      for (int k = 0; k < n; ++k) e.positions.push_back({k, k, {{e.words[static_cast<std::size_t>(k)]}, false}, false});
    }
    out.push_back(std::move(e));
  }
  return out;
}

// The codes above a code that give keys (two levels or more, not the frame groups), and those
// with the one-level category and the frame group too (for the path shown).
std::vector<std::int16_t> ancestors(const LexiconContext& s, std::int16_t code, bool keyed) {
  const KnowledgeBase& kb = s.kb;
  const std::uint8_t* c = kb.codeBytes(code);
  const int length = codeLength(c);
  const bool frame = kb.isFrameCode(code);
  std::vector<std::int16_t> out;
  for (int k = keyed ? (frame ? 3 : 2) : 1; k < length; ++k) {
    std::uint8_t key[7] = {};
    std::copy(c, c + k, key);
    const std::int16_t a = kb.findCode(key, k + 1);
    if (a >= 0) out.push_back(a);
  }
  return out;
}

std::string keyedText(LexiconContext& s, std::int16_t code) {
  std::string t = getDescription(s, code);
  const std::size_t range = t.find("===");
  if (range != std::string::npos) t.resize(range);
  return t;
}

bool anyBeginsWith(const std::vector<std::string>& keys, std::string_view w) {
  return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return k.compare(0, w.size(), w) == 0; });
}

bool has(const std::vector<std::string>& keys, std::string_view w) {
  return std::find(keys.begin(), keys.end(), w) != keys.end();
}

// A term searched as an alternative reaches the keys when each of its words begins one of them.
bool reaches(const std::vector<std::string>& keys, const std::string& term) {
  for (std::string_view w : termWords(term))
    if (!anyBeginsWith(keys, w)) return false;
  return true;
}

// How many words of the code's own text neither a typed word nor a term that reaches the code
// begins: none for the line that is the term itself.
int wordsBeside(const std::vector<TypedEntry>& entries, const std::vector<std::string>& own,
                const std::vector<std::string>& all, bool measured) {
  // Units and numbers ("mg/dl", "10") are no words a user leaves out, nor the blood a measured
  // value is taken from: "creatinine" is the serum creatinine before the urine creatinine.
  static const std::vector<std::string> specimen = {stemWord(std::string("serum")), stemWord(std::string("plasma")), stemWord(std::string("blood"))};
  auto word = [&](const std::string& k) {
    if (measured && std::find(specimen.begin(), specimen.end(), k) != specimen.end()) return false;
    const bool letters = std::any_of(k.begin(), k.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    return letters && std::none_of(k.begin(), k.end(), [](char c) { return c == '/' || c == '%' || (c & 0x80); });
  };
  std::vector<bool> covered(own.size(), false);
  for (std::size_t i = 0; i < own.size(); ++i) covered[i] = !word(own[i]);
  // A hyphenated word is covered by a word that begins it or one of its parts ("wave" of "t-wav").
  auto begins = [](const std::string& key, std::string_view w) {
    if (key.compare(0, w.size(), w) == 0) return true;
    for (std::size_t dash = key.find('-'); dash != std::string::npos; dash = key.find('-', dash + 1))
      if (key.compare(dash + 1, w.size(), w) == 0) return true;
    return false;
  };
  auto cover = [&](std::string_view w) {
    for (std::size_t i = 0; i < own.size(); ++i)
      if (begins(own[i], w)) covered[i] = true;
  };
  for (const TypedEntry& e : entries) {
    for (const std::string& w : e.words) cover(w);
    for (const RelationPosition& p : e.positions)
      for (const std::string& alt : p.expansion.alternatives)
        if (reaches(all, alt))
          for (std::string_view w : termWords(alt)) cover(w);
  }
  return static_cast<int>(std::count(covered.begin(), covered.end(), false));
}

// The typed words, as typed, that stand whole in the text: "sinusitis" is in "acute bacterial
// sinusitis" as typed, while the stem it shares with "sick sinus syndrome" is not all it is.
int literalWords(const std::vector<TypedEntry>& entries, const std::string& text) {
  std::string t = text;
  normalizeKeywordText(t);
  const std::vector<std::string_view> words = termWords(t);
  int best = 0;
  for (const TypedEntry& e : entries) {
    int n = 0;
    for (const std::string& w : e.literal) n += std::find(words.begin(), words.end(), w) != words.end() ? 1 : 0;
    best = std::max(best, n);
  }
  return best;
}

struct CodeKeys {
  std::vector<std::string> own, all;  // all: its own and those of the codes above it
  std::vector<std::string> reach;     // all and the later parts of their hyphenated words
};

int positionScore(const TypedEntry& e, const RelationPosition& p, const CodeKeys& k) {
  bool inOwn = true, inAll = true, begins = true;
  std::string typed;
  for (int i = p.from; i <= p.to; ++i) {
    const std::string& w = e.words[static_cast<std::size_t>(i)];
    typed += (i > p.from ? " " : "") + w;
    inOwn = inOwn && has(k.own, w);
    inAll = inAll && has(k.all, w);
    begins = begins && anyBeginsWith(k.reach, w);
  }
  if (inOwn) return ownWord;
  if (inAll) return wordAbove;
  for (const std::string& alt : p.expansion.alternatives)
    if (alt != typed && reaches(k.reach, alt)) return p.oneWay ? oneWayTerm : relatedTerm;
  return begins ? beginning : notReached;
}

}  // namespace

std::string_view matchKindName(MatchKind kind) {
  switch (kind) {
    case MatchKind::word: return "word";
    case MatchKind::abbreviation: return "abbreviation";
    case MatchKind::synonym: return "synonym";
    case MatchKind::prefix: return "prefix";
  }
  return "prefix";
}

std::vector<RankedCode> rankFoundCodes(LexiconContext& s, const std::string& typed, const std::vector<std::int16_t>& codes) {
  // The relations are read before the texts: the two never share memory.
  const std::vector<TypedEntry> entries = typedEntries(s, typed);
  std::map<std::int16_t, std::vector<std::string>> keysOf;
  auto keys = [&](std::int16_t c) -> const std::vector<std::string>& {
    auto it = keysOf.find(c);
    if (it == keysOf.end()) it = keysOf.emplace(c, keywordKeysOfText(keyedText(s, c))).first;
    return it->second;
  };
  std::map<std::int16_t, std::vector<std::string>> partsOf;
  auto partKeys = [&](std::int16_t c) -> const std::vector<std::string>& {
    auto it = partsOf.find(c);
    if (it == partsOf.end()) it = partsOf.emplace(c, keywordPartKeysOfText(keyedText(s, c))).first;
    return it->second;
  };
  const KnowledgeBase& kb = s.kb;
  auto codeKeys = [&](std::int16_t c) {
    CodeKeys k;
    k.own = keys(c);
    k.all = k.own;
    for (std::int16_t a : ancestors(s, c, true)) {
      const std::vector<std::string>& above = keys(a);
      k.all.insert(k.all.end(), above.begin(), above.end());
    }
    // The later parts of hyphenated words reach a code as beginnings do: "wave" finds "T-wave",
    // after the lines that have the word whole.
    k.reach = k.all;
    for (std::int16_t a : ancestors(s, c, true)) {
      const std::vector<std::string>& above = partKeys(a);
      k.reach.insert(k.reach.end(), above.begin(), above.end());
    }
    const std::vector<std::string>& ownParts = partKeys(c);
    k.reach.insert(k.reach.end(), ownParts.begin(), ownParts.end());
    return k;
  };
  // A qualifier word that none of the codes has was left out by the search, and is by the
  // ranking too.
  std::vector<std::vector<bool>> leftOut;
  for (const TypedEntry& e : entries) {
    std::vector<bool> out(e.positions.size(), false);
    for (std::size_t q = 0; q < e.positions.size(); ++q) {
      const RelationPosition& p = e.positions[q];
      bool qualifiers = true;
      for (int i = p.from; i <= p.to; ++i) {
        const std::string& w = e.words[static_cast<std::size_t>(i)];
        qualifiers = qualifiers && (isQualifierWord(w) || isNegatingWord(w));
      }
      out[q] = qualifiers && std::none_of(codes.begin(), codes.end(), [&](std::int16_t c) {
                 return positionScore(e, p, codeKeys(c)) < notReached;
               });
    }
    leftOut.push_back(std::move(out));
  }

  const bool bedside = std::any_of(codes.begin(), codes.end(), [&](std::int16_t c) {
    const std::uint8_t category = kb.codeBytes(c)[0];
    return !kb.isFrameCode(c) && (category == 1 || category == 6);
  });

  struct Sorted {
    RankedCode r;
    int score, literal;
    bool unnamedTest;
    int depth;
    bool yesNo;
    int words;
    float prior;
  };
  std::vector<Sorted> sorted;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::int16_t c = codes[i];
    const CodeKeys k = codeKeys(c);
    int best = notReached;
    for (std::size_t n = 0; n < entries.size(); ++n) {
      const TypedEntry& e = entries[n];
      int worst = ownWord;
      for (std::size_t q = 0; q < e.positions.size(); ++q)
        if (!leftOut[n][q]) worst = std::max(worst, positionScore(e, e.positions[q], k));
      best = std::min(best, worst);
    }
    // Findings are what is entered: a disease counts one level deeper, an intermediate decision,
    // worked out from findings, two.
    const bool frame = kb.isFrameCode(c);
    const int below = frame ? ((kb.codeFlags(c) & codeflag::nestedFrame) ? 2 : 1) : 0;
    // A test's name is typed for its measured value rather than for a yes/no result of its depth.
    const bool yesNo = !frame && kb.valueKind(c) != 1;
    // Of lines alike in all else, a test's result is meant when the words name the test; the
    // history or the examination otherwise ("splenomegaly" the spleen felt, not the ultrasound's).
    const std::uint8_t category = kb.codeBytes(c)[0];
    bool unnamedTest = bedside && !frame && category != 1 && category != 6;
    for (std::int16_t a : ancestors(s, c, true))
      for (const TypedEntry& e : entries)
        for (const std::string& w : e.words)
          if (unnamedTest && anyBeginsWith(keys(a), w)) unnamedTest = false;
    // Of diseases reached alike, the commoner is the likelier meant.
    const std::int16_t f = frame ? kb.frameOfCode(c) : std::int16_t(-1);
    // A finding stands before every disease here (a prior is at most 1).
    const float prior = !frame ? 2.0f : f >= 0 && kb.frameKind(f) == framekind::bayesian ? kb.framePrior(f) : 0.0f;
    sorted.push_back({{c, kindOf(best), static_cast<int>(i)}, best, -literalWords(entries, keyedText(s, c)), unnamedTest,
                      codeLength(kb.codeBytes(c)) + below, yesNo, wordsBeside(entries, k.own, k.reach, !yesNo && !frame), -prior});
  }
  auto key = [](const Sorted& a) { return std::tie(a.score, a.literal, a.depth, a.yesNo, a.prior, a.words, a.unnamedTest); };
  std::stable_sort(sorted.begin(), sorted.end(), [&](const Sorted& a, const Sorted& b) { return key(a) < key(b); });
  std::vector<RankedCode> out;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    RankedCode r = sorted[i].r;
    r.tier = i > 0 && key(sorted[i]) == key(sorted[i - 1]) ? out.back().tier : static_cast<int>(i);
    out.push_back(r);
  }
  return out;
}

std::vector<RankedCode> bestFirst(LexiconContext& s, const std::string& typed, const std::vector<std::int16_t>& codes) {
  std::vector<RankedCode> ranked = rankFoundCodes(s, typed, codes);
  if (ranked.empty()) return ranked;
  std::vector<RankedCode> out(ranked.size());
  for (const RankedCode& r : ranked) out[static_cast<std::size_t>(r.position)] = r;
  std::rotate(out.begin(), out.begin() + ranked.front().position, out.begin() + ranked.front().position + 1);
  return out;
}

std::vector<std::int16_t> offeredCodes(LexiconContext& s, const std::vector<std::int16_t>& found) {
  std::vector<std::int16_t> codes;
  for (std::int16_t c : found)
    for (std::int16_t candidate : candidateCodes(s, c))
      if (std::find(codes.begin(), codes.end(), candidate) == codes.end()) codes.push_back(candidate);
  sortInEntryOrder(s, codes);
  return codes;
}

std::vector<std::string> parentTexts(LexiconContext& s, std::int16_t code) {
  std::vector<std::string> out;
  for (std::int16_t a : ancestors(s, code, false)) out.push_back(getDescription(s, a));
  return out;
}

int revealLine(LexiconContext& s, std::vector<SelectionLine>& lines, std::int16_t code) {
  const KnowledgeBase& kb = s.kb;
  const std::uint8_t* c = kb.codeBytes(code);
  const bool frame = kb.isFrameCode(code);
  auto leadsTo = [&](const SelectionLine& l) {
    if (frame) return kb.isFrameCode(l.codeIndex) && l.state == linestate::heading;
    const std::uint8_t* b = kb.codeBytes(l.codeIndex);
    const int n = codeLength(b);
    return !kb.isFrameCode(l.codeIndex) && n < codeLength(c) && std::equal(b, b + n, c);
  };
  // Each expansion shows a deeper level; the code table is at most six levels deep.
  for (int round = 0; round <= 6; ++round) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].codeIndex == code && !(frame && lines[i].state == linestate::heading)) return static_cast<int>(i);
    int deepest = -1;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].expandable && !lines[i].expanded && leadsTo(lines[i])) deepest = static_cast<int>(i);
    if (deepest < 0 || !expandLine(s, lines, deepest)) return -1;
  }
  return -1;
}

}  // namespace zorad
