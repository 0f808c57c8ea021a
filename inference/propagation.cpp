#include "inference/propagation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "inference/frame_evaluation.h"
#include "inference/frame_logic.h"
#include "kb/format.h"
#include "kb/le_bytes.h"
#include "inference/inference_context.h"
#include "kb/value_range.h"

namespace zorad {

namespace {

constexpr int kQueueEntryBytes = 6;
constexpr int kCompactEvery = 10;
constexpr float kMoved = 0.01f;  // closeness above this counts as a frame that moved

std::uint8_t* queueAt(InferenceContext& s, int i) { return s.work.queue + i * kQueueEntryBytes; }

bool sameBytes(const std::uint8_t* a, const std::uint8_t* b, int n) { return std::memcmp(a, b, n) == 0; }

// The bytes of a code that count for its descendants: codeDepth + 2, at most 6.
int significantBytes(const KnowledgeBase& kb, std::int16_t code) {
  return std::min<int>(kb.codeDepth(code) + 2, kCodeSize);
}

bool isNumeric(const KnowledgeBase& kb, std::int16_t code) { return kb.valueKind(code) == 1; }

bool frameMoved(const KnowledgeBase& kb, std::int16_t f) {
  return kb.closenessToTrue(f) > kMoved || kb.closenessToFalse(f) > kMoved;
}

// The callers of a frame hold the closeness it had when it was last passed on (its previous
// closeness). A frame that falls to or below 0.01 from there would leave that evidence in its
// callers for good, so a change from held evidence is passed on however small.
bool callersHoldStale(const KnowledgeBase& kb, std::int16_t f) {
  const float heldTrue = kb.previousClosenessToTrue(f), heldFalse = kb.previousClosenessToFalse(f);
  if (heldTrue == 0.0f && heldFalse == 0.0f) return false;
  return heldTrue != kb.closenessToTrue(f) || heldFalse != kb.closenessToFalse(f);
}

bool isPlainZero(float v) { return v == 0.0f && !std::signbit(v); }

void evaluateItem(InferenceContext& s, const std::uint8_t* ref) { evaluateFrameForItem(s, ref); }

// A bayesian frame whose posterior has risen above its prior is evaluated for every pending
// caller entry it has in the demographic list; those entries move to the evaluated part.
void evaluatePendingDemographics(InferenceContext& s, std::int16_t f, DemographicList& list) {
  const KnowledgeBase& kb = s.kb;
  if (list.pending <= 0 || kb.frameKind(f) != framekind::bayesian) return;
  if (!(kb.codeValue(kb.frameCodeIndex(f)) > kb.framePrior(f))) return;
  const std::uint8_t* key = kb.frameKey(f);
  for (int i = 0; i < list.pending;) {
    if (!sameBytes(list.entries[i].ref, key, 3)) {
      ++i;
      continue;
    }
    const DemographicCaller caller = list.entries[i];
    --list.pending;
    std::swap(list.entries[i], list.entries[list.pending]);
    evaluateItem(s, caller.ref);
  }
}

// Re-evaluates every caller of v; false when Escape cancelled the propagation.
bool reevaluateCallers(InferenceContext& s, std::int16_t v) {
  KnowledgeBase& kb = s.kb;
  PropagationState& p = s.propagation;
  const int n = kb.callerCount(v);
  for (int i = 0; i < n; ++i) {
    if (p.cancelWindowShown && s.ui.escapePressed()) {
      p.cancelled = true;
      return false;
    }
    std::uint8_t ref[4];
    std::memcpy(ref, kb.callerEntry(v, i), 4);
    const std::int16_t f = kb.findFrame(ref);
    const bool before = f >= 0 && frameMoved(kb, f);
    evaluateItem(s, ref);
    if (f < 0) continue;
    evaluatePendingDemographics(s, f, p.ageCallers);
    evaluatePendingDemographics(s, f, p.sexCallers);
    const bool revision = s.evaluation.revisionMode;
    const bool now = frameMoved(kb, f);
    const std::int16_t frameCode = kb.frameCodeIndex(f);
    // A value frame left undetermined has status 0 again; its callers still hold what it was.
    const bool stale = callersHoldStale(kb, f);
    if ((before || now || revision || stale) && (kb.codeStatus(frameCode) != 0 || revision || stale) &&
        !isPending(s, ref))
      queueFrameCallers(s, ref);
  }
  if (kb.isFrameCode(v)) {
    const std::int16_t g = kb.frameOfCode(v);
    if (g >= 0) {
      kb.setPreviousClosenessToTrue(g, kb.closenessToTrue(g));
      kb.setPreviousClosenessToFalse(g, kb.closenessToFalse(g));
    }
  }
  return true;
}

// A frame the user had answered and whose answer is retracted: the assertion goes, and the
// frame takes again what its own items say.
void withdrawFrameAnswer(InferenceContext& s, std::int16_t f) {
  KnowledgeBase& kb = s.kb;
  kb.setFrameUserSetting(f, 0);
  const std::int16_t ci = kb.frameCodeIndex(f);
  kb.setCodeStatus(ci, status::notSet);
  if (kb.frameKind(f) == framekind::bayesian) {
    // from its posterior: evaluating an item here would apply what the item's state had not
    restoreBayesianCloseness(s, f);
    return;
  }
  if (kb.frameItemCount(f) < 1) {
    kb.setClosenessToTrue(f, 0.0f);
    kb.setClosenessToFalse(f, 0.0f);
    return;
  }
  std::uint8_t ref[4];
  std::memcpy(ref, kb.frameKey(f), 3);
  ref[3] = kb.itemNumber(kb.frameFirstSlot(f));
  evaluateItem(s, ref);
}

// Sets the status of the processed code from the value; true when its callers are not to be
// re-evaluated.
bool setStatusFromValue(InferenceContext& s, std::int16_t o, float value) {
  KnowledgeBase& kb = s.kb;
  const bool revision = s.evaluation.revisionMode;
  const std::uint8_t old = kb.codeStatus(o);
  if (kb.isFrameCode(o)) {
    const std::int16_t f = kb.frameOfCode(o);
    if (f < 0) return false;
    if (isPlainZero(value) && kb.frameUserSetting(f) != 0) {
      withdrawFrameAnswer(s, f);
      return false;
    }
    // An unevaluated logic frame passes nothing on, unless it was evaluated before and its
    // callers hold what it was (a value frame left undetermined is at status 0 again).
    const std::uint8_t kind = kb.frameKind(f);
    return (kind == framekind::boolean || kind == framekind::value) && (old == 0 || old > 5) && !revision &&
           !callersHoldStale(kb, f);
  }
  if (isNumeric(kb, o)) {
    // A retraction (a plain 0 as well as -2.0) leaves no value behind: a stored 0 would be
    // tested as a measurement.
    if (old == status::yes) {
      kb.setCodeValue(o, codevalue::unknown);
      kb.setCodeStatus(o, status::notSet);
    } else if (old == status::no) {
      // a numeric finding settled as "no" keeps that status
    } else if (value == codevalue::unknown) {
      kb.setCodeValue(o, value);
      kb.setCodeStatus(o, status::unknown);
    } else if (retractsFinding(value)) {
      kb.setCodeValue(o, codevalue::unknown);
      kb.setCodeStatus(o, status::notSet);
    } else {
      // A value entered is a measurement, even over a determined one: a determination that
      // came later would otherwise overwrite it, and only in some orders of entry.
      kb.setCodeValue(o, value == 0.0f ? 0.0f : value);  // a measured 0 is stored as a plain 0
      kb.setCodeStatus(o, status::value);
    }
    return false;
  }
  if (value == codevalue::yes) {
    kb.setCodeStatus(o, status::yes);
    return old == status::yes;
  }
  if (value == codevalue::no) {
    kb.setCodeStatus(o, status::no);
    return old == status::no;
  }
  if (value == codevalue::unknown) {
    kb.setCodeStatus(o, status::unknown);
    return old == status::unknown || old == status::notSet;
  }
  if (value == 0.0f) {
    kb.setCodeStatus(o, status::notSet);
    if (revision) return old == status::unknown;
    // A hidden simulated answer applied nothing; a determined one (31 and above) did.
    return old == status::notSet || (old >= 6 && old < 30);
  }
  return false;
}

struct WorkList {
  WorkList(InferenceContext& s, int capacity) : s_(s) {
    block_ = s.registry.allocBlock(static_cast<std::uint32_t>(capacity) * 2);
    list.codes = reinterpret_cast<std::int16_t*>(block_);
    list.capacity = block_ ? capacity : 0;
  }
  ~WorkList() {
    if (block_) s_.registry.disposeBlock(block_);
  }
  WorkList(const WorkList&) = delete;
  WorkList& operator=(const WorkList&) = delete;
  bool ok() const { return block_ != nullptr; }
  CodeList list;

private:
  InferenceContext& s_;
  std::uint8_t* block_ = nullptr;
};

// The family pass of an answer marks the case's entries of the answered code's members Removed:
// the first member's only when it is not the code itself (its first five bytes differ).
void removeFamilyEntries(InferenceContext& s, std::int16_t code, const CodeList& family) {
  const KnowledgeBase& kb = s.kb;
  if (s.propagation.replaying) return;
  for (int k = 0; k < family.count; ++k) {
    const std::int16_t m = family.codes[k];
    if (k > 0 || !sameBytes(kb.codeBytes(m), kb.codeBytes(code), 5)) markRemoved(s, m);
  }
}

// A finding that does not apply to the patient takes no answer through its family.
void dropNotApplicable(const KnowledgeBase& kb, std::int16_t code, CodeList& family) {
  int kept = 0;
  for (int k = 0; k < family.count; ++k) {
    const std::int16_t m = family.codes[k];
    if (m == code || kb.codeStatus(m) != status::notApplicable) family.codes[kept++] = m;
  }
  family.count = kept;
}

// A present (yes/no) ancestor is held present by its own "yes" in the case or by a descendant
// that is present or abnormal, other than the members of the family being processed.
bool ancestorHeld(InferenceContext& s, std::int16_t a, const CodeList& family) {
  const KnowledgeBase& kb = s.kb;
  const FindingList& list = caseFindings(s);
  for (int i = 0; i < list.count; ++i)
    if (list.codeIndexAt(i) == a && list.classAt(i) == AnswerClass::Yes) return true;
  const int shared = significantBytes(kb, a);
  for (std::int32_t j = a + 1; j < kb.codeCount; ++j) {
    const std::int16_t d = static_cast<std::int16_t>(j);
    if (!sameBytes(kb.codeBytes(d), kb.codeBytes(a), shared)) break;
    if (family.contains(d)) continue;
    const std::uint8_t st = kb.codeStatus(d);
    if (isNumeric(kb, d)) {
      if (st == status::value && valueConditionTest(s, d, kb.codeValue(d)) == 0) return true;
    } else if (status::reduced(st) == status::yes && st != status::notApplicable) {
      return true;
    }
  }
  return false;
}

// The ancestors an earlier answer of the code marked present that nothing holds present any
// more: appended to the family, to be processed as retracted.
void addReleasedAncestors(InferenceContext& s, std::int16_t code, CodeList& family) {
  const KnowledgeBase& kb = s.kb;
  std::int16_t codes[4];
  CodeList line{codes, 0, 4};
  addWithAncestors(s, code, line);
  for (int k = 1; k < line.count; ++k) {
    const std::int16_t a = line.codes[k];
    if (isNumeric(kb, a) || kb.codeStatus(a) != status::yes || family.contains(a)) continue;
    if (!ancestorHeld(s, a, family)) family.add(a);
  }
}

// A question or a parent of the code was answered no: an entry of class No in the case, or (for a
// parent below the question) the status the family pass gave it.
bool settledByNo(InferenceContext& s, std::int16_t c) {
  const KnowledgeBase& kb = s.kb;
  const FindingList& list = caseFindings(s);
  const int depth = kb.codeDepth(c);
  for (int bytes = 2; bytes < depth + 2 && bytes < kCodeSize; ++bytes) {
    std::uint8_t cut[kCodeSize] = {};
    std::memcpy(cut, kb.codeBytes(c), static_cast<std::size_t>(bytes));
    const std::int16_t a = kb.findCode(cut, kCodeSize);
    if (a < 0) continue;
    if (bytes > 2 && kb.codeStatus(a) == status::no) return true;
    for (int i = 0; i < list.count; ++i)
      if (list.codeIndexAt(i) == a && list.classAt(i) == AnswerClass::No) return true;
  }
  return false;
}

// A measured value that a question's no turns unknown stays in the case as unknown: a case
// entered again would otherwise give it the midpoint of a test not done.
void keepAsUnknown(InferenceContext& s, std::int16_t code) {
  if (s.propagation.replaying) return;
  FindingList& list = caseFindings(s);
  for (int i = list.count - 1; i >= 0; --i) {
    if (list.codeIndexAt(i) != code) continue;
    FindingEntry e = list.at(i);
    e.setClass(AnswerClass::Unknown);
    e.value = codevalue::unknown;
    e.setValueText("UNKN");
    list.put(i, e);
    return;
  }
}

float familyMidpoint(InferenceContext& s, std::int16_t code) {
  float value = 0, width = 0;
  const int decimals = parseValueRange(s, code, value, width, true, s.caseRecord.simulation);
  return decimals < 0 || !(value > 0) ? codevalue::normal : value;
}

}  // namespace

// --- queue ---

bool queueFinding(InferenceContext& s, std::int16_t codeIndex, float value) {
  PropagationState& p = s.propagation;
  if (!s.work.queue || p.count < 0 || p.count >= kQueueEntries) return false;
  std::uint8_t* e = queueAt(s, p.count);
  le::putS16(e, codeIndex);
  le::putF32(e + 2, value);
  ++p.count;
  return true;
}

QueueEntry queueEntry(const InferenceContext& s, int i) {
  const std::uint8_t* e = s.work.queue + i * kQueueEntryBytes;
  return {le::s16(e), le::f32(e + 2)};
}

int queueCount(const InferenceContext& s) { return s.propagation.count; }

float queuedMeasurement(float value) { return value == 0.0f ? -0.0f : value; }

bool retractsFinding(float queued) { return isPlainZero(queued) || queued == codevalue::retract; }

void clearQueue(InferenceContext& s) {
  s.propagation.count = 0;
  s.propagation.position = 0;
}

void queueFrameCallers(InferenceContext& s, const std::uint8_t* itemRef) {
  const std::int16_t f = s.kb.findFrame(itemRef);
  if (f < 0) return;
  queueFinding(s, s.kb.frameCodeIndex(f), codevalue::reevaluate);
}

bool isPending(const InferenceContext& s, const std::uint8_t* itemRef) {
  const KnowledgeBase& kb = s.kb;
  const std::int16_t f = kb.findFrame(itemRef);
  if (f < 0) return false;
  const std::int16_t code = kb.frameCodeIndex(f);
  if (kb.codeStatus(code) == status::notApplicable) return true;
  const PropagationState& p = s.propagation;
  for (int i = std::max<int>(p.position, 0); i < p.count; ++i)
    if (queueEntry(s, i).codeIndex == code) return true;
  return false;
}

// --- work lists ---

bool CodeList::contains(std::int16_t c) const {
  for (int i = 0; i < count; ++i)
    if (codes[i] == c) return true;
  return false;
}

bool CodeList::add(std::int16_t c) {
  if (count >= capacity) return false;
  codes[count++] = c;
  return true;
}

void addWithAncestors(const InferenceContext& s, std::int16_t codeIndex, CodeList& list) {
  const KnowledgeBase& kb = s.kb;
  if (!list.contains(codeIndex)) list.add(codeIndex);
  const int depth = kb.codeDepth(codeIndex);
  std::uint8_t code[kCodeSize];
  std::memcpy(code, kb.codeBytes(codeIndex), kCodeSize);
  auto cutTo = [&](int bytes) {
    for (int i = bytes; i < kCodeSize; ++i) code[i] = 0;
    const std::int16_t a = kb.findCode(code, kCodeSize);
    if (a >= 0 && !list.contains(a)) list.add(a);
  };
  if (depth == 4) cutTo(5);
  if (depth >= 3) cutTo(4);
  if (depth >= 2) cutTo(3);
}

void collectFamily(const InferenceContext& s, std::int16_t codeIndex, CodeList& list) {
  const KnowledgeBase& kb = s.kb;
  const std::uint8_t* code = kb.codeBytes(codeIndex);
  const int depth = kb.codeDepth(codeIndex);
  if (depth >= 1 && depth <= 3) {
    if (!list.contains(codeIndex)) list.add(codeIndex);
    const int shared = depth + 2;
    for (std::int32_t j = codeIndex + 1; j < kb.codeCount; ++j) {
      const std::int16_t c = static_cast<std::int16_t>(j);
      if (!sameBytes(kb.codeBytes(c), code, shared)) break;
      if (!list.contains(c) && !list.add(c)) break;
    }
    return;
  }
  if (depth != 0) {
    if (!list.contains(codeIndex)) list.add(codeIndex);
    return;
  }
  // A question: every code below it, without the question itself.
  std::int32_t first = codeIndex;
  while (first > 0 && sameBytes(kb.codeBytes(static_cast<std::int16_t>(first - 1)), code, 2)) --first;
  for (std::int32_t j = first + 1; j < kb.codeCount; ++j) {
    const std::int16_t c = static_cast<std::int16_t>(j);
    if (!sameBytes(kb.codeBytes(c), code, 2)) break;
    if (c == codeIndex || list.contains(c)) continue;
    if (!list.add(c)) break;
  }
}

namespace {

// The status a relation record gives its codes for the key's answer, 0 when it decides nothing.
std::uint8_t determination(const KnowledgeBase& kb, std::int32_t r, float value, bool numericKey) {
  switch (kb.relationType(r)) {
    case 1:
    case 2:
      return value == codevalue::yes ? status::determinedNo : 0;
    case 3:
      if (!(value > 0.0f)) return 0;
      if (numericKey) return status::determinedValue;
      if (value == codevalue::yes) return status::determinedYes;
      if (value == codevalue::no) return status::determinedNo;
      return 0;
    default:
      return 0;
  }
}

// The answer a key now holds and passes on, as a queue value (0 when it has none): a key that
// was itself determined passes nothing on.
float currentAnswer(const KnowledgeBase& kb, std::int16_t key) {
  const std::uint8_t st = kb.codeStatus(key);
  if (isNumeric(kb, key)) return st == status::value ? kb.codeValue(key) : 0.0f;
  return st == status::yes ? codevalue::yes : st == status::no ? codevalue::no : 0.0f;
}

// Another key's answer determines the code as well (the sex exclusions are no determinations);
// keys in the list left out are not counted.
bool determinedByAnother(const KnowledgeBase& kb, std::int16_t code, std::int16_t key,
                         const CodeList* leftOut = nullptr, float* keyValue = nullptr) {
  for (std::int32_t r = 0; r < kb.relationKeyCount; ++r) {
    const std::int16_t k = kb.relationKey(r);
    if (k == key || k < 0 || k >= kb.codeCount || k == kb.maleCode || k == kb.femaleCode || k == kb.sexCode) continue;
    if (leftOut && leftOut->contains(k)) continue;
    bool lists = false;
    for (int j = 0; j < kb.relationCount(r) && !lists; ++j) lists = kb.relatedCode(kb.relationFirst(r) + j) == code;
    if (lists && determination(kb, r, currentAnswer(kb, k), isNumeric(kb, k)) != 0) {
      if (keyValue) *keyValue = currentAnswer(kb, k);
      return true;
    }
  }
  return false;
}

}  // namespace

void applyDeterminedRelations(InferenceContext& s, std::int16_t key, float value, CodeList& related) {
  KnowledgeBase& kb = s.kb;
  std::int32_t r = kb.findRelationKey(key);
  if (r < 0) return;
  const bool revision = s.evaluation.revisionMode;
  const bool numericKey = isNumeric(kb, key);
  for (; r < kb.relationKeyCount && kb.relationKey(r) == key; ++r) {
    const std::int32_t first = kb.relationFirst(r);
    const int n = kb.relationCount(r);
    auto relatedAt = [&](int k) { return kb.relatedCode(first + k); };
    const bool applies = !revision || (value != 0.0f && value != codevalue::unknown);
    const std::uint8_t newStatus = applies ? determination(kb, r, value, numericKey) : 0;
    if (newStatus == 0) {
      // The key's answer no longer determines these codes (withdrawn, retracted, or an answer
      // the record does not decide on): what it had determined, unless another key's answer
      // determines it too, goes back to not set and is re-evaluated with its callers, so that
      // no frame keeps that evidence.
      for (int k = 0; k < n; ++k) {
        const std::int16_t c = relatedAt(k);
        if (c < 0 || c >= kb.codeCount || c == key) continue;
        if (kb.codeStatus(c) <= 30 || determinedByAnother(kb, c, key)) continue;
        // What the code holds without the key: a no to its question or a parent settles it.
        const bool settled = settledByNo(s, c);
        if (isNumeric(kb, c)) {
          kb.setCodeStatus(c, settled ? status::determinedValue : status::notSet);
          kb.setCodeValue(c, settled ? familyMidpoint(s, c) : codevalue::unknown);
        } else {
          kb.setCodeStatus(c, settled ? status::no : status::notSet);
        }
        if (!related.contains(c)) related.add(c);
      }
      continue;
    }
    for (int k = 0; k < n; ++k) {
      const std::int16_t c = relatedAt(k);
      if (c < 0 || c >= kb.codeCount || c == key) continue;
      const std::uint8_t st = kb.codeStatus(c);
      if (st != 0 && st <= 30) continue;
      kb.setCodeStatus(c, newStatus);
      if (numericKey) kb.setCodeValue(c, value == 0.0f ? 0.0f : value);
      if (!related.contains(c)) related.add(c);
    }
  }
}

// --- propagation ---

namespace {

// Before the first entry of a user's action: every frame's closeness as it was, so that the
// windows can show what the action changed.
void rememberProbabilities(InferenceContext& s) {
  const KnowledgeBase& kb = s.kb;
  if (!s.work.previousProbabilities) return;
  for (std::int32_t f = 0; f < kb.frameCount; ++f) {
    std::uint8_t* e = s.work.previousProbabilities + f * 8;
    le::putF32(e, kb.closenessToTrue(static_cast<std::int16_t>(f)));
    le::putF32(e + 4, kb.closenessToFalse(static_cast<std::int16_t>(f)));
  }
}

// Drops the first entries processed, so that the queue takes new ones however long it runs.
void dropProcessedEntries(InferenceContext& s) {
  PropagationState& p = s.propagation;
  std::memmove(s.work.queue, queueAt(s, kCompactEvery),
               static_cast<std::size_t>(p.count - kCompactEvery) * kQueueEntryBytes);
  p.count = static_cast<std::int16_t>(p.count - kCompactEvery);
}

// Where the pass over the queue stands. A detail answered yes is processed twice, first with
// its ancestors; an answer reopened in revision mode is processed again outside it.
struct EntryPass {
  bool ancestorPass = true;
  bool outsideRevision = false;
  bool repeat = false;  // the same entry once more
};

// The family of one entry and the value each member is processed with.
struct Family {
  CodeList& members;
  float value = 0;  // what every member takes unless said otherwise
  bool yesNoMembersAsYes = false;
  bool ancestorsMarked = false;
  int firstReleased = 0;  // members from here on are released ancestors, processed as retracted
  // The numeric members of a question answered no or unknown take a value of their own (the
  // midpoint of their normal range, or unknown), not the answer (1.0 is no measured value).
  // They take it in this pass, where the queue would put it behind answers given later.
  float ownValue[kFamilyListEntries];
  bool hasOwnValue[kFamilyListEntries] = {};
  // Its value is determined (the midpoint, or a key's value): it keeps status 34.
  bool keepsDetermined[kFamilyListEntries] = {};

