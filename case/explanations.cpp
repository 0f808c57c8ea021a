/*
 * Turns the knowledge base's caller tables and the current frame results into rows of text for two
 * questions: what could explain a finding, and what bears on a frame. For the first, ChainWalk
 * climbs from the finding through its callers, collectExplainChains scores, sorts and cuts the
 * chains, and explainFindingLines words those whose links hold. For the second, explainDiseaseRows
 * reads one frame's items directly and groups them. Statuses and probabilities are read as they
 * stand at the call, so the rows must be built again after the case changes.
 */
#include "case/explanations.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "case/finding_phrasing.h"
#include "case/finding_support.h"
#include "kb/descriptions.h"
#include "kb/format.h"
#include "case/case_context.h"
#include "kb/value_range.h"

namespace zorad {

namespace {
constexpr std::size_t kStatusWidth = 7;  // the status column of a Disease->Findings row
}  // namespace

namespace {

using Ref = std::array<std::uint8_t, 4>;

// Used when chains exist but none of them passes the tests in explainFindingLines.
const char* const kNoDiseaseRows[3] = {
    "No diseases are listed here because the only diseases that explain",
    "this finding are either intermediate decisions or have a posterior",
    "probability that is lower than their apriori probability.",
};
const std::string kDashes(50, '-');

// Compares three of the four bytes, so references that differ only in the last one count as the
// same.
bool hasKeyOf(const std::vector<Ref>& refs, const std::uint8_t* ref) {
  for (const Ref& r : refs)
    if (std::memcmp(r.data(), ref, 3) == 0) return true;
  return false;
}

// The limit bounds the whole of refs, not the number added here, so a finding and its ancestors
// share one allowance.
void appendCallers(const KnowledgeBase& kb, std::int16_t code, std::vector<Ref>& refs, std::size_t limit,
                   bool newKeysOnly) {
  for (int i = 0; i < kb.callerCount(code) && refs.size() < limit; ++i) {
    Ref r;
    std::memcpy(r.data(), kb.callerEntry(code, i), 4);
    if (newKeysOnly && hasKeyOf(refs, r.data())) continue;
    refs.push_back(r);
  }
}

// Depth-first climb from callers to their callers. The stack holds the code indexes of the current
// path, lowest frame first, and each push in walk is matched by a pop.
struct ChainWalk {
  const KnowledgeBase& kb;
  std::vector<ExplainChain>& chains;
  std::vector<std::int16_t> stack;

  // Needs a non-empty stack, since lastIndex is its size less one. The depth limit of 9 keeps the
  // copy within the 20 places of frames.
  void record(const Ref& ref) {
    if (full()) return;
    ExplainChain c;
    std::memcpy(c.reference, ref.data(), 4);
    c.length = static_cast<std::int16_t>(stack.size());
    c.lastIndex = static_cast<std::int16_t>(stack.size() - 1);
    std::copy(stack.begin(), stack.end(), c.frames);
    chains.push_back(c);
  }

  bool full() const { return static_cast<int>(chains.size()) >= kMaxRecordedChains; }

