#include "case/minimal_differential.h"

#include <algorithm>
#include <cstring>

#include "case/case_context.h"
#include "case/case_record.h"
#include "case/differential.h"
#include "case/finding_phrasing.h"
#include "case/finding_support.h"
#include "case/kb_reset.h"
#include "case/snapshot.h"
#include "inference/propagation.h"
#include "kb/value_range.h"

namespace zorad {
namespace {

constexpr int kNoDifferentialMessage = 502;
constexpr int kNoDiskMessage = 503;
constexpr std::uint8_t kHistoryClass = 1;
constexpr int kMaxNesting = 22;  // a guard: frames nest 16 deep at most

std::int16_t codeOf(const KnowledgeBase& kb, std::int16_t frame) {
  return kb.frameCodeIndex(frame);
}

bool isDemographic(const KnowledgeBase& kb, std::int16_t code) {
  return code == kb.ageCode || code == kb.sexCode || code == kb.maleCode || code == kb.femaleCode;
}

bool abnormalValue(CaseContext& s, std::int16_t code) {
  return valueConditionTest(s, code, s.kb.codeValue(code)) == 0;
}

// The entry's code is the code or lies below it; under a history question (depth 0) the
// questions 1.10 and 1.11 count as one.
bool atOrBelow(const KnowledgeBase& kb, std::int16_t entry, std::int16_t code) {
  const std::uint8_t* e = kb.codeBytes(entry);
  const std::uint8_t* c = kb.codeBytes(code);
  const int length = codeLength(c);
  if (codeLength(e) < length) return false;
  for (int b = 0; b < length; ++b) {
    if (e[b] == c[b]) continue;
    const bool historyPair = b == 1 && c[0] == kHistoryClass && kb.codeDepth(code) == 0 &&
                             (e[1] == 10 || e[1] == 11) && (c[1] == 10 || c[1] == 11);
    if (!historyPair) return false;
  }
  return true;
}

bool properlyBelow(const KnowledgeBase& kb, std::int16_t entry, std::int16_t code) {
  return codeLength(kb.codeBytes(entry)) > codeLength(kb.codeBytes(code)) && atOrBelow(kb, entry, code);
}

bool explainedByEarlierRow(const CaseContext& s, std::int16_t code) {
  for (const MinimalRow& row : s.minimal.rows)
    for (const FindingEntry& e : row.explained)
      if (e.codeIndex == code) return true;
  return false;
}

float scoreAt(CaseContext& s, std::int16_t frame, int depth) {
  const KnowledgeBase& kb = s.kb;
  if (depth >= kMaxNesting) return 0.0f;
  const std::int16_t frameCode = codeOf(kb, frame);
  const bool bayesian = kb.frameKind(frame) == framekind::bayesian;
  const std::int32_t first = kb.frameFirstSlot(frame);
  float sum = 0.0f;
  for (int k = 0; k < kb.frameItemCount(frame); ++k) {
    const std::int32_t slot = first + k;
    const std::int16_t code = kb.itemCodeIndex(slot);
    const std::uint8_t st = kb.codeStatus(code);
    const std::int16_t nested = kb.isFrameCode(code) ? kb.findFrame(kb.codeBytes(code)) : -1;
    bool counts;
    if (kb.isFrameCode(code))
      counts = nested >= 0 && st != status::notSet && kb.closenessToTrue(nested) >= kNestedCountsFrom;
    else
      counts = (st == status::yes && findEntry(s, code) >= 0) || (st == status::value && abnormalValue(s, code));
    if (!counts || !findingSupportsFrame(s, frameCode, code)) continue;
    if (nested >= 0)
      sum += scoreAt(s, nested, depth + 1);
    else
      sum += bayesian ? kb.itemTPR(slot) : 1.0f;
  }
  return depth == 0 ? sum * kb.closenessToTrue(frame) : sum;
}

void collectExplained(CaseContext& s, std::int16_t frame, int depth, std::vector<std::int16_t>& out) {
  const KnowledgeBase& kb = s.kb;
  if (depth >= kMaxNesting) return;
  const std::int16_t frameCode = codeOf(kb, frame);
  const std::int32_t first = kb.frameFirstSlot(frame);
  for (int k = 0; k < kb.frameItemCount(frame); ++k) {
    const std::int16_t code = kb.itemCodeIndex(first + k);
    const std::uint8_t st = kb.codeStatus(code);
    if (st != status::yes && st != status::value) continue;
    if (std::find(out.begin(), out.end(), code) != out.end()) continue;
    const bool supports = findingSupportsFrame(s, frameCode, code) != 0;
    if (kb.isFrameCode(code)) {
      const std::int16_t nested = kb.findFrame(kb.codeBytes(code));
      if (nested >= 0 && supports) collectExplained(s, nested, depth + 1, out);
      continue;
    }
    const bool positive = st == status::yes || abnormalValue(s, code);
    if (supports == positive && !explainedByEarlierRow(s, code) && !isDemographic(kb, code)) out.push_back(code);
  }
}

// The supporting nested frames of a disease, depth first.
void supportingFrames(CaseContext& s, std::int16_t frame, int depth, std::vector<std::int16_t>& out) {
  const KnowledgeBase& kb = s.kb;
  if (depth >= kMaxNesting) return;
  const std::int32_t first = kb.frameFirstSlot(frame);
  for (int k = 0; k < kb.frameItemCount(frame); ++k) {
    const std::int16_t code = kb.itemCodeIndex(first + k);
    if (!kb.isFrameCode(code) || !findingSupportsFrame(s, codeOf(kb, frame), code)) continue;
    const std::int16_t nested = kb.findFrame(kb.codeBytes(code));
    if (nested < 0 || std::find(out.begin(), out.end(), nested) != out.end()) continue;
    out.push_back(nested);
    supportingFrames(s, nested, depth + 1, out);
  }
}

// A row taken out of the disease list takes its selection with it, so that the next step does
// not choose a disease that is no longer shown.
void removeDiseaseRow(CaseContext& s, std::int16_t frame) {
  auto& rows = s.differential.rows.diseases;
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const DifferentialRow& r) { return r.frameIndex == frame; }),
             rows.end());
  auto& selected = s.differential.selected[0];
  selected.erase(std::remove(selected.begin(), selected.end(), frame), selected.end());
}

