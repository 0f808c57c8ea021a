#include "lexicon/keyword_search.h"

#include <algorithm>
#include <cstring>

#include "kb/messages.h"
#include "lexicon/lexicon_context.h"
#include "lexicon/relation_search.h"
#include "lexicon/keyword_dictionary.h"
#include "lexicon/keyword_text.h"

namespace zorad {
namespace {

// Nested frames go at most 16 levels deep; a damaged table that loops must not recurse forever.
constexpr int kMaxFrameDepth = 32;

const std::uint8_t* codeOf(const LexiconContext& s, std::int16_t i) { return s.kb.codeBytes(i); }

// The two codes agree on the shorter one's length: one lies at or below the other.
bool related(const std::uint8_t* a, int aLength, const std::uint8_t* b, int bLength) {
  return std::memcmp(a, b, static_cast<std::size_t>(std::min(aLength, bLength))) == 0;
}

bool openFindingBelow(const LexiconContext& s, std::int16_t frame, int depth) {
  if (depth > kMaxFrameDepth) return false;
  const KnowledgeBase& kb = s.kb;
  const std::int32_t first = kb.frameFirstSlot(frame);
  for (int k = 0; k < kb.frameItemCount(frame); ++k) {
    const std::int16_t code = kb.itemCodeIndex(first + k);
    const std::int16_t nested = kb.isFrameCode(code) ? kb.frameOfCode(code) : std::int16_t(-1);
    if (nested >= 0) {
      if (kb.closenessToTrue(nested) <= 0.99f && kb.closenessToFalse(nested) <= 0.99f &&
          openFindingBelow(s, nested, depth + 1))
        return true;
    } else if (kb.codeStatus(code) == status::notSet) {
      return true;
    }
  }
  return false;
}

// Of related findings only the most general one found is kept: a hit below a stored result is
// dropped, a hit above stored results takes the place of the first and the others go, so that it
// stands once.
bool keepMostGeneral(const LexiconContext& s, std::vector<std::int16_t>& results, std::int16_t hit) {
  const std::uint8_t* h = codeOf(s, hit);
  const int hl = codeLength(h);
  bool agreed = false;
  for (std::size_t k = 0; k < results.size();) {
    const std::uint8_t* r = codeOf(s, results[k]);
    const int rl = codeLength(r);
    if (!related(h, hl, r, rl)) {
      ++k;
      continue;
    }
    if (hl < rl) {
      if (!agreed) {
        results[k++] = hit;
      } else {
        results.erase(results.begin() + static_cast<long>(k));
        continue;
      }
    } else {
      ++k;
    }
    agreed = true;
  }
  return !agreed;
}

bool hasAnswerState(std::uint8_t st) { return (st >= 1 && st <= 5) || st >= 30; }

// The simulation's question rule: the hit becomes its question (the code of its first two
// bytes); refused when that question is answered, or asked already unless open6200 applies.
bool acceptAsQuestion(const LexiconContext& s, std::vector<std::int16_t>& results, std::int16_t& hit, bool allow6200) {
  const KnowledgeBase& kb = s.kb;
  const std::uint8_t* c = codeOf(s, hit);
  const std::uint8_t key[3] = {c[0], c[1], 0};
  const bool is6200 = c[0] == 6 && c[1] == 200;
  const std::int16_t question = kb.findCode(key, 3);
  if (question < 0) return false;
  hit = question;
  if (hasAnswerState(kb.codeStatus(question))) return false;
  if (allow6200 && is6200) return true;
  for (std::int16_t r : results) {
    const std::uint8_t* rc = codeOf(s, r);
    if (rc[0] == key[0] && rc[1] == key[1]) return false;
  }
  return true;
}

bool isSectionWithAnswers(std::uint8_t second) {
  return second == 0 || second == 10 || second == 11 || second == 16 || second == 18;
}

// The search's list has room for 5000 codes; what does not fit is left out.
void appendWithinRoom(std::vector<std::int16_t>& out, const std::vector<std::int16_t>& hits) {
  const std::size_t room = kMaxSearchHits - std::min<std::size_t>(out.size(), kMaxSearchHits);
  out.insert(out.end(), hits.begin(), hits.begin() + static_cast<long>(std::min(hits.size(), room)));
}

}  // namespace

void intersectHits(const LexiconContext& s, std::vector<std::int16_t>& a, const std::int16_t* b, int bCount) {
  std::vector<std::int16_t> kept;
  const int aCount = static_cast<int>(a.size());
  std::vector<int> bLengths(static_cast<std::size_t>(std::max(bCount, 0)));
  for (int j = 0; j < bCount; ++j) bLengths[static_cast<std::size_t>(j)] = codeLength(codeOf(s, b[j]));
  for (int i = 0; i < aCount; ++i) {
    const std::uint8_t* ca = codeOf(s, a[i]);
    const int la = codeLength(ca);
    for (int j = 0; j < bCount; ++j) {
      const int lb = bLengths[static_cast<std::size_t>(j)];
      if (!related(ca, la, codeOf(s, b[j]), lb)) continue;
      const std::int16_t longer = la >= lb ? a[i] : b[j];
      if (kept.size() < static_cast<std::size_t>(kMaxIntersection) &&
          std::find(kept.begin(), kept.end(), longer) == kept.end())
        kept.push_back(longer);
    }
  }
  a = std::move(kept);
}

int searchEntryPlain(LexiconContext& s, std::string entry, std::vector<std::int16_t>& out, bool stem) {
  entry.resize(std::min<std::size_t>(std::strlen(entry.c_str()), kEntryBytes - 1));
  KeywordSlot words[kMaxEntryWords];
  const int n = tokenizeKeywords(entry.data(), words, kMaxEntryWords, stem);
  if (n <= 0 || n > kMaxEntryWords) return kSearchNothing;

  // A word of one character would begin too many keys: it is looked up whole.
  auto lookup = [&](const char* word, std::int16_t* into) {
    return std::strlen(word) < 2 ? lookupWholeKeyword(s, word, into, kMaxWordHits) : lookupKeyword(s, word, into, kMaxWordHits);
  };
  std::vector<std::int16_t> a(kMaxWordHits), b(kMaxWordHits);
  a.resize(static_cast<std::size_t>(lookup(words[0].text, a.data())));
  for (int w = 1; w < n && !a.empty(); ++w) {
    const int bCount = lookup(words[w].text, b.data());
    if (bCount == 0) return kSearchNothing;
    intersectHits(s, a, b.data(), bCount);
  }
  if (a.empty()) return kSearchNothing;
  appendWithinRoom(out, a);
  return kSearchFound;
}

void searchWordWhole(LexiconContext& s, std::string_view word, std::vector<std::int16_t>& out) {
  std::vector<std::int16_t> hits(kMaxWordHits);
  hits.resize(static_cast<std::size_t>(lookupWholeKeyword(s, word, hits.data(), kMaxWordHits)));
  appendWithinRoom(out, hits);
}

bool hasOpenFinding(const LexiconContext& s, std::int16_t frame) { return openFindingBelow(s, frame, 0); }

bool acceptHit(const LexiconContext& s, std::vector<std::int16_t>& results, std::int16_t& hit, KeywordFilter filter) {
  const KnowledgeBase& kb = s.kb;
  const std::uint8_t* c = codeOf(s, hit);
  const int length = codeLength(c);
  const bool frame = c[0] == kFrameCodeByte;
  switch (filter) {
    case KeywordFilter::consultation: {
      if (length <= 1) return false;
      if (!frame) return keepMostGeneral(s, results, hit);
      if (length <= 2) return false;
      for (std::int16_t r : results)
        if (std::memcmp(codeOf(s, r), c, 3) == 0) return false;
      const std::int16_t f = kb.findFrame(c);
      if (f < 0 || kb.closenessToTrue(f) > 0.99f || kb.closenessToFalse(f) > 0.99f) return false;
      return hasOpenFinding(s, f);
    }
    case KeywordFilter::simulation:
      if (c[0] != 1 && !frame && c[1] != 0) return acceptAsQuestion(s, results, hit, true);
      if (c[0] == 1 && !isSectionWithAnswers(c[1])) return acceptAsQuestion(s, results, hit, false);
      if (c[0] == 1) return kb.codeDepth(hit) > 0 && keepMostGeneral(s, results, hit);
      return false;
    case KeywordFilter::caseFindings:
      return (c[0] == 1 || c[0] == 6) && kb.valueKind(hit) != 1 && kb.codeDepth(hit) > 0;
    case KeywordFilter::frames:
      return frame && kb.codeDepth(hit) > 0;
  }
  return false;
}

int acceptHits(LexiconContext& s, const std::vector<std::int16_t>& sortedHits, KeywordFilter filter,
               KeywordSearchResult& out) {
  int accepted = 0;
  for (std::size_t k = 0; k < sortedHits.size(); ++k) {
    if (k > 0 && sortedHits[k] == sortedHits[k - 1]) continue;
    std::int16_t hit = sortedHits[k];
    if (!acceptHit(s, out.results, hit, filter)) continue;
    if (out.results.size() >= static_cast<std::size_t>(kMaxSearchResults)) {
      s.messenger.showInfo(kTooGeneralKeyword);
      out.results.clear();
      out.failedWord = "?";
      return -1;
    }
    out.results.push_back(hit);
    ++accepted;
  }
  return accepted;
}

int searchKeywords(LexiconContext& s, std::string& entryString, KeywordFilter filter, KeywordSearchResult& out) {
  WaitCursor wait(s.messenger);
  out = {};
  char entries[kMaxEntries][kEntryBytes];
  const int count = splitEntryString(entryString.c_str(), entries);

  for (int i = 0; i < count; ++i) {
    const std::size_t before = out.results.size();
    int relationResult = kSearchNothing;
    bool tooGeneral = false;
    auto searchEntry = [&](const char* text) {
      if (s.wordRelationsEnabled) {
        relationResult = relationSearch(s, text, filter, out);
        return relationResult == kSearchFound;
      }
      std::string entry = text;
      normalizeKeywordText(entry);
      std::vector<std::int16_t> raw;
      if (searchEntryPlain(s, entry, raw, true) != kSearchFound) return false;
      std::sort(raw.begin(), raw.end());
      tooGeneral = acceptHits(s, raw, filter, out) < 0;
      return !tooGeneral;
    };
    bool found = searchEntry(entries[i]);
    if (tooGeneral) return kSearchNothing;
    // "Severe headache" is the headache when no line grades it: the words that only grade, time
    // or call a result positive are left out once the whole entry has found nothing.
    if (!found && relationResult != kSearchRefused && out.failedWord != "?") {
      const std::string plain = withoutQualifiers(entries[i]);
      if (!plain.empty()) found = searchEntry(plain.c_str());
      if (tooGeneral) return kSearchNothing;
    }
    // "Negative pregnancy test", "normal EEG": the test's lines, marked as named by their
    // negative result, when no line has the words as typed.
    if (!found && relationResult != kSearchRefused && out.failedWord != "?") {
      const std::string plain = withoutNegation(entries[i]);
      if (!plain.empty() && (found = searchEntry(plain.c_str())))
        out.negated = static_cast<std::uint8_t>(out.negated | (1u << i));
      if (tooGeneral) return kSearchNothing;
    }
    if (!found) {
      entryString = entries[i];
      if (count == 1 || relationResult == kSearchRefused) return i;
      s.messenger.showInfo(std::string("No finding referenced by ") + entries[i] +
                           " was found in Zorad's dictionary.");
    }
    // A more general hit can take the place of several stored ones, so the list may shrink.
    out.entryCounts[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(out.results.size() > before ? out.results.size() - before : 0);
  }
  out.entryCounts[5] = static_cast<std::int16_t>(count);
  return out.results.empty() ? kSearchRefused : kSearchFound;
}

void sortInEntryOrder(const LexiconContext& s, std::vector<std::int16_t>& codes) {
  const KnowledgeBase& kb = s.kb;
  auto key = [&](std::int16_t i) {
    const std::uint8_t* c = kb.codeBytes(i);
    return std::array<std::uint8_t, 7>{c[0], c[1], c[2], kb.codeDepth(i), c[3], c[4], c[5]};
  };
  std::stable_sort(codes.begin(), codes.end(), [&](std::int16_t a, std::int16_t b) { return key(a) < key(b); });
}

}  // namespace zorad
