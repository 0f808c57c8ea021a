#include "tools/cli/finding_words.h"

#include <algorithm>
#include <cstring>

#include "app/session.h"
#include "case/finding_phrasing.h"
#include "kb/descriptions.h"
#include "kb/format.h"
#include "kb/units.h"
#include "kb/value_limits.h"
#include "lexicon/keyword_search.h"
#include "lexicon/keyword_text.h"
#include "lexicon/search_ranking.h"
#include "lexicon/selection.h"
#include "platform/codepage.h"

namespace zorad::cli {

namespace {

// The stemmed lookup words of a text, as the search forms them.
std::vector<std::string> lookupWords(const std::string& cp1252) {
  std::vector<std::string> out;
  std::string text = cp1252;
  for (char& c : text)
    if (c == '[' || c == ']' || c == '_' || c == '-' || c == '/' || c == '"' || c == '\'') c = ' ';
  // One entry at a time: the tokenizer takes at most an entry's bytes.
  std::size_t at = 0;
  while (at < text.size()) {
    std::string piece = text.substr(at, kEntryBytes - 1);
    at += piece.size();
    const std::size_t cut = piece.find_last_of(' ');
    if (at < text.size() && cut != std::string::npos && cut > 0) {
      at -= piece.size() - cut;
      piece.resize(cut);
    }
    char entry[kEntryBytes] = {};
    std::memcpy(entry, piece.data(), std::min<std::size_t>(piece.size(), kEntryBytes - 1));
    KeywordSlot slots[kMaxEntryWords * 4];
    const int n = tokenizeKeywords(entry, slots, kMaxEntryWords * 4, true);
    for (int i = 0; i < n && i < kMaxEntryWords * 4; ++i) out.emplace_back(slots[i].text);
  }
  return out;
}

struct Weighed {
  std::int16_t code = -1;
  int matched = 0;    // typed words the line's name carries
  int together = 0;   // typed words that follow each other there as they were typed
  int unmatched = 0;  // words of the name no typed word reaches
};

// The words of a measured value's text before its unit and normal range.
std::string withoutUnit(const std::string& text) {
  std::string head = text.substr(0, text.find("==="));
  const std::string unit = findingUnit(head);
  if (!unit.empty()) head = head.substr(0, head.rfind(','));
  return head;
}

// The typed words are looked for in the whole name (a detail's name carries its symptom's
// words); the words not typed are counted in the line's own text only.
Weighed weigh(Session& s, std::int16_t code, const std::vector<std::string>& typed) {
  Weighed w;
  w.code = code;
  const std::vector<std::string> name = lookupWords(withoutUnit(findingName(s, code)));
  const std::vector<std::string> own = lookupWords(withoutUnit(longText(s, code)));
  auto reaches = [](const std::string& t, const std::string& word) { return word.compare(0, t.size(), t) == 0; };
  for (const std::string& t : typed) {
    bool hit = false;
    for (const std::string& word : name) hit = hit || reaches(t, word);
    if (hit) ++w.matched;
  }
  for (std::size_t i = 0; i + 1 < typed.size(); ++i)
    for (std::size_t j = 0; j + 1 < name.size(); ++j)
      if (reaches(typed[i], name[j]) && reaches(typed[i + 1], name[j + 1])) {
        ++w.together;
        break;
      }
  for (const std::string& word : own) {
    bool hit = false;
    for (const std::string& t : typed) hit = hit || reaches(t, word);
    if (!hit) ++w.unmatched;
  }
  return w;
}

// A value typed with a unit can only be meant for a finding whose unit it converts to.
bool takesUnit(Session& s, std::int16_t code, const std::string& unit) {
  if (unit.empty()) return true;
  double out = 0;
  std::string error;
  return toFindingUnit(s, code, 1.0, unit, out, error);
}

bool answerable(const KnowledgeBase& kb, std::int16_t c, bool numeric) {
  if (kb.isFrameCode(c)) return false;
  if (c == kb.ageCode || c == kb.sexCode || c == kb.maleCode || c == kb.femaleCode) return false;
  const std::uint8_t* a = kb.codeBytes(c);
  if (a[1] == 0) return false;  // a category
  if (a[2] == 0 && kb.valueKind(c) != 1 && c + 1 < kb.codeCount) {
    // a two-level heading with its findings below it
    const std::uint8_t* b = kb.codeBytes(static_cast<std::int16_t>(c + 1));
    if (a[0] == b[0] && a[1] == b[1]) return false;
  }
  return (kb.valueKind(c) == 1) == numeric;
}

std::string trimmedText(const std::string& text) {
  const std::size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

std::string lineList(Session& s, const std::vector<std::int16_t>& codes) {
  std::string out;
  for (std::size_t i = 0; i < codes.size() && i < 6; ++i)
    out += (i ? "; " : "") + dottedDecimal(s.kb.codeBytes(codes[i])) + " \"" + cp1252ToUtf8(trimmedText(findingName(s, codes[i]))) + "\"";
  if (codes.size() > 6) out += "; ...";
  return out;
}

}  // namespace

WordsResolution resolveFindingWords(Session& s, const std::string& words, bool numeric, const std::string& unit) {
  WordsResolution r;
  const KnowledgeBase& kb = s.kb;
  std::string entry = utf8ToCp1252(words);
  KeywordSearchResult found;
  const int rc = searchKeywords(s, entry, KeywordFilter::consultation, found);
  if (rc != kSearchFound || found.results.empty()) {
    r.error = "the words \"" + words + "\" find nothing";
    return r;
  }
  // The lines the user reaches from the results: each result and everything below it.
  std::vector<std::int16_t> lines;
  for (std::int16_t hit : found.results) {
    for (std::int32_t i = 0; i < kb.codeCount; ++i) {
      const std::int16_t c = static_cast<std::int16_t>(i);
      if ((c == hit || liesBelow(s, hit, c)) && answerable(kb, c, numeric) && takesUnit(s, c, unit)) lines.push_back(c);
    }
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  if (lines.empty()) {
    r.error = "the words \"" + words + "\" find no " +
              (numeric ? "measured value" + (unit.empty() ? std::string() : " in " + unit) : std::string("yes/no finding"));
    return r;
  }
  const std::vector<std::string> typed = lookupWords(entry);
  std::vector<Weighed> weighed;
  for (std::int16_t c : lines) weighed.push_back(weigh(s, c, typed));
  int best = 0;
  for (const Weighed& w : weighed) best = std::max(best, w.matched);
  std::vector<Weighed> kept;
  for (const Weighed& w : weighed)
    if (w.matched == best) kept.push_back(w);
  // Of a line and the lines below it, the user answers the line itself.
  std::vector<Weighed> general;
  for (const Weighed& w : kept) {
    bool below = false;
    for (const Weighed& o : kept)
      if (liesBelow(s, o.code, w.code)) below = true;
    if (!below) general.push_back(w);
  }
  // Then the line nearest the top (a symptom before a detail of another symptom that repeats
  // its words), then the one whose name has the typed words side by side as typed, then the one
  // whose own text carries the fewest words not typed.
  auto levels = [&kb](std::int16_t c) { return codeLevels(kb.codeBytes(c)); };
  int shallowest = kCodeSize + 1;
  for (const Weighed& w : general) shallowest = std::min(shallowest, levels(w.code));
  int most = 0;
  for (const Weighed& w : general)
    if (levels(w.code) == shallowest) most = std::max(most, w.together);
  auto leading = [&](const Weighed& w) { return levels(w.code) == shallowest && w.together == most; };
  int fewest = 1 << 20;
  for (const Weighed& w : general)
    if (leading(w)) fewest = std::min(fewest, w.unmatched);
  std::vector<std::int16_t> plausible;
  for (const Weighed& w : general)
    if (leading(w) && w.unmatched == fewest) plausible.push_back(w.code);
  // Lines still level are told apart as the entry dialog's answer list tells them, when its
  // ranking puts one of them before the others ("creatinine" the serum line, not the urine one).
  if (plausible.size() > 1) {
    std::vector<std::int16_t> best;
    for (const RankedCode& c : rankFoundCodes(s, entry, plausible))
      if (c.tier == 0) best.push_back(c.code);
    if (best.size() == 1) plausible = best;
  }
  if (plausible.size() == 1) {
    r.codeIndex = plausible.front();
    r.negated = (found.negated & 1) != 0 && !numeric;
    return r;
  }
  r.ambiguous = plausible;
  r.error = "the words \"" + words + "\" fit " + std::to_string(plausible.size()) + " lines equally: " + lineList(s, plausible);
  return r;
}

}  // namespace zorad::cli