float rankedProbability(const CaseContext& s, std::int16_t frame) {
  for (int i = 0; i < frameListCount(s); ++i)
    if (frameListEntry(s, i).frameIndex == frame) return frameListEntry(s, i).probability;
  for (int i = 0; i < intFrameListCount(s); ++i)
    if (intFrameListEntry(s, i).frameIndex == frame) return intFrameListEntry(s, i).probability;
  return s.kb.closenessToTrue(frame);
}

// The five changeable tables one after the other.
std::vector<KbTable*> changeableTables(KnowledgeBase& kb) {
  return {&kb.dvalue, &kb.framekey, &kb.itemflag, &kb.itemsens, &kb.itemspec};
}

void keepInMemory(CaseContext& s) {
  MinimalDifferentialState& m = s.minimal;
  m.tables.clear();
  for (KbTable* t : changeableTables(s.kb)) m.tables.insert(m.tables.end(), t->data, t->data + t->size);
  FindingList& list = caseFindings(s);
  m.findingList.assign(list.block, list.block + list.count * FindingEntry::kSize);
  m.testCharge = s.caseRecord.testCharge;
  m.propagation = s.propagation;
  const std::size_t previous = static_cast<std::size_t>(s.kb.frameCount) * RankEntry::kSize;
  if (s.work.previousProbabilities)
    m.previousProbabilities.assign(s.work.previousProbabilities, s.work.previousProbabilities + previous);
}

