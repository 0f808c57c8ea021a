#include "case/differential.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "case/finding_support.h"
#include "inference/frame_logic.h"
#include "kb/descriptions.h"
#include "kb/format.h"
#include "kb/le_bytes.h"
#include "case/case_context.h"
#include "kb/value_range.h"

namespace zorad {

namespace {

constexpr float kCertain = 0.99f;
constexpr float kMoved = 0.01f;
constexpr int kMaxTreeDepth = 20;  // frames nest far less deeply; guards a looping knowledge base
constexpr int kMaxSelected = 10;

std::int16_t codeOfFrame(const KnowledgeBase& kb, std::int16_t f) {
  return kb.frameCodeIndex(f);
}

bool isNested(const KnowledgeBase& kb, std::int16_t f) {
  return (kb.codeFlags(codeOfFrame(kb, f)) & codeflag::nestedFrame) != 0;
}

bool isAgeOrSex(const std::uint8_t* code) { return code[0] == 1 && code[1] == 1; }

// At least one answered item speaks for the frame.
bool supportedForRanking(CaseContext& s, std::int16_t f) {
  const KnowledgeBase& kb = s.kb;
  const std::int32_t first = kb.frameFirstSlot(f);
  const std::uint8_t kind = kb.frameKind(f);
  for (int k = 0; k < kb.frameItemCount(f); ++k) {
    const std::int32_t slot = first + k;
    const std::int16_t c = kb.itemCodeIndex(slot);
    if (isAgeOrSex(kb.codeBytes(c))) continue;
    if (kb.isFrameCode(c)) {
      const std::int16_t g = kb.frameOfCode(c);
      if (g >= 0 && kb.closenessToTrue(g) > kMoved) return true;
      continue;
    }
    const std::uint8_t st = kb.codeStatus(c);
    if (st == status::value && valueConditionTest(s, c, kb.codeValue(c)) == 0) {
      if (kind == framekind::bayesian && slotLikelihoodRatio(kb, slot) > 1.0f) return true;
      if (kind == framekind::boolean || kind == framekind::value) return true;
    } else if (st == status::yes) {
      if (kind == framekind::bayesian && slotLikelihoodRatio(kb, slot) > 1.0f) return true;
      if (kind == framekind::boolean && pcodeTestsItem(kb, f, k + 1, pcodeop::yes)) return true;
    }
  }
  return false;
}

float rankingProbability(const KnowledgeBase& kb, std::int16_t f, bool nested) {
  const std::uint8_t kind = kb.frameKind(f);
  switch (kind) {
    case framekind::bayesian: return kb.closenessToTrue(f);
    case framekind::boolean: return kb.closenessToFalse(f) > kCertain ? 0.0f : kb.closenessToTrue(f);
    case framekind::value: {
      if (nested) return 0.0f;
      const float v = kb.codeValue(codeOfFrame(kb, f));
      return v < 1.0f ? v : 0.0f;
    }
    default: return 0.0f;
  }
}

// Fills a ranked list: positive entries from the front, in frame order, then sorted; the rest
// from the back with probability 0.
void fillRanked(std::uint8_t* block, int capacity, std::vector<RankEntry>& entries) {
  std::vector<RankEntry> front, back;
  for (const RankEntry& e : entries) (e.probability > 0.0f ? front : back).push_back(e);
  std::stable_sort(front.begin(), front.end(),
                   [](const RankEntry& a, const RankEntry& b) { return a.probability > b.probability; });
  int i = 0;
  for (const RankEntry& e : front)
    if (i < capacity) e.write(block + RankEntry::kSize * i++);
  for (auto it = back.rbegin(); it != back.rend() && i < capacity; ++it) {
    RankEntry e = *it;
    e.probability = 0.0f;
    e.write(block + RankEntry::kSize * i++);
  }
  // Entries the blocks have no room for cannot occur: their sizes were counted from the frames.
}

float previousTrue(const CaseContext& s, std::int16_t f) {
  return s.work.previousProbabilities ? le::f32(s.work.previousProbabilities + f * 8) : 0.0f;
}
float previousFalse(const CaseContext& s, std::int16_t f) {
  return s.work.previousProbabilities ? le::f32(s.work.previousProbabilities + f * 8 + 4) : 0.0f;
}

bool yesNoValueFrame(const KnowledgeBase& kb, std::int16_t f) {
  return kb.frameKind(f) == framekind::value && isYesNoValueFrame(kb, f);
}

// The change column applies to every frame except plain value frames.
bool changeApplies(const KnowledgeBase& kb, std::int16_t f) {
  return kb.frameKind(f) != framekind::value || yesNoValueFrame(kb, f);
}

std::string percentField(float probability, char open, char close) {
  const long n = truncatedWithin(probability * 100.0f, 0, 99);
  std::string digits = n < 1 ? "<1" : std::to_string(n);
  if (digits.size() < 2) digits.insert(0, 1, ' ');
  return std::string(1, open) + digits + "%" + std::string(1, close);
}

std::string statusText(CaseContext& s, std::int16_t f, float ctt, float ctf) {
  const KnowledgeBase& kb = s.kb;
  switch (kb.frameKind(f)) {
    case framekind::boolean:
      if (ctt > kCertain) return " YES ";
      if (ctf > kCertain) return " NO  ";
      return formatPercent(ctt);
    case framekind::value: {
      const float v = kb.codeValue(codeOfFrame(kb, f));
      if (v < 0.000001f) return "      ";
      if (yesNoValueFrame(kb, f)) {
        if (v == codevalue::yes) return " YES ";
        if (v == codevalue::no) return " NO  ";
      }
      if (v >= 0.01f) {
        std::string value = formatSignificant(v, 2);
        if (value.size() < 7) value.insert(0, 7 - value.size(), ' ');
        return " " + value + " ";
      }
      return " <.01 ";
    }
    default: return formatPercent(ctt);
  }
}

std::string previousForm(std::string text) {
  while (text.size() < 5) text.push_back(' ');
  text[0] = '(';
  text[4] = ')';
  return text.substr(0, 5) + " ";
}

std::string diseaseRowText(CaseContext& s, std::int16_t f, float probability, bool showChanges) {
  const KnowledgeBase& kb = s.kb;
  std::string text = formatPercent(probability);
  if (showChanges && changeApplies(kb, f)) {
    float previous = previousTrue(s, f);
    if (kb.frameKind(f) != framekind::bayesian && previousFalse(s, f) > kCertain) previous = 0.0f;
    text += formatPreviousPercent(previous) + " ";
  }
  return text + frameName(s, f);
}

std::string treeRowText(CaseContext& s, std::int16_t f, int depth, bool showChanges) {
  const bool change = showChanges && changeApplies(s.kb, f);
  std::string text(static_cast<std::size_t>(depth) * 6 + (change ? 12 : 4), ' ');
  text += formatStatus(s, f);
  if (change) text += formatPreviousStatus(s, f);
  return text + frameName(s, f);
}

// The held-back test: the likely frame has the candidate among its slots with evidence for it.
bool heldBackBy(const KnowledgeBase& kb, std::int16_t likely, std::int16_t candidate) {
  const std::uint8_t kind = kb.frameKind(likely);
  const std::uint8_t* key = kb.frameKey(candidate);
  const std::int32_t first = kb.frameFirstSlot(likely);
  for (int k = 0; k < kb.frameItemCount(likely); ++k) {
    const std::int32_t slot = first + k;
    if (std::memcmp(kb.codeBytes(kb.itemCodeIndex(slot)), key, 3) != 0) continue;
    if (kind == framekind::bayesian && slotLikelihoodRatio(kb, slot) > 1.0f) return true;
    if (kind == framekind::boolean && kb.itemState(slot) != 2) return true;
  }
  return false;
}

void addSupportingFrames(CaseContext& s, std::int16_t parent, int depth, bool showChanges,
                         std::vector<DifferentialRow>& rows) {
  if (depth > kMaxTreeDepth) return;
  const KnowledgeBase& kb = s.kb;
  const std::int16_t parentCode = codeOfFrame(kb, parent);
  const std::int32_t first = kb.frameFirstSlot(parent);
  for (int k = 0; k < kb.frameItemCount(parent); ++k) {
    const std::int16_t c = kb.itemCodeIndex(first + k);
    if (!kb.isFrameCode(c)) continue;
    const std::int16_t g = kb.frameOfCode(c);
    if (g < 0) break;
    if (!findingSupportsFrame(s, parentCode, c)) continue;
    const std::uint8_t kind = kb.frameKind(g);
    if (kind == framekind::boolean && kb.closenessToTrue(g) < kb.closenessToFalse(g)) continue;
    if (kind == framekind::value) {
      if (yesNoValueFrame(kb, g) ? kb.codeValue(c) != codevalue::yes : kb.codeValue(c) == 0.0f) continue;
    }
    if (kb.closenessToTrue(g) > kMoved || (kb.closenessToFalse(g) > kCertain && g != 0)) {
      rows.push_back({g, depth, 0.0f, treeRowText(s, g, depth, showChanges)});
      addSupportingFrames(s, g, depth + 1, showChanges, rows);
    }
  }
}

std::vector<DifferentialRow>& rowsOfList(DifferentialState& d, int list) {
  return list == 0 ? d.rows.diseases : list == 1 ? d.rows.tree : d.rows.intermediate;
}

}  // namespace

RankEntry RankEntry::read(const std::uint8_t* b) {
  RankEntry e;
  e.frameIndex = le::s16(b);
  e.probability = le::f32(b + 2);
  e.kind = b[6];
  e.valid = b[7];
  return e;
}

void RankEntry::write(std::uint8_t* b) const {
  le::putS16(b, frameIndex);
  le::putF32(b + 2, probability);
  b[6] = kind;
  b[7] = valid;
}

int frameListCount(const CaseContext& s) { return s.work.frameList ? s.work.topLevelFrameCount : 0; }
RankEntry frameListEntry(const CaseContext& s, int i) {
  return RankEntry::read(s.work.frameList + i * RankEntry::kSize);
}
int intFrameListCount(const CaseContext& s) { return s.work.intFrameList ? s.work.intermediateFrameCount : 0; }
RankEntry intFrameListEntry(const CaseContext& s, int i) {
  return RankEntry::read(s.work.intFrameList + i * RankEntry::kSize);
}

void rankFrames(CaseContext& s) {
  const KnowledgeBase& kb = s.kb;
  std::vector<RankEntry> diseases, intermediate;
  for (std::int32_t i = 0; i < kb.frameCount; ++i) {
    const std::int16_t f = static_cast<std::int16_t>(i);
    const bool nested = isNested(kb, f);
    if (nested && kb.frameKind(f) == framekind::value) continue;
    RankEntry e;
    e.frameIndex = f;
    e.kind = kb.frameKind(f);
    e.valid = 1;
    e.probability = rankingProbability(kb, f, nested);
    if (e.probability > 0.0f && !supportedForRanking(s, f)) e.probability = 0.0f;
    (nested ? intermediate : diseases).push_back(e);
  }
  if (s.work.frameList) fillRanked(s.work.frameList, s.work.topLevelFrameCount, diseases);
  if (s.work.intFrameList) fillRanked(s.work.intFrameList, s.work.intermediateFrameCount, intermediate);
}

std::string formatPercent(float probability) { return percentField(probability, ' ', ' '); }
std::string formatPreviousPercent(float probability) { return percentField(probability, '(', ')'); }

std::string formatStatus(CaseContext& s, std::int16_t f) {
  return statusText(s, f, s.kb.closenessToTrue(f), s.kb.closenessToFalse(f));
}

std::string formatPreviousStatus(CaseContext& s, std::int16_t f) {
  return previousForm(statusText(s, f, previousTrue(s, f), previousFalse(s, f)));
}

std::string frameName(CaseContext& s, std::int16_t f) {
  char buffer[256] = {};
  getDescription(s, buffer, codeOfFrame(s.kb, f), 255);
  return buffer;
}

DifferentialRows buildDifferentialRows(CaseContext& s, bool showChanges) {
  rankFrames(s);
  const KnowledgeBase& kb = s.kb;
  DifferentialRows rows;
  std::vector<std::int16_t> likely;
  for (int i = 0; i < frameListCount(s) && static_cast<int>(rows.diseases.size()) < kDifferentialRows; ++i) {
    const RankEntry e = frameListEntry(s, i);
    if (!(e.probability > 0.0f)) break;  // the rest are ranked 0 and never listed
    const std::int16_t f = e.frameIndex;
    const float posterior = kb.codeValue(codeOfFrame(kb, f));
    if (e.kind == framekind::bayesian && !(posterior > kb.framePrior(f))) continue;
    if (e.kind == framekind::boolean && !(e.probability >= 0.001f && kb.closenessToFalse(f) <= kb.closenessToTrue(f)))
      continue;
    bool held = false;
    if (!s.caseRecord.simulation)
      for (std::int16_t earlier : likely)
        if (heldBackBy(kb, earlier, f)) held = true;
    if (e.probability > kHeldBackAbove) likely.push_back(f);
    if (held) continue;
    const std::string text = diseaseRowText(s, f, e.probability, showChanges);
    rows.diseases.push_back({f, 0, e.probability, text});
    rows.tree.push_back({f, 0, e.probability, text});
    addSupportingFrames(s, f, 1, showChanges, rows.tree);
  }
  for (int i = 0; i < intFrameListCount(s) && static_cast<int>(rows.intermediate.size()) < kDifferentialRows; ++i) {
    const RankEntry e = intFrameListEntry(s, i);
    if (!(e.probability > 0.0f)) break;
    const std::int16_t f = e.frameIndex;
    if (e.kind == framekind::bayesian && !(kb.codeValue(codeOfFrame(kb, f)) > kb.framePrior(f))) continue;
    if (e.kind == framekind::boolean && !(e.probability >= 0.001f)) continue;
    rows.intermediate.push_back({f, 0, e.probability, diseaseRowText(s, f, e.probability, showChanges)});
  }
  return rows;
}

void refreshDifferential(CaseContext& s) {
  DifferentialState& d = s.differential;
  if (!d.windowOpen) {
    rankFrames(s);
    return;
  }
  WaitCursor wait(s.messenger);
  d.rows = buildDifferentialRows(s, d.showChanges);
  for (int list = 0; list < 3; ++list) {
    std::vector<std::int16_t> kept;
    for (std::int16_t f : d.selected[list])
      for (const DifferentialRow& row : rowsOfList(d, list))
        if (row.frameIndex == f) {
          kept.push_back(f);
          break;
        }
    d.selected[list] = kept;
  }
}

void showDifferential(CaseContext& s) {
  DifferentialState& d = s.differential;
  if (!d.windowOpen) {
    d = DifferentialState{};
    d.windowOpen = true;
  }
  refreshDifferential(s);
}

void closeDifferential(CaseContext& s) { s.differential = DifferentialState{}; }

std::int16_t selectedFrame(CaseContext& s) {
  const DifferentialState& d = s.differential;
  if (!d.windowOpen) return 0;
  for (const auto& list : d.selected)
    if (!list.empty()) return s.kb.frameCodeIndex(list.front());
  return 0;
}

std::vector<std::int16_t> selectedFrames(CaseContext& s) {
  const DifferentialState& d = s.differential;
  if (!d.windowOpen) return {};
  for (const auto& list : d.selected)
    if (!list.empty())
      return std::vector<std::int16_t>(list.begin(), list.begin() + std::min<std::size_t>(list.size(), kMaxSelected));
  return {};
}

}  // namespace zorad