  explicit Family(CodeList& list, float entryValue) : members(list), value(entryValue) { members.count = 0; }
};

// The members of a question or a parent that take its answer: the code and its descendants
// that apply to the patient. When the answer stands for them all (a no, unknown, a retraction),
// their own entries leave the case: they would say otherwise, and a reopened case would enter
// them again.
void collectAnsweredFamily(InferenceContext& s, std::int16_t code, CodeList& family, bool standsForAll) {
  collectFamily(s, code, family);
  dropNotApplicable(s.kb, code, family);
  if (standsForAll) removeFamilyEntries(s, code, family);
}

// A user's answer to a frame stands from the moment it is processed: entries processed before
// it (a batch, a case entered again) may have evaluated the frame since it was recorded.
void planFrameAnswer(InferenceContext& s, std::int16_t code, Family& fam) {
  const float value = fam.value;
  if (value == codevalue::yes || value == codevalue::no || value == codevalue::unknown)
    assertFrameAnswer(s, code, value);
  fam.members.add(code);
}

// A numeric finding measured (or set unknown, normal or retracted). A retraction is no measured
// value: it must not mark the ancestors present. A value entered over a determined one is a
// measurement like any other.
void planMeasurement(InferenceContext& s, std::int16_t code, Family& fam) {
  const float value = fam.value;
  if (value == codevalue::unknown || value == codevalue::normal || value == codevalue::retract ||
      valueConditionTest(s, code, value) != 0) {
    fam.members.add(code);
  } else {
    addWithAncestors(s, code, fam.members);
    fam.ancestorsMarked = true;
  }
  fam.yesNoMembersAsYes = true;
}

void planQuestionNo(InferenceContext& s, std::int16_t code, Family& fam) {
  KnowledgeBase& kb = s.kb;
  CodeList& family = fam.members;
  collectAnsweredFamily(s, code, family, true);
  for (int k = 0; k < family.count; ++k) {
    const std::int16_t m = family.codes[k];
    if (m == code || !isNumeric(kb, m)) continue;
    fam.hasOwnValue[k] = true;
    float keyValue = 0;
    if (kb.codeStatus(m) != status::value && determinedByAnother(kb, m, -1, &family, &keyValue) &&
        isNumeric(kb, m) && keyValue > 0.0f) {
      // A key's value says more than a test not done (whether the key came first or not).
      fam.ownValue[k] = keyValue;
      kb.setCodeStatus(m, status::determinedValue);
      fam.keepsDetermined[k] = true;
    } else if (kb.codeStatus(m) == status::value) {
      fam.ownValue[k] = codevalue::unknown;
      keepAsUnknown(s, m);
    } else {
      fam.ownValue[k] = familyMidpoint(s, m);
      kb.setCodeStatus(m, status::determinedValue);
      fam.keepsDetermined[k] = true;
    }
  }
}

void planQuestionUnknown(InferenceContext& s, std::int16_t code, Family& fam) {
  KnowledgeBase& kb = s.kb;
  CodeList& family = fam.members;
  collectAnsweredFamily(s, code, family, true);
  for (int k = 0; k < family.count; ++k) {
    const std::int16_t m = family.codes[k];
    if (m == code) continue;
    if (!isNumeric(kb, m)) {
      kb.setCodeStatus(m, status::no);
    } else {
      fam.hasOwnValue[k] = true;
      fam.ownValue[k] = codevalue::unknown;
    }
  }
}

void planQuestionRetracted(InferenceContext& s, std::int16_t code, Family& fam) {
  KnowledgeBase& kb = s.kb;
  CodeList& family = fam.members;
  collectAnsweredFamily(s, code, family, true);
  for (int k = 0; k < family.count; ++k) {
    const std::int16_t m = family.codes[k];
    if (m != code && isNumeric(kb, m) && kb.codeStatus(m) < status::value) kb.setCodeStatus(m, status::yes);
  }
}

// A detail answered yes: first with its ancestors, which it marks present; a detail two levels
// down is then processed once more on its own.
void planDetailPresent(InferenceContext& s, std::int16_t code, int depth, Family& fam, EntryPass& pass) {
  addWithAncestors(s, code, fam.members);
  fam.ancestorsMarked = true;
  if (depth == 2) {
    pass.ancestorPass = false;
    pass.repeat = true;
  }
}

// A yes in revision mode reopens the numeric members a no had settled; the entry is then
// processed again outside revision mode.
void planReopened(InferenceContext& s, std::int16_t code, Family& fam, EntryPass& pass) {
  KnowledgeBase& kb = s.kb;
  CodeList& family = fam.members;
  collectAnsweredFamily(s, code, family, false);
  for (int k = 0; k < family.count; ++k) {
    const std::int16_t m = family.codes[k];
    if (m == code || !isNumeric(kb, m)) continue;
    const std::uint8_t st = kb.codeStatus(m);
    if (st == status::determinedValue || st == status::notSet) {
      kb.setCodeValue(m, codevalue::unknown);  // reopened: no value until one is entered
      kb.setCodeStatus(m, status::yes);
    }
  }
  fam.value = 0.0f;
  pass.outsideRevision = true;
  pass.repeat = true;
}

// Builds the family of the entry: which codes its answer reaches and with what value.
void planFamily(InferenceContext& s, std::int16_t code, bool frame, bool entryRevision, Family& fam,
                EntryPass& pass) {
  const KnowledgeBase& kb = s.kb;
  const float value = fam.value;
  const bool numeric = isNumeric(kb, code);
  const int depth = kb.codeDepth(code);
  const bool yesNo = !frame && !numeric;
  if (frame)
    planFrameAnswer(s, code, fam);
  else if (numeric && !isPlainZero(value))
    planMeasurement(s, code, fam);
  else if (yesNo && depth < 4 && value == codevalue::no)
    planQuestionNo(s, code, fam);
  else if (yesNo && depth < 4 && value == codevalue::unknown)
    planQuestionUnknown(s, code, fam);
  else if (yesNo && depth < 4 && value == 0.0f)
    planQuestionRetracted(s, code, fam);
  else if (yesNo && depth >= 2 && value == codevalue::yes && pass.ancestorPass)
    planDetailPresent(s, code, depth, fam, pass);
  else if (yesNo && depth < 4 && value == codevalue::yes && entryRevision)
    planReopened(s, code, fam, pass);
  else {
    fam.members.add(code);
    pass.ancestorPass = true;
    pass.outsideRevision = false;
  }

  // An answer that no longer says the finding is present (a retraction, no, unknown, a normal
  // value) releases the ancestors its presence had marked, unless something else holds them
  // present.
  fam.firstReleased = fam.members.count;
  if (!frame && !fam.ancestorsMarked && !(yesNo && value == codevalue::yes))
    addReleasedAncestors(s, code, fam.members);
}

// Processes the family from its last member to its first: each member's status, the codes its
// determined relations decide, and the callers of all of them.
void processFamily(InferenceContext& s, const Family& fam, CodeList& related) {
  KnowledgeBase& kb = s.kb;
  const CodeList& family = fam.members;
  for (int k = family.count - 1; k >= 0 && !s.propagation.cancelled; --k) {
    const std::int16_t o = family.codes[k];
    const bool released = k >= fam.firstReleased;
    float memberValue = fam.value;
    if (fam.yesNoMembersAsYes && !isNumeric(kb, o) && !kb.isFrameCode(o)) memberValue = codevalue::yes;
    if (released) memberValue = 0.0f;
    if (!released && fam.hasOwnValue[k]) memberValue = fam.ownValue[k];
    const bool determined = !released && fam.keepsDetermined[k];
    related.count = 0;
    related.add(o);
    if (kb.codeFlags(o) & codeflag::relationKey) {
      if (!determined) {
        // A key takes the answer it is given, whatever had determined it before, and decides
        // with it: in a case entered again the determining key may come first.
        applyDeterminedRelations(s, o, memberValue, related);
      } else {
        // A key that holds a determined value passes nothing on.
        s.evaluation.revisionMode = true;
      }
    }
    const bool suppressed = setStatusFromValue(s, o, memberValue);
    if (determined) kb.setCodeStatus(o, status::determinedValue);
    for (int j = 0; j < related.count; ++j) {
      if (j == 0 && suppressed) continue;
      if (!reevaluateCallers(s, related.codes[j])) break;
    }
  }
}

// Ends a propagation: the queue is emptied whatever happened.
bool finishPropagation(InferenceContext& s, bool result) {
  clearQueue(s);
  s.propagation.busy = false;
  return result;
}

}  // namespace

bool propagateFindings(InferenceContext& s) {
  KnowledgeBase& kb = s.kb;
  PropagationState& p = s.propagation;
  p.busy = true;
  p.position = 0;
  p.cancelled = false;
  const bool savedRevision = s.evaluation.revisionMode;
  if (!s.work.queue) return finishPropagation(s, true);
  WorkList familyBlock(s, kFamilyListEntries);
  WorkList relatedBlock(s, kRelatedListEntries);
  if (!familyBlock.ok() || !relatedBlock.ok()) return finishPropagation(s, false);

  if (p.userAction && p.count > 0) {
    p.userAction = false;
    rememberProbabilities(s);
  }

  EntryPass pass;
  int r = 0;
  while (r < p.count) {
    if (r == kCompactEvery) {
      dropProcessedEntries(s);
      r = 0;
    }
    p.position = static_cast<std::int16_t>(r);
    const QueueEntry entry = queueEntry(s, r);
    const std::int16_t code = entry.codeIndex;
    s.evaluation.revisionMode = pass.outsideRevision ? false : savedRevision;
    const bool entryRevision = s.evaluation.revisionMode;
    pass.repeat = false;

    const bool valid = code >= 0 && code < kb.codeCount;
    const bool frame = valid && kb.isFrameCode(code);
    if (!valid || (frame && kb.callerCount(code) <= 0)) {
      s.evaluation.revisionMode = savedRevision;
      ++r;
      continue;
    }

    Family fam(familyBlock.list, entry.value);
    planFamily(s, code, frame, entryRevision, fam, pass);
    processFamily(s, fam, relatedBlock.list);

    s.evaluation.revisionMode = savedRevision;
    if (p.cancelled) break;
    if (!pass.repeat) {
      ++r;
      pass.ancestorPass = true;
      pass.outsideRevision = false;
    }
  }
  return finishPropagation(s, !p.cancelled);
}

bool propagateWithCursor(InferenceContext& s) {
  WaitCursor wait(s.messenger);
  return propagateFindings(s);
}

// --- entering findings ---

void assertFrameAnswer(InferenceContext& s, std::int16_t codeIndex, float value) {
  KnowledgeBase& kb = s.kb;
  const std::int16_t f = kb.frameOfCode(codeIndex);
  if (f < 0) return;
  const bool yesNoValue = kb.frameKind(f) == framekind::value && isYesNoValueFrame(kb, f);
  // An answer the frame's own evidence already gives (beyond 0.99) asserts nothing: the
  // evidence has taken it over, and the answer leaves the case as one the evidence confirms
  // later does. An answer and its evidence then give the same frame in either order.
  const std::uint8_t setting = kb.frameUserSetting(f);
  auto takenOver = [&] {
    if (!s.propagation.replaying) markRemoved(s, codeIndex);
  };
  if (value == codevalue::yes) {
    const bool confirmed = setting != 1 && kb.closenessToTrue(f) > 0.99f;
    kb.setFrameUserSetting(f, confirmed ? 0 : 1);
    kb.setCodeStatus(codeIndex, status::yes);
    if (!confirmed) kb.setClosenessToTrue(f, 0.999f);
    else takenOver();
    if (yesNoValue) kb.setCodeValue(codeIndex, codevalue::yes);
  } else if (value == codevalue::no) {
    const bool confirmed = setting != 2 && kb.closenessToFalse(f) > 0.99f;
    kb.setFrameUserSetting(f, confirmed ? 0 : 2);
    kb.setCodeStatus(codeIndex, status::no);
    if (!confirmed) kb.setClosenessToFalse(f, 0.999f);
    else takenOver();
    if (yesNoValue) kb.setCodeValue(codeIndex, codevalue::no);
  } else {
    kb.setCodeStatus(codeIndex, status::unknown);
  }
}

bool recordFinding(InferenceContext& s, std::int16_t codeIndex, float value, AnswerClass cls) {
  FindingList& list = caseFindings(s);
  FindingEntry e;
  e.codeIndex = codeIndex;
  e.value = value;
  e.setClass(cls);
  if (cls == AnswerClass::Value) e.setValueText(formatTrimmed(value, 7));
  if (!list.append(e)) return false;
  if (!queueFinding(s, codeIndex, cls == AnswerClass::Value ? queuedMeasurement(value) : value)) {
    --list.count;
    return false;
  }
  if (s.kb.isFrameCode(codeIndex)) assertFrameAnswer(s, codeIndex, value);
  s.caseRecord.modified = true;
  return true;
}

bool replayFindingList(InferenceContext& s) {
  KnowledgeBase& kb = s.kb;
  FindingList& list = caseFindings(s);
  if (!list.usable()) return true;
  int batchStart = 0;
  struct Replaying {
    PropagationState& p;
    explicit Replaying(PropagationState& state) : p(state) { p.replaying = true; }
    ~Replaying() { p.replaying = false; }
  } replaying(s.propagation);
  for (int i = 0; i < list.count; ++i) {
    const FindingEntry e = list.at(i);
    if (e.codeIndex >= 0 && e.codeIndex < kb.codeCount) {
      // In a simulation a question is only marked as asked (its requests are kept as answered
      // no). In a consultation a question's answer is entered like any other: a "no" settled
      // its details, whose own entries left the case then.
      const bool question = kb.codeDepth(e.codeIndex) == 0 && !isNumeric(kb, e.codeIndex);
      if (question && s.caseRecord.simulation) {
        kb.setCodeStatus(e.codeIndex, status::value);
      } else if (e.cls() != AnswerClass::Removed) {
        queueFinding(s, e.codeIndex, e.cls() == AnswerClass::Value ? queuedMeasurement(e.value) : e.value);
        if (kb.isFrameCode(e.codeIndex)) assertFrameAnswer(s, e.codeIndex, e.value);
      }
    }
    if (i % 5 == 4) {
      refreshValueTexts(s, i - 4);
      if (!propagateFindings(s)) return false;
      batchStart = i + 1;
    }
  }
  if (batchStart < list.count) {
    refreshValueTexts(s, batchStart);
    if (!propagateFindings(s)) return false;
  }
  rebuildFindingList(s);
  return true;
}

// --- sex exclusions ---

void forEachExcluded(const KnowledgeBase& kb, std::int16_t key, const std::function<void(std::int16_t)>& visit) {
  if (key < 0) return;
  std::int32_t r = kb.findRelationKey(key);
  if (r < 0) return;
  for (; r < kb.relationKeyCount && kb.relationKey(r) == key; ++r) {
    const std::int32_t first = kb.relationFirst(r);
    for (int k = 0; k < kb.relationCount(r); ++k) {
      const std::int16_t c = kb.relatedCode(first + k);
      if (c < 0 || c >= kb.codeCount || c == key) continue;
      visit(c);
      const int shared = significantBytes(kb, c);
      for (std::int32_t j = c + 1, n = 0; j < kb.codeCount && n < kMaxDescendants; ++j, ++n) {
        const std::int16_t d = static_cast<std::int16_t>(j);
        if (!sameBytes(kb.codeBytes(d), kb.codeBytes(c), shared)) break;
        visit(d);
      }
    }
  }
}

namespace {

void sexCodes(const KnowledgeBase& kb, std::int16_t sex, std::int16_t& determining, std::int16_t& other) {
  determining = sex == kMale ? kb.maleCode : kb.femaleCode;
  other = sex == kMale ? kb.femaleCode : kb.maleCode;
}

}  // namespace

void applySexRelations(InferenceContext& s, std::int16_t sex) {
  KnowledgeBase& kb = s.kb;
  std::int16_t determining, other;
  sexCodes(kb, sex, determining, other);
  // The other sex's exclusions open again first, so that a finding both exclude (or one below
  // a question the new sex excludes) stays not applicable.
  forEachExcluded(kb, other, [&](std::int16_t c) {
    if (kb.codeStatus(c) == status::notApplicable) kb.setCodeStatus(c, status::notSet);
  });
  forEachExcluded(kb, determining, [&](std::int16_t c) {
    // A finding answered without an entry of its own (a parent a detail marked present, a code
    // a key determined) is retracted as well: its callers hold that answer.
    const std::uint8_t st = kb.codeStatus(c);
    const bool answered = st != status::notApplicable && ((st >= 1 && st <= 4) || st >= 30);
    if (markRemoved(s, c) || answered) {
      queueFinding(s, c, 0.0f);
      if (s.propagation.count > 0) {
        const bool saved = s.evaluation.revisionMode;
        s.evaluation.revisionMode = true;
        propagateFindings(s);
        s.evaluation.revisionMode = saved;
      }
    }
    kb.setCodeStatus(c, status::notApplicable);
  });
}

void markSexExclusions(InferenceContext& s, std::int16_t sex) {
  KnowledgeBase& kb = s.kb;
  std::int16_t determining, other;
  sexCodes(kb, sex, determining, other);
  forEachExcluded(kb, determining, [&](std::int16_t c) { kb.setCodeStatus(c, status::notApplicable); });
}

// --- demographic caller lists ---

void buildDemographicLists(InferenceContext& s) {
  const KnowledgeBase& kb = s.kb;
  PropagationState& p = s.propagation;
  auto fill = [&](DemographicList& list, std::initializer_list<std::int16_t> codes) {
    list.total = 0;
    bool full = false;
    std::uint8_t which = 0;
    for (std::int16_t code : codes) {
      if (code >= 0) {
        for (int i = 0; i < kb.callerCount(code) && !full; ++i) {
          if (list.total >= DemographicList::kCapacity) {
            full = true;
            break;
          }
          DemographicCaller& c = list.entries[list.total++];
          std::memcpy(c.ref, kb.callerEntry(code, i), 4);
          c.which = which;
        }
      }
      ++which;
    }
    if (full) s.messenger.showInfo(kNearlyOutOfMemory);
    list.pending = list.total;
  };
  fill(p.ageCallers, {kb.ageCode});
  p.ageCallers.value = static_cast<float>(s.caseRecord.age);
  fill(p.sexCallers, {kb.sexCode, kb.maleCode, kb.femaleCode});
  p.sexCallers.value = static_cast<float>(s.caseRecord.sex);
}

void reevaluateDemographicCallers(InferenceContext& s, DemographicLists which) {
  WaitCursor wait(s.messenger);
  PropagationState& p = s.propagation;
  const bool saved = s.evaluation.revisionMode;
  s.evaluation.revisionMode = true;
  auto run = [&](DemographicList& list, DemographicList& other) {
    for (int i = list.pending; i < list.total; ++i) {
      std::uint8_t ref[4];
      std::memcpy(ref, list.entries[i].ref, 4);
      evaluateItem(s, ref);
      // The other list's pending items of this frame first, so that the propagation carries both.
      const std::int16_t f = s.kb.findFrame(ref);
      if (f >= 0) evaluatePendingDemographics(s, f, other);
      queueFrameCallers(s, ref);
      propagateFindings(s);
    }
  };
  if (static_cast<int>(which) & static_cast<int>(DemographicLists::age)) run(p.ageCallers, p.sexCallers);
  if (static_cast<int>(which) & static_cast<int>(DemographicLists::sex)) run(p.sexCallers, p.ageCallers);
  s.evaluation.revisionMode = saved;
}

}  // namespace zorad