void restoreFromMemory(CaseContext& s) {
  MinimalDifferentialState& m = s.minimal;
  std::size_t at = 0;
  for (KbTable* t : changeableTables(s.kb)) {
    if (at + t->size > m.tables.size()) return;
    std::memcpy(t->data, m.tables.data() + at, t->size);
    at += t->size;
  }
  FindingList& list = caseFindings(s);
  // An empty list has no bytes to copy (and its vector no storage).
  if (!m.findingList.empty()) std::memcpy(list.block, m.findingList.data(), m.findingList.size());
  list.count = static_cast<std::int16_t>(m.findingList.size() / FindingEntry::kSize);
}

bool matchesMemory(CaseContext& s) {
  const MinimalDifferentialState& m = s.minimal;
  std::size_t at = 0;
  for (KbTable* t : changeableTables(s.kb)) {
    if (at + t->size > m.tables.size() || std::memcmp(t->data, m.tables.data() + at, t->size) != 0) return false;
    at += t->size;
  }
  const FindingList& list = caseFindings(s);
  return static_cast<std::size_t>(list.count) * FindingEntry::kSize == m.findingList.size() &&
         (m.findingList.empty() || std::memcmp(list.block, m.findingList.data(), m.findingList.size()) == 0);
}

// The frames below 5 percent when a step begins are left as they are by its re-run.
std::vector<std::uint8_t> skipMask(const KnowledgeBase& kb) {
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(kb.frameCount), 0);
  for (std::int16_t f = 0; f < kb.frameCount; ++f) {
    const float t = kb.closenessToTrue(f), u = kb.closenessToFalse(f);
    if (kb.frameKind(f) == framekind::bayesian)
      mask[static_cast<std::size_t>(f)] = t < kSkipBelow;
    else if (kb.frameKind(f) == framekind::boolean)
      mask[static_cast<std::size_t>(f)] = t < kSkipBelow && u < kSkipBelow;
  }
  return mask;
}

// Re-runs the case on the findings left; false when the replay was cancelled.
bool rerunRemaining(CaseContext& s, const std::vector<std::uint8_t>& mask) {
  FindingList& list = caseFindings(s);
  writeRemainingFindings(s, list.count);
  s.evaluation.skipMask = mask.data();
  bool ok = resetKnowledgeBase(s, false);
  if (ok) {
    setDemographicFindings(s);
    buildDemographicLists(s);
    s.caseRecord.testCharge = 0.0f;
    if (list.count > 0) ok = replayFindingList(s);
  }
  s.evaluation.skipMask = nullptr;
  return ok;
}

enum class StepResult { next, last, stop };

StepResult runStep(CaseContext& s, std::int16_t chosen) {
  const KnowledgeBase& kb = s.kb;
  const std::vector<std::uint8_t> mask = skipMask(kb);
  rankFrames(s);
  std::int16_t disease = chosen;
  std::vector<std::int16_t> candidates;
  for (const DifferentialRow& r : s.differential.rows.diseases) {
    if (static_cast<int>(candidates.size()) == kMinimalCandidates) break;
    candidates.push_back(r.frameIndex);
  }
  if (disease < 0) {
    if (candidates.empty()) return StepResult::stop;
    disease = candidates.front();
    float best = 0.0f;
    for (std::int16_t c : candidates) {
      const float score = explanationScore(s, c);
      if (score > best) {
        best = score;
        disease = c;
      }
    }
  }
  MinimalRow row;
  row.frame = disease;
  row.probability = rankedProbability(s, disease);
  row.probabilityText = formatPercent(row.probability);
  if (setAsideExplained(s, disease, row)) {
    s.minimal.rows.push_back(row);
    removeDiseaseRow(s, disease);
    std::vector<std::int16_t> nested;
    supportingFrames(s, disease, 0, nested);
    for (std::int16_t f : nested) removeDiseaseRow(s, f);
  } else {
    removeDiseaseRow(s, disease);
  }
  if (!rerunRemaining(s, mask)) {
    restoreMinimal(s);
    return StepResult::stop;
  }
  // Candidates that explain nothing any more leave the disease list.
  for (std::int16_t c : candidates)
    if (explainedFindings(s, c).empty()) removeDiseaseRow(s, c);
  rebuildFindingList(s);
  return chosen >= 0 ? StepResult::last : StepResult::next;
}

}  // namespace

