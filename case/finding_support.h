// Whether a finding or a nested frame counts in favour of a frame: read from the frame's
// statistics or from the text of its compiled logic, never from its current evaluation. The
// differential's tree, the minimal differential and both explanation windows rest on it.
#pragma once

#include <cstdint>

namespace zorad {

struct CaseContext;
struct KnowledgeBase;

// 1 when the item (a finding or a nested frame) counts in favour of the frame, else 0.
int findingSupportsFrame(CaseContext& s, std::int16_t frameCodeIndex, std::int16_t itemCodeIndex);

// The slot of the frame that judges the item: the slot holding the item itself, else the first
// slot whose code is an ancestor of the item (history questions 1.10 and 1.11 count as one).
// -1 when there is none.
std::int32_t slotJudgingItem(const KnowledgeBase& kb, std::int16_t frame, std::int16_t itemCodeIndex);

// itemTPR / itemFPR of the slot; 0 when itemFPR is 0.
float slotLikelihoodRatio(const KnowledgeBase& kb, std::int32_t slot);

// The frame's logic is scanned from its offset for at most 400 bytes, never beyond the pcode.
constexpr int kLogicScanBytes = 400;
constexpr int kNoItemOccurrence = -2;
// The byte after the first "[" followed by the position: kNoItemOccurrence when there is no
// such pair, -1 when the pair ends the pcode.
int pcodeByteAfterItem(const KnowledgeBase& kb, std::int16_t frame, int position);
// The logic holds the three bytes "[", position, value somewhere in the scanned window.
bool pcodeTestsItem(const KnowledgeBase& kb, std::int16_t frame, int position, std::uint8_t value);

}  // namespace zorad