  // A path of nine frames is not followed further: if its ninth frame is no disease but has
  // callers, nothing is recorded for it.
  void walk(const std::vector<Ref>& refs) {
    if (static_cast<int>(stack.size()) >= kMaxChainDepth) return;
    for (const Ref& ref : refs) {
      // Nothing more can be recorded once the list is full, and a frame already on the path
      // (a damaged caller table that makes a frame its own caller) would only go round.
      if (full()) return;
      const std::int16_t f = kb.findFrame(ref.data());
      if (f < 0) continue;
      const std::int16_t code = kb.frameCodeIndex(f);
      if (std::find(stack.begin(), stack.end(), code) != stack.end()) continue;
      stack.push_back(code);
      const bool disease = kb.isTopLevelFrame(f);
      // A disease is recorded and the climb still goes on, so a disease that other frames use ends
      // one chain and can be a middle link of longer ones.
      if (disease) record(ref);
      std::vector<Ref> callers;
      appendCallers(kb, code, callers, kFrameCallers, false);
      if (callers.empty()) {
        // The top of a path that is no disease is recorded too; the test keeps a disease without
        // callers from being recorded twice.
        if (!disease) record(ref);
      } else {
        walk(callers);
      }
      stack.pop_back();
    }
  }
};

// An equals sign in the first or second place marks a text whose first six characters are dropped;
// a text of six or fewer then becomes empty.
std::string frameLongText(CaseContext& s, std::int16_t code) {
  std::string text = longText(s, code);
  if (text.size() >= 2 && (text[0] == '=' || text[1] == '=')) text = text.size() > 6 ? text.substr(6) : "";
  return text;
}

// Truncates instead of rounding and pads to two places: 0.425 gives "(42%) ", 0.075 gives "( 7%)
// ", 0.004 gives "(<1%) ". The cap of 99 keeps the column width.
std::string chainPercent(float probability) {
  const long n = truncatedWithin(probability * 100.0f, 0, 99);
  std::string digits = n < 1 ? "<1" : std::to_string(n);
  if (digits.size() < 2) digits.insert(0, 1, ' ');
  return "(" + digits + "%) ";
}

// With a null key the row keeps the three blanks ExplainLine starts with.
ExplainLine line(std::uint8_t style, const std::uint8_t* key, std::string text) {
  ExplainLine l;
  l.style = style;
  if (key) std::memcpy(l.key, key, 3);
  l.text = std::move(text);
  return l;
}

// A closeness as three characters: the three-decimal text without its leading integer digit.
std::string closenessPart(float x) { return formatFixed(x, 3).substr(1, 3); }

// Assumes the placeholder is three characters long from the first equals sign: "level === mg" with
// "12" reads "level 12 mg". Without a value or a placeholder the text comes back unchanged.
std::string replacePlaceholder(const std::string& text, const std::string& insert) {
  const std::size_t eq = text.find('=');
  if (insert.empty() || eq == std::string::npos) return text;
  return text.substr(0, eq) + insert + (eq + 3 < text.size() ? text.substr(eq + 3) : "");
}

}  // namespace

std::vector<ExplainChain> collectExplainChains(CaseContext& s, std::int16_t finding) {
  const KnowledgeBase& kb = s.kb;
  std::vector<ExplainChain> chains;
  if (finding < 0 || finding >= kb.codeCount) return chains;
  WaitCursor wait(s.messenger);

  std::vector<Ref> refs;
  appendCallers(kb, finding, refs, kFindingCallers, false);
  const int depth = kb.codeDepth(finding);
  // Frames may use a more general form of the finding, so the shorter codes are looked up as well.
  // A finding of depth 3 has five code bytes, and the loop tries four and then three; the two-byte
  // category is left out. Going from near to far, a reference already collected is not added
  // again.
  for (int bytes = depth + 1; bytes >= 3; --bytes) {
    std::uint8_t code[kCodeSize];
    std::memcpy(code, kb.codeBytes(finding), kCodeSize);
    for (int i = bytes; i < kCodeSize; ++i) code[i] = 0;
    const std::int16_t ancestor = kb.findCode(code, kCodeSize);
    if (ancestor >= 0 && ancestor != finding) appendCallers(kb, ancestor, refs, kFindingCallers, true);
  }

  ChainWalk walker{kb, chains, {}};
  walker.walk(refs);

  // Only a chain that ends in a disease gets a probability: the code's value for a value frame,
  // the closeness to true for other kinds. Chains ending in an intermediate frame stay at 0.
  for (ExplainChain& c : chains) {
    const std::int16_t f = kb.frameOfCode(c.lastFrame());
    if (f < 0 || !kb.isTopLevelFrame(f))
      c.probability = 0.0f;
    else
      c.probability = kb.frameKind(f) == framekind::value ? kb.codeValue(c.lastFrame()) : kb.closenessToTrue(f);
  }
  // The first of several equal chains keeps its probability. Zeroing the others before the sort
  // sends them behind the positive chains, so they take no place among the first 50 from those.
  for (std::size_t i = 0; i < chains.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (chains[j].length == chains[i].length &&
          std::equal(chains[i].frames, chains[i].frames + chains[i].length, chains[j].frames)) {
        chains[i].probability = 0.0f;
        chains[i].repeat = true;
        break;
      }
    }
  }
  // Stable, so chains of equal probability, among them the many possible zeros, stay in the order
  // of the climb.
  std::stable_sort(chains.begin(), chains.end(),
                   [](const ExplainChain& a, const ExplainChain& b) { return a.probability > b.probability; });
  // Cut only after sorting, so that the likeliest chains survive.
  if (chains.size() > static_cast<std::size_t>(kShownChains)) chains.resize(kShownChains);
  return chains;
}