float explanationScore(CaseContext& s, std::int16_t frame) { return scoreAt(s, frame, 0); }

std::vector<std::int16_t> explainedFindings(CaseContext& s, std::int16_t frame) {
  std::vector<std::int16_t> out;
  collectExplained(s, frame, 0, out);
  return out;
}

bool setAsideExplained(CaseContext& s, std::int16_t disease, MinimalRow& row) {
  const KnowledgeBase& kb = s.kb;
  FindingList& list = caseFindings(s);
  FindingList& aside = s.caseRecord.setAsideFindings;
  aside.clear();
  const std::vector<std::int16_t> codes = explainedFindings(s, disease);
  if (codes.empty()) return false;
  std::vector<bool> marked(static_cast<std::size_t>(list.count), false);
  for (std::int16_t code : codes) {
    bool matched = false;
    for (int i = 0; i < list.count; ++i)
      if (atOrBelow(kb, list.codeIndexAt(i), code)) {
        marked[static_cast<std::size_t>(i)] = true;
        matched = true;
      }
    if (!matched) {
      FindingEntry yes;
      yes.codeIndex = code;
      yes.value = codevalue::yes;
      yes.setClass(AnswerClass::Yes);
      aside.append(yes);
    }
  }
  // A question whose answers are all set aside goes with them, unless an answer below it that
  // stays is a yes or a value.
  for (int i = 0; i < list.count; ++i) {
    if (!marked[static_cast<std::size_t>(i)] || list.classAt(i) != AnswerClass::Yes) continue;
    for (int j = 0; j < i; ++j) {
      if (marked[static_cast<std::size_t>(j)] || !properlyBelow(kb, list.codeIndexAt(i), list.codeIndexAt(j))) continue;
      bool keep = false;
      for (int k = j + 1; k < list.count && properlyBelow(kb, list.codeIndexAt(k), list.codeIndexAt(j)); ++k) {
        const AnswerClass cls = list.classAt(k);
        keep = keep || (!marked[static_cast<std::size_t>(k)] && (cls == AnswerClass::Yes || cls == AnswerClass::Value));
      }
      if (!keep) marked[static_cast<std::size_t>(j)] = true;
    }
  }
  int kept = 0;
  for (int i = 0; i < list.count; ++i) {
    const FindingEntry e = list.at(i);
    if (marked[static_cast<std::size_t>(i)])
      aside.append(e);
    else
      list.put(kept++, e);
  }
  list.count = static_cast<std::int16_t>(kept);
  row.explained.clear();
  for (int i = 0; i < aside.count; ++i) row.explained.push_back(aside.at(i));
  return true;
}

