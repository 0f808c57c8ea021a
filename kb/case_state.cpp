/*
 * Keeps the open case's answers as packed 20-byte records in a shared work block and brings them
 * into line with the knowledge base. The case operations reach the list through caseFindings,
 * which binds it to its block on first use, and do nothing when there is no block. Removal takes
 * two steps: the mark functions only set the class to Removed, and rebuildFindingList later drops
 * those entries and sorts the rest. Positions in the list therefore hold only until the next
 * rebuild.
 */
#include "kb/case_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kb/kb_context.h"
#include "kb/format.h"
#include "kb/le_bytes.h"
#include "kb/value_range.h"

namespace zorad {

// --- FindingEntry ---

void FindingEntry::setValueText(const std::string& text) {
  // Clearing all ten bytes first supplies the terminator and leaves no remains of a longer text:
  // "12345678901" is kept as "123456789" and a zero.
  std::memset(valueText, 0, sizeof valueText);
  std::memcpy(valueText, text.data(), std::min<std::size_t>(text.size(), kValueTextBytes - 1));
}

// Fields are picked from fixed offsets, not by casting the block to the struct: the float at byte
// 2 is not where the struct's own alignment would put it.
FindingEntry FindingEntry::read(const std::uint8_t* b) {
  FindingEntry e;
  e.codeIndex = le::s16(b);
  e.value = le::f32(b + 2);
  e.entryFlag = b[6];
  e.answerClass = b[7];
  std::memcpy(e.valueText, b + 8, kValueTextBytes);
  e.scoreCategory = b[18];
  e.scoreValue = b[19];
  return e;
}

void FindingEntry::write(std::uint8_t* b) const {
  le::putS16(b, codeIndex);
  le::putF32(b + 2, value);
  b[6] = entryFlag;
  b[7] = answerClass;
  std::memcpy(b + 8, valueText, kValueTextBytes);
  b[18] = scoreCategory;
  b[19] = scoreValue;
}

// --- FindingList ---

bool FindingList::append(const FindingEntry& e) {
  // A negative count would write in front of the block; with 500 entries the next position would
  // lie just past it.
  if (!block || count >= kCapacity || count < 0) return false;
  put(count, e);
  ++count;
  return true;
}

std::int16_t FindingList::codeIndexAt(int i) const { return le::s16(block + i * FindingEntry::kSize); }

// --- the case record ---

FindingList& caseFindings(KbContext& s) {
  CaseRecord& r = s.caseRecord;
  if (!r.findings.block) r.findings.block = s.work.findingList;
  if (!r.setAsideFindings.block) r.setAsideFindings.block = s.work.setAsideFindings;
  return r.findings;
}

void clearCaseRecord(KbContext& s) {
  CaseRecord& r = s.caseRecord;
  // Clearing only sets the count to 0; the old records stay in the block until overwritten. Name,
  // age, sex and comments are left alone.
  caseFindings(s).clear();
  r.setAsideFindings.clear();
  r.testCharge = 0.0f;
  std::memset(r.selectedHypothesis, 0, sizeof r.selectedHypothesis);
  r.chiefComplaintText.clear();
}

AnswerClass answerClassForValue(float value, bool numeric) {
  if (numeric) return AnswerClass::Value;
  // Exact comparison works because 5.0 and -1.0 have exact float forms; a value of 4.9 counts as
  // No.
  if (value == 5.0f) return AnswerClass::Yes;
  if (value == -1.0f) return AnswerClass::Unknown;
  return AnswerClass::No;
}

int findEntry(KbContext& s, std::int16_t codeIndex) {
  const FindingList& l = caseFindings(s);
  if (!l.usable()) return -1;
  // The first match wins, even one already marked Removed, so a caller that needs an entry in
  // force must check its class.
  for (int i = 0; i < l.count; ++i)
    if (l.codeIndexAt(i) == codeIndex) return i;
  return -1;
}

bool markRemoved(KbContext& s, std::int16_t codeIndex) {
  // Every entry still in force: an entry removed earlier stays in the list until the next
  // rebuild, and a later answer to the same code follows it.
  FindingList& l = caseFindings(s);
  if (!l.usable()) return false;
  bool marked = false;
  for (int i = 0; i < l.count; ++i) {
    // With a Removed and a Yes entry for the same code, the Yes entry is marked and the result is
    // true; a second call finds nothing left and returns false.
    if (l.codeIndexAt(i) != codeIndex || l.classAt(i) == AnswerClass::Removed) continue;
    l.setClassAt(i, AnswerClass::Removed);
    marked = true;
  }
  return marked;
}

int markRemovedByCode(KbContext& s, const std::uint8_t* code) {
  FindingList& l = caseFindings(s);
  if (!l.usable()) return 0;
  int marked = 0;
  for (int i = 0; i < l.count; ++i) {
    // Compares code bytes, not indexes, so different indexes carrying the same code all match.
    // Entries already Removed are counted again, unlike in markRemoved.
    if (std::memcmp(s.kb.codeBytes(l.codeIndexAt(i)), code, kCodeSize) == 0) {
      l.setClassAt(i, AnswerClass::Removed);
      ++marked;
    }
  }
  return marked;
}

bool hasAnsweredSibling(KbContext& s, std::int16_t codeIndex) {
  const FindingList& l = caseFindings(s);
  if (!l.usable()) return false;
  const std::uint8_t* code = s.kb.codeBytes(codeIndex);
  for (int i = 0; i < l.count; ++i) {
    const std::uint8_t* other = s.kb.codeBytes(l.codeIndexAt(i));
    // The code's own entry counts too, and so does any class but Unknown, including Neutral and
    // Removed.
    if (other[0] == code[0] && other[1] == code[1] && l.classAt(i) != AnswerClass::Unknown) return true;
  }
  return false;
}

void rebuildFindingList(KbContext& s) {
  FindingList& l = caseFindings(s);
  if (!l.usable()) return;
  const KnowledgeBase& kb = s.kb;
  std::vector<FindingEntry> kept;
  // A negative count would become an enormous size when converted, hence the floor of 0.
  kept.reserve(static_cast<std::size_t>(std::max<int>(l.count, 0)));
  for (int i = 0; i < l.count; ++i) {
    FindingEntry e = l.at(i);
    if (e.cls() == AnswerClass::Removed) continue;
    // Frame codes, and all codes during a minimal differential, keep the value and class stored in
    // their entry.
    if (!s.caseRecord.minimalDifferentialActive && !kb.isFrameCode(e.codeIndex)) {
      switch (kb.codeStatus(e.codeIndex)) {
        // Only the number is refreshed here; the class stays as it was. A status outside these
        // four leaves the whole entry unchanged.
        case status::value: e.value = kb.codeValue(e.codeIndex); break;
        case status::yes: e.value = codevalue::yes, e.setClass(AnswerClass::Yes); break;
        case status::no: e.value = codevalue::no, e.setClass(AnswerClass::No); break;
        case status::unknown: e.value = codevalue::unknown, e.setClass(AnswerClass::Unknown); break;
        default: break;
      }
    }
    kept.push_back(e);
  }
  // Stability keeps several entries for one code in the order they were added.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const FindingEntry& a, const FindingEntry& b) { return a.codeIndex < b.codeIndex; });
  l.count = static_cast<std::int16_t>(kept.size());
  // Cannot overrun the block, since entries are only ever dropped. Records beyond the new count
  // stay behind but are no longer part of the list.
  for (std::size_t i = 0; i < kept.size(); ++i) l.put(static_cast<int>(i), kept[i]);
}

void refreshValueTexts(KbContext& s, int start) {
  FindingList& l = caseFindings(s);
  if (!l.usable()) return;
  const KnowledgeBase& kb = s.kb;
  // The window is counted from start itself: start 498 with 500 entries covers 498 and 499, and
  // start -2 covers 0 to 2.
  for (int i = std::max(start, 0); i < start + 5 && i < l.count; ++i) {
    FindingEntry e = l.at(i);
    // The index is checked first, so valueKind is never asked about a code outside the table.
    if (e.codeIndex < 0 || e.codeIndex >= kb.codeCount || kb.valueKind(e.codeIndex) != 1) continue;
    if (e.value < 0.0f) {
      e.setValueText("UNKN");
    } else {
      float drawn = 0, width = 0;
      const int code = parseValueRange(s, e.codeIndex, drawn, width, false, s.caseRecord.simulation);
      const bool duration = code == valuerange::kDuration;
      // The result serves as the decimals directly when it is neither a duration nor negative: 2
      // gives 2, a negative one gives 8, a duration gives 0.
      const int decimals = duration ? 0 : code < 0 ? 8 : code;
      e.setValueText(formatSignificant(e.value, decimals));
      // The stored answer itself changes here, not just its text: a duration of 3.7 becomes 3.0.
      if (duration) e.value = std::trunc(e.value);
    }
    // The entry was a copy, so nothing reaches the list until it is put back.
    l.put(i, e);
  }
}

}  // namespace zorad