// The result tells whether chains exist, not whether a disease is listed: chains that all fail the
// tests below still give true, with the heading and the kNoDiseaseRows text.
bool explainFindingLines(CaseContext& s, std::int16_t finding, std::vector<ExplainLine>& lines) {
  lines.clear();
  const std::vector<ExplainChain> chains = collectExplainChains(s, finding);
  if (chains.empty()) return false;
  const KnowledgeBase& kb = s.kb;

  lines.push_back(line(explainstyle::heading, nullptr, "<<" + findingName(s, finding) + ">>"));
  lines.push_back(line(explainstyle::heading, nullptr, "     Could be explained by the following disease(s):"));
  lines.push_back(line(explainstyle::heading, nullptr, kDashes));

  bool shown = false;
  for (const ExplainChain& c : chains) {
    const std::int16_t last = c.lastFrame();
    const std::int16_t f = kb.frameOfCode(last);
    // A repeat would otherwise come back through its posterior; the disease shows once.
    if (f < 0 || c.repeat) continue;
    // A chain at probability 0 can still be shown when its last frame is Bayesian and has risen
    // above its prior, for example from 0.05 to 0.10.
    const bool qualifies = c.probability > 0.0f ||
                           (kb.frameKind(f) == framekind::bayesian && kb.codeValue(last) > kb.framePrior(f));
    if (!qualifies) continue;
    // Being used by a frame is not enough: the finding must support the first frame and each frame
    // the next one up. One link without support drops the whole chain.
    bool linksHold = findingSupportsFrame(s, c.frames[0], finding) != 0;
    for (int k = 1; k < c.length && linksHold; ++k)
      linksHold = findingSupportsFrame(s, c.frames[k], c.frames[k - 1]) != 0;
    if (!linksHold) continue;

    shown = true;
    // What feeds frame k of the chain: the frame before it, or the finding itself for the lowest.
    auto below = [&](int k) { return k > 0 ? c.frames[k - 1] : finding; };
    lines.push_back(line(explainstyle::disease, kb.frameKey(f), chainPercent(c.probability) + frameName(s, f)));
    lines.back().evidenceFrom = below(c.length - 1);
    // Runs from just under the disease back down to the frame that uses the finding. In a chain of
    // three, frames[1] is indented by 4 and frames[0] by 8.
    for (int k = c.length - 2, indent = 4; k >= 0; --k, indent += 4) {
      const std::int16_t g = kb.frameOfCode(c.frames[k]);
      lines.push_back(line(explainstyle::plain, g >= 0 ? kb.frameKey(g) : nullptr,
                           std::string(static_cast<std::size_t>(indent), ' ') + frameLongText(s, c.frames[k])));
      if (g >= 0) lines.back().evidenceFrom = below(k);
    }
    lines.push_back(line(explainstyle::plain, nullptr, "    " + kDashes));
  }
  if (!shown)
    for (const char* text : kNoDiseaseRows) lines.push_back(line(explainstyle::plain, nullptr, text));
  return true;
}

bool explainFinding(CaseContext& s, std::int16_t finding, std::vector<ExplainLine>& lines) {
  if (explainFindingLines(s, finding, lines)) return true;
  s.messenger.showInfo(kNoFramesUtilize);
  return false;
}