MinimalOutcome proposeMinimal(CaseContext& s, bool autoSteps, std::int16_t chosenFrame) {
  if (!s.differential.windowOpen) {
    s.messenger.showInfo(stringTableText(kNoDifferentialMessage));
    return MinimalOutcome::refused;
  }
  if (!s.snapshot.diskUsable) {
    s.messenger.showInfo(stringTableText(kNoDiskMessage));
    return MinimalOutcome::refused;
  }
  MinimalDifferentialState& m = s.minimal;
  CaseRecord& r = s.caseRecord;
  FindingList& list = caseFindings(s);
  if (!r.minimalDifferentialActive) {
    // Steps run only on a case whose snapshot is safely on disk.
    if (!writeSnapshot(s, list.count)) {
      s.messenger.showInfo(stringTableText(kNoDiskMessage));
      return MinimalOutcome::refused;
    }
    keepInMemory(s);
    m.rows.clear();
    r.minimalDifferentialActive = true;
  }
  m.windowOpen = true;
  if (list.count == 0) {
    restoreMinimal(s);
    return MinimalOutcome::restored;
  }
  if (chosenFrame < 0 && !s.differential.selected[0].empty()) chosenFrame = s.differential.selected[0].front();
  {
    WaitCursor wait(s.messenger);
    s.propagation.cancelWindowShown = true;
    s.ui.showCancelWindow(true);
    const int steps = autoSteps ? kAutoSteps : 1;
    for (int step = 0; step < steps && caseFindings(s).count > 0 && r.minimalDifferentialActive; ++step)
      if (runStep(s, chosenFrame) != StepResult::next) break;
    s.propagation.cancelWindowShown = false;
    s.ui.showCancelWindow(false);
  }
  if (r.minimalDifferentialActive) m.patientTitle = kStepsRanTitle;
  return MinimalOutcome::ran;
}

bool restoreMinimal(CaseContext& s) {
  CaseRecord& r = s.caseRecord;
  MinimalDifferentialState& m = s.minimal;
  if (!r.minimalDifferentialActive) return false;
  m.windowOpen = false;
  {
    WaitCursor wait(s.messenger);
    r.minimalDifferentialActive = false;
    const std::int32_t count = readSnapshot(s);
    if (count >= 0) caseFindings(s).count = static_cast<std::int16_t>(count);
    // A snapshot file lost or written over by someone else: the copy taken beside it.
    if (count < 0 || !matchesMemory(s)) restoreFromMemory(s);
    r.testCharge = m.testCharge;
    s.propagation = m.propagation;
    if (s.work.previousProbabilities && !m.previousProbabilities.empty())
      std::memcpy(s.work.previousProbabilities, m.previousProbabilities.data(), m.previousProbabilities.size());
    r.setAsideFindings.clear();
  }
  m.patientTitle = kPatientTitle;
  m.rows.clear();
  m.tables.clear();
  m.findingList.clear();
  refreshDifferential(s);
  return true;
}

std::vector<FindingEntry> showExplained(CaseContext& s, int row) {
  MinimalDifferentialState& m = s.minimal;
  if (row < 0 || row >= static_cast<int>(m.rows.size())) return {};
  const MinimalRow& r = m.rows[static_cast<std::size_t>(row)];
  m.patientTitle = kExplainedTitle + frameName(s, r.frame);
  return r.explained;
}

void showRemaining(CaseContext& s) { s.minimal.patientTitle = kRemainingTitle; }

std::vector<PatientDataLine> explainedDataLines(CaseContext& s, int row) {
  if (!s.caseRecord.minimalDifferentialActive) return {};
  const std::vector<FindingEntry> explained = showExplained(s, row);
  if (explained.empty()) return {};
  FindingList& list = caseFindings(s);
  // The remaining findings come back from listbuft.tmp; the copy here stands in should the file
  // be lost or written over.
  const std::vector<std::uint8_t> remaining(list.block, list.block + list.count * FindingEntry::kSize);
  const float charge = s.caseRecord.testCharge;
  list.clear();
  for (const FindingEntry& e : explained) list.append(e);
  std::vector<PatientDataLine> lines = patientDataLines(s, PatientView::explainedFindings);
  const std::int32_t read = readRemainingFindings(s);
  if (read < 0 || static_cast<std::size_t>(read) * FindingEntry::kSize != remaining.size() ||
      (!remaining.empty() && std::memcmp(list.block, remaining.data(), remaining.size()) != 0)) {
    if (!remaining.empty()) std::memcpy(list.block, remaining.data(), remaining.size());
  }
  list.count = static_cast<std::int16_t>(remaining.size() / FindingEntry::kSize);
  s.caseRecord.testCharge = charge;
  return lines;
}

}  // namespace zorad
