/*
 * Decides whether an item speaks for a frame by finding the slot that judges it and then reading
 * that slot's statistics or the bytes of the frame's logic. findingSupportsFrame joins the steps:
 * slotJudgingItem yields the slot, whose place in the frame becomes the position searched for in
 * the logic. Bayesian frames use the likelihood ratio instead. Nothing here changes the case or
 * the knowledge base.
 */
#include "case/finding_support.h"

#include <algorithm>
#include <cstring>

#include "inference/frame_logic.h"
#include "case/case_context.h"
#include "kb/value_range.h"

namespace zorad {

namespace {

// The history questions 1.10 and 1.11 are one question split in two.
bool historyTwins(std::uint8_t a, std::uint8_t b) { return (a == 10 || a == 11) && (b == 10 || b == 11); }

// The slot's code is a proper prefix of the item's code.
bool isAncestorCode(const KnowledgeBase& kb, std::int16_t ancestor, std::int16_t item) {
  const std::uint8_t* a = kb.codeBytes(ancestor);
  const std::uint8_t* c = kb.codeBytes(item);
  const int la = codeLength(a);
  if (la >= codeLength(c)) return false;
  for (int i = 0; i < la; ++i) {
    if (a[i] == c[i]) continue;
    // Only a slot at category level may cross between the twins: 1.10 covers 1.11.3, but 1.10.3
    // does not.
    if (i == 1 && a[0] == 1 && kb.codeDepth(ancestor) == 0 && historyTwins(a[1], c[1])) continue;
    return false;
  }
  return true;
}

// [offset, end) of the frame's logic window.
bool logicWindow(const KnowledgeBase& kb, std::int16_t frame, std::int32_t& begin, std::int32_t& end) {
  begin = kb.framePcodeOffset(frame);
  const std::int32_t areaEnd = kb.pcodeLastOffset + 1;
  if (begin < 0 || begin >= areaEnd) return false;
  // The sum is formed in 64 bits so that a large offset cannot overflow before it is capped.
  end = std::min<std::int64_t>(static_cast<std::int64_t>(begin) + kLogicScanBytes, areaEnd);
  return true;
}

}  // namespace

std::int32_t slotJudgingItem(const KnowledgeBase& kb, std::int16_t frame, std::int16_t item) {
  const std::int32_t first = kb.frameFirstSlot(frame);
  const int n = kb.frameItemCount(frame);
  // The whole frame is searched for the item itself first, so an exact slot wins over an ancestor
  // in an earlier slot.
  for (int k = 0; k < n; ++k)
    if (kb.itemCodeIndex(first + k) == item) return first + k;
  for (int k = 0; k < n; ++k)
    if (isAncestorCode(kb, kb.itemCodeIndex(first + k), item)) return first + k;
  return -1;
}

float slotLikelihoodRatio(const KnowledgeBase& kb, std::int32_t slot) {
  const float fpr = kb.itemFPR(slot);
  // A true rate of 0.8 against a false rate of 0.2 gives about 4. The 0 returned for a zero FPR is
  // not above 1, so such a slot never counts as support.
  return fpr == 0.0f ? 0.0f : kb.itemTPR(slot) / fpr;
}

int pcodeByteAfterItem(const KnowledgeBase& kb, std::int16_t frame, int position) {
  std::int32_t begin, end;
  if (!logicWindow(kb, frame, begin, end)) return kNoItemOccurrence;
  const std::uint8_t* p = kb.pcodeAt(0);
  for (std::int32_t i = begin; i + 1 < end; ++i) {
    if (p[i] != pcodeop::item || p[i + 1] != position) continue;
    // The following byte may lie just past the window, so it is checked against the end of the
    // pcode instead.
    return i + 2 <= kb.pcodeLastOffset ? p[i + 2] : -1;
  }
  return kNoItemOccurrence;
}

bool pcodeTestsItem(const KnowledgeBase& kb, std::int16_t frame, int position, std::uint8_t value) {
  std::int32_t begin, end;
  if (!logicWindow(kb, frame, begin, end)) return false;
  const std::uint8_t* p = kb.pcodeAt(0);
  for (std::int32_t i = begin; i + 2 < end; ++i)
    if (p[i] == pcodeop::item && p[i + 1] == position && p[i + 2] == value) return true;
  return false;
}

int findingSupportsFrame(CaseContext& s, std::int16_t frameCodeIndex, std::int16_t itemCodeIndex) {
  const KnowledgeBase& kb = s.kb;
  const std::int16_t f = kb.frameOfCode(frameCodeIndex);
  if (f < 0) return 0;
  const std::int32_t slot = slotJudgingItem(kb, f, itemCodeIndex);
  if (slot < 0) return 0;
  // Positions in the logic count from 1: with first slot 40, slot 42 is position 3.
  const int position = slot - kb.frameFirstSlot(f) + 1;
  const std::uint8_t kind = kb.frameKind(f);
  const std::int16_t slotCode = kb.itemCodeIndex(slot);

  // An abnormal value settles boolean and value frames without a look at their logic; a normal one
  // goes on to the scan below.
  if (kb.codeStatus(slotCode) == status::value &&
      valueConditionTest(s, slotCode, kb.codeValue(slotCode)) == 0) {
    if (kind == framekind::bayesian) return slotLikelihoodRatio(kb, slot) > 1.0f ? 1 : 0;
    if (kind == framekind::boolean || kind == framekind::value) return 1;
  }
  if (kind == framekind::bayesian) return slotLikelihoodRatio(kb, slot) > 1.0f ? 1 : 0;
  if (kind == framekind::boolean || kind == framekind::value) {
    const int next = pcodeByteAfterItem(kb, f, position);
    if (next == kNoItemOccurrence) return 0;
    // Whatever follows the pair counts as support except the "no" byte, even the -1 for the end of
    // the pcode.
    return next == pcodeop::no ? 0 : 1;
  }
  return 0;
}

}  // namespace zorad