// Works in two passes: the frame's items are first worded in their stored order, then copied out
// group by group. An unknown frame gives no rows.
std::vector<WhyRow> explainDiseaseRows(CaseContext& s, std::int16_t frameCodeIndex) {
  const KnowledgeBase& kb = s.kb;
  std::vector<WhyRow> items;
  const std::int16_t frame = kb.frameOfCode(frameCodeIndex);
  if (frame < 0) return items;
  std::vector<std::int16_t> taken;
  const std::int32_t first = kb.frameFirstSlot(frame);
  // The limit counts accepted items, so skipped ones do not use it up.
  for (int k = 0; k < kb.frameItemCount(frame) && static_cast<int>(items.size()) < kWhyItems; ++k) {
    const std::int16_t c = kb.itemCodeIndex(first + k);
    const bool isFrame = kb.isFrameCode(c);
    // A finding may stand in the frame several times but is listed once; nested frames are not
    // checked for repeats.
    if (!isFrame && std::find(taken.begin(), taken.end(), c) != taken.end()) continue;
    const std::uint8_t st = kb.codeStatus(c);
    const bool answered = st == 1 || st == 2 || st == 4 || st == 5 || st > 29;
    if (!answered) continue;
    taken.push_back(c);

    WhyRow row;
    row.codeIndex = c;
    if (!isFrame) {
      const bool numeric = kb.valueKind(c) == 1 && st == status::value;
      std::string name = findingName(s, c);
      if (st == status::yes) {
        row.status = "Yes--  ";
        row.group = WhyRow::positive;
      } else if (st == status::no) {
        row.status = "No--   ";
        row.group = WhyRow::negative;
      } else if (numeric) {
        // The status keeps the whole part only: 12.5 becomes "12.500" and then "12". The same
        // short form is put into the name below.
        const std::string fixed = formatFixed(kb.codeValue(c), 3);
        row.status = fixed.substr(0, fixed.find('.'));
        // A result of 0 from valueConditionTest counts as positive here.
        row.group = valueConditionTest(s, c, kb.codeValue(c)) == 0 ? WhyRow::positive : WhyRow::negative;
      } else {
        // The backslash keeps the two question marks and the dash from being read as a trigraph.
        row.status = "?\?--   ";
        row.group = WhyRow::other;
      }
      if (numeric) {
        row.text = replacePlaceholder(name, row.status);
        // "(normal)" is not added to findings whose code starts with byte 1. Names from
        // findingName end in a blank, so the suffix needs none of its own.
        if (row.group == WhyRow::positive) row.emphasis = true;
        else if (kb.codeBytes(c)[0] != 1) row.text += "(normal)";
      } else {
        row.text = name;
        if (row.group == WhyRow::positive) row.emphasis = true;
        else if (row.group == WhyRow::negative) row.text += "(NO)";
      }
    } else {
      row.group = WhyRow::nestedFrame;
      row.emphasis = true;
      const std::int16_t g = kb.frameOfCode(c);
      bool twoPart = false;
      if (g < 0) {
        row.status = "Undf-  ";
      } else if (kb.frameKind(g) == framekind::value) {
        const float v = kb.codeValue(c);
        if (v <= 0.0f) row.status = "?\?--   ";
        else if (v > 0.01f) row.status = formatFixed(v, 3).substr(0, 4);
        else row.status = "<.01% ";
      } else {
        // The order of the tests matters: closenessPart drops the digit before the point, so an
        // exact 1 must be caught first or it would show as ".00". With 0.85 and 0.02 the text
        // reads " (.85/.02)  ".
        const float t = kb.closenessToTrue(g), f = kb.closenessToFalse(g);
        if (t <= 0.0f && f <= 0.0f) row.status = "Unkn   ";
        else if (t == 1.0f) row.status = "Yes--  ";
        else if (f == 1.0f) row.status = "No--   ";
        else if (t >= 0.01f || f >= 0.01f) {
          row.status = closenessPart(t) + closenessPart(f);
          row.text = " (" + closenessPart(t) + "/" + closenessPart(f) + ")  ";
          twoPart = true;
        } else {
          row.status = "<.01%  ";
        }
      }
      // The status is a column of 7 characters: a value frame's value ("5.00", "30.0") and its
      // "<.01% " are shorter and would run into the name.
      if (!twoPart) {
        if (row.status.size() < kStatusWidth) row.status.resize(kStatusWidth, ' ');
        row.text = row.status;
      }
      row.text += findingName(s, c);
    }
    items.push_back(row);
  }

  // Each group keeps the items' order and at most 20 rows; further ones are left out.
  std::vector<WhyRow> rows;
  for (int group : {WhyRow::positive, WhyRow::negative, WhyRow::nestedFrame, WhyRow::other}) {
    int n = 0;
    for (const WhyRow& r : items)
      if (r.group == group && n < kWhyRowsPerGroup) {
        rows.push_back(r);
        ++n;
      }
  }
  return rows;
}

std::string explainDiseaseCaption(CaseContext& s, std::int16_t frameCodeIndex) {
  const std::int16_t f = s.kb.frameOfCode(frameCodeIndex);
  return f >= 0 ? frameName(s, f) : std::string();
}

}  // namespace zorad
