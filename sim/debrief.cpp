// The debrief: the log read for the student's requests and the batches' top diseases, the
// program's work-up run on a copy of the hidden patient, and the disease's frame for the decisive
// findings and the illness script.
#include "sim/debrief.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "case/case_record.h"
#include "case/differential.h"
#include "case/simulation_file.h"
#include "case/simulation_records.h"
#include "inference/propagation.h"
#include "platform/replace_file.h"
#include "sim/cheat_commands.h"
#include "sim/data_requests.h"
#include "sim/frame_answers.h"
#include "sim/request_scoring.h"
#include "sim/self_test.h"
#include "sim/sim_context.h"
#include "sim/simulation_flow.h"

namespace zorad {

namespace {

// The changeable tables, the case and the simulation as they stand, to be put back as they were.
class SavedCase {
public:
  // Takes its copies at construction; the destructor writes them back, so the object must outlive
  // each change made to the context during the trial run.
  explicit SavedCase(SimContext& s)
      : s_(s), record_(s.caseRecord), propagation_(s.propagation), simulation_(s.simulation),
        counters_{s.requestScoreCounters[0], s.requestScoreCounters[1]}, running_(s.runningScoreTotal) {
    KnowledgeBase& kb = s.kb;
    for (KbTable* t : tables()) copies_.emplace_back(t->data, t->data + t->size);
    const FindingList& list = s.caseRecord.findings;
    // The entries are copied byte by byte, count times the entry size, because they sit in a block
    // that the list only points to.
    if (list.usable()) findings_.assign(list.block, list.block + list.count * FindingEntry::kSize);
    (void)kb;
  }
  // Runs on each way out of the owning scope, early returns included. The queue is emptied and the
  // frames ranked last, so that the ranking is computed from the tables and case already put back.
  ~SavedCase() {
    // Pairs tables with copies by index, so tables() must give the same order here as in the
    // constructor. A table that has no data or a different size than when it was saved is left as
    // it is.
    std::vector<KbTable*> t = tables();
    for (std::size_t i = 0; i < t.size(); ++i)
      if (t[i]->data && t[i]->size == copies_[i].size()) std::memcpy(t[i]->data, copies_[i].data(), copies_[i].size());
    s_.caseRecord = record_;
    // The record is assigned first because its list supplies the block and the count; only then do
    // the saved bytes go into that block.
    FindingList& list = s_.caseRecord.findings;
    if (list.usable() && !findings_.empty()) std::memcpy(list.block, findings_.data(), findings_.size());
    s_.propagation = propagation_;
    s_.simulation = simulation_;
    s_.requestScoreCounters[0] = counters_[0];
    s_.requestScoreCounters[1] = counters_[1];
    s_.runningScoreTotal = running_;
    clearQueue(s_);
    rankFrames(s_);
  }
  // Not copyable, since a second object would restore the same context again when it is destroyed.
  SavedCase(const SavedCase&) = delete;
  SavedCase& operator=(const SavedCase&) = delete;

private:
  // The knowledge base tables that are saved and restored. A table changed by the work-up but
  // absent from this list would keep its changes afterwards.
  std::vector<KbTable*> tables() {
    KnowledgeBase& kb = s_.kb;
    return {&kb.dvalue, &kb.framekey, &kb.itemflag, &kb.itemsens, &kb.itemspec};
  }
  SimContext& s_;
  CaseRecord record_;
  PropagationState propagation_;
  SimulationState simulation_;
  int counters_[2];
  float running_;
  std::vector<std::vector<std::uint8_t>> copies_;
  std::vector<std::uint8_t> findings_;
};

bool isNumeric(const KnowledgeBase& kb, std::int16_t c) { return kb.valueKind(c) == 1; }

// The hidden status a code had before the student asked: what is still hidden stays; an answer
// given goes back to the hidden answer it came from.
std::uint8_t hiddenStatusOf(SimContext& s, std::int16_t c, float& value) {
  const KnowledgeBase& kb = s.kb;
  const std::uint8_t st = kb.codeStatus(c);
  // Statuses 6 to 29 are the hidden ones, the same range buildDebrief tests. The value is set only
  // when the simulation holds one for the code, so the caller has to initialise it.
  if (st >= 6 && st <= 29) {
    if (const SimulatedValue* v = s.simulation.valueOf(c)) value = v->value;
    return st;
  }
  switch (st) {
    case status::yes: return status::hiddenYes;
    case status::no: return status::hiddenNo;
    case status::unknown: return status::hiddenUnknown;
    case status::value:
      if (!isNumeric(kb, c)) return status::hiddenDefaultNo;  // a question marked as asked
      value = kb.codeValue(c);
      return status::hiddenValue;
    // A status that is neither hidden nor an answer becomes the default of its kind: a default
    // value for a numeric finding, a default no for the others.
    default: return isNumeric(kb, c) ? status::hiddenDefaultValue : status::hiddenDefaultNo;
  }
}

// Puts the hidden patient back at its start: fresh tables holding the hidden answers, the
// demographics and the chief complaint entered. False when the tables could not be read again.
bool restartHiddenPatient(SimContext& s) {
  KnowledgeBase& kb = s.kb;
  // Collected for each code before the reset, because the answers already given are read from the
  // very tables that resetCase renews.
  std::vector<std::pair<std::uint8_t, float>> hidden(static_cast<std::size_t>(kb.codeCount));
  for (std::int16_t c = 0; c < kb.codeCount; ++c) {
    float v = 0;
    // Frame codes go back to not set: they stand for diseases, not for answers of the patient.
    hidden[static_cast<std::size_t>(c)] = {kb.isFrameCode(c) ? status::notSet : hiddenStatusOf(s, c, v), v};
  }
  clearQueue(s);
  // On failure the context is left half restarted; programWorkup relies on its SavedCase to put it
  // right.
  if (!resetCase(s, false)) return false;
  caseFindings(s).clear();
  s.simulation.simulatedValues.clear();
  s.simulation.scoringActive = false;
  for (std::int16_t c = 0; c < kb.codeCount; ++c) {
    const auto [st, v] = hidden[static_cast<std::size_t>(c)];
    kb.setCodeStatus(c, st);
    // The list of simulated values is rebuilt from the hidden values alone. A numeric finding the
    // student was told is 140 is hidden again here with 140.
    if (st == status::hiddenValue) s.simulation.simulatedValues.push_back({c, v});
  }
  markSexExclusions(s, s.caseRecord.sex);
  setDemographicFindings(s);
  buildDemographicLists(s);
  const std::int16_t cc = kb.findCode(s.simulation.chiefComplaintCode.bytes, kCodeSize);
  // A chief complaint that is not among the codes is skipped, and the restart still succeeds.
  if (cc >= 0) {
    queueFinding(s, cc, codevalue::yes);
    propagateFindings(s);
  }
  return true;
}

// A request of the program's work-up revealed quietly: the finding and the other results of its
// test or examination area (a history finding alone), as they are hidden.
void revealQuietly(SimContext& s, std::int16_t code) {
  KnowledgeBase& kb = s.kb;
  const std::uint8_t* b = kb.codeBytes(code);
  // The number of leading bytes a code must share to be revealed too: the whole code for class 1,
  // so the finding stands alone, and otherwise the first two bytes, which name the test or
  // examination area.
  const int shared = b[0] == 1 ? kCodeSize : 2;
  std::uint8_t root[kCodeSize] = {b[0], b[1], 0, 0, 0, 0};
  const std::int16_t from = shared == kCodeSize ? code : std::max<std::int16_t>(kb.findCode(root, kCodeSize), 0);
  // Codes of one area lie next to each other after their root, so the first code with another
  // prefix ends the scan. The index is wider than a code index so that j + 1 cannot overflow.
  for (std::int32_t j = from; j < kb.codeCount; ++j) {
    const auto c = static_cast<std::int16_t>(j);
    if (std::memcmp(kb.codeBytes(c), b, static_cast<std::size_t>(shared)) != 0) break;
    float v;
    // A default no is queued as a no only for a leaf below the root, that is, when the next code
    // is not deeper. A code at depth 1 followed by one at depth 2 is a heading and gets no answer.
    if (hiddenAnswerToRun(s, c, v)) queueFinding(s, c, v);
    else if (kb.codeStatus(c) == status::hiddenDefaultNo && kb.codeDepth(c) > 0 &&
             (j + 1 >= kb.codeCount || kb.codeDepth(static_cast<std::int16_t>(j + 1)) <= kb.codeDepth(c)))
      queueFinding(s, c, codevalue::no);
  }
  propagateFindings(s);
}

// Returns an empty work-up when the patient cannot be restarted. Otherwise the requests are chosen
// and answered on the live context, and the student's state is back before the caller continues.
DebriefWorkup programWorkup(SimContext& s) {
  DebriefWorkup w;
  SavedCase saved(s);
  if (!restartHiddenPatient(s)) return w;
  SelfTestOptions o;
  for (const WorkupRequest& r : workUpByBestInformation(s, o, revealQuietly)) {
    w.requests.push_back({r.code, studentPhrase(s, r.code), r.cost});
    w.cost += r.cost;
    ++w.questions;
  }
  return w;
}

// The charge a request added: the finding's own and, for a test, the orders above it not paid
// for before.
double chargeOnce(const KnowledgeBase& kb, std::int16_t code, std::set<std::int16_t>& paid) {
  // A negative cost counts as nothing.
  auto cost = [&](std::int16_t c) { return static_cast<double>(std::max<std::int16_t>(kb.testCost(c), 0)); };
  // The set is shared by all calls for one log. If a panel costs 40 and two of its members 5 each,
  // the first member asked adds 45 and the second 5; asking either again adds 0.
  double d = paid.insert(code).second ? cost(code) : 0.0;
  const std::uint8_t* b = kb.codeBytes(code);
  // Classes 1 and 6 are charged for the finding alone, with no orders above it.
  if (b[0] == 1 || b[0] == 6) return d;
  // Walks up the ancestors. A code at depth k uses its first k + 2 bytes, so from depth 2 the loop
  // keeps three bytes, then two, and clears the rest to get each parent's code.
  for (int k = kb.codeDepth(code) - 1; k >= 0; --k) {
    std::uint8_t up[kCodeSize];
    std::memcpy(up, b, kCodeSize);
    for (int i = k + 2; i < kCodeSize; ++i) up[i] = 0;
    const std::int16_t a = kb.findCode(up, kCodeSize);
    if (a >= 0 && paid.insert(a).second) d += cost(a);
  }
  return d;
}

// Whole numbers from 10 up, two significant digits below: 12.4 gives "12", 3.46 gives "3.5" and
// 0.0312 gives "0.031".
std::string ratioText(double r) {
  if (!std::isfinite(r)) return "inf";
  char buf[32];
  std::snprintf(buf, sizeof buf, r >= 10 ? "%.0f" : "%.2g", r);
  return buf;
}

// With a zero denominator the ratio is infinite, or 1 when both are zero, so that a finding with
// no evidence either way stays neutral instead of becoming NaN.
double ratio(double a, double b) { return b > 0 ? a / b : (a > 0 ? INFINITY : 1.0); }

}  // namespace

Debrief buildDebrief(SimContext& s) {
  KnowledgeBase& kb = s.kb;
  Debrief d;
  d.diseases = finalDiagnosisLines(s);

  // The student's requests and the tests after which the top disease stayed, from the log.
  std::set<std::int16_t> paid;
  // Tests requested since the last hypothesis record; they wait here until the next one shows
  // whether the top disease moved.
  std::vector<std::int16_t> batchTests;
  FrameKey lastTop{};
  bool topKnown = false;
  for (const SimRecord& r : readLogRecords(s)) {
    if (r.type() == simrecord::request) {
      const RequestRecord q = RequestRecord::decode(r);
      const std::int16_t c = kb.findCode(q.finding.bytes, kCodeSize);
      if (c < 0) continue;
      const double cost = chargeOnce(kb, c, paid);
      d.student.requests.push_back({c, studentPhrase(s, c), cost});
      d.student.cost += cost;
      // Results that a request brought with it are listed and charged but not counted as
      // questions, so the list can be longer than the count.
      if (askedByStudent(q)) ++d.student.questions;
      const std::uint8_t cls = kb.codeBytes(c)[0];
      if (cls != 1 && cls != 6) batchTests.push_back(c);
    } else if (r.type() == simrecord::hypothesis) {
      const HypothesisRecord h = HypothesisRecord::decode(r);
      // Both records must name a top disease. Tests before the first hypothesis have nothing to be
      // compared with and are dropped when the batch is cleared.
      if (topKnown && h.topDisease == lastTop)
        for (std::int16_t c : batchTests) d.unchangedTests.push_back(studentPhrase(s, c));
      batchTests.clear();
      lastTop = h.topDisease;
      topKnown = h.topDisease[0] != 0;
    }
  }

  // The hidden statuses read below must be the student's, not the work-up's; they are, because
  // programWorkup restores the case before it returns.
  d.program = programWorkup(s);

  // The first simulated disease's frame: its decisive findings never asked for, and its script.
  const std::uint8_t* key = s.simulation.simulatedDisease[0] != 0 ? s.simulation.simulatedDisease.data()
                            : !s.simulation.diseases.empty()       ? s.simulation.diseases[0].key.data()
                                                                   : nullptr;
  const std::int16_t disease = key ? frameOfKey(s, key) : std::int16_t{-1};
  // Without a known disease the debrief still carries the requests and the program's work-up, but
  // no script and no missed findings.
  if (disease < 0) return d;
  d.scriptOf = frameName(s, disease);
  const std::int32_t first = kb.frameFirstSlot(disease);
  for (int i = 0; i < kb.frameItemCount(disease); ++i) {
    const std::int32_t slot = first + i;
    const std::int16_t c = kb.itemCodeIndex(slot);
    if (c < 0) continue;
    // The patient's age and sex belong to the script, but are never asked for.
    const bool demographic = c == kb.ageCode || c == kb.sexCode || c == kb.maleCode || c == kb.femaleCode;
    const std::string name = kb.isFrameCode(c) ? frameName(s, kb.frameOfCode(c)) : studentPhrase(s, c);
    const SlotCopy copy = copySlot(s, slot);
    // A binned finding has one likelihood ratio for each range of values instead of a single
    // positive and negative pair.
    const bool binned = kb.itemState(slot) == 4 || kb.itemState(slot) >= 24;
    if (binned) {
      // The group size is capped by the bins left in the table from detailIndex on, so the reads
      // below stay inside it.
      const int bins = std::min<int>(kb.itemGroupSize(slot), kb.binCount() - copy.detailIndex);
      auto binRatio = [&](int b) { return ratio(kb.binTPR(copy.detailIndex + b), kb.binFPR(copy.detailIndex + b)); };
      std::string text;
      for (int b = 0; b < bins; ++b)
        text += std::string(b ? ", " : "") + "from " + ratioText(kb.binLowerBound(copy.detailIndex + b)) + " LR " +
                ratioText(binRatio(b));
      d.illnessScript.push_back(name + ": " + text);
      // A hidden value falls in the first bin whose successor starts at or above it.
      const SimulatedValue* v =
          !demographic && kb.codeStatus(c) == status::hiddenValue ? s.simulation.valueOf(c) : nullptr;
      if (!v || bins < 1) continue;
      // The last bin holds unless a successor's bound stops the search. With bounds 0, 10 and 20,
      // a value of 10 falls in the first bin, 15 in the second and 25 in the last.
      int bin = bins - 1;
      for (int b = 0; b + 1 < bins; ++b)
        if (kb.binLowerBound(copy.detailIndex + b + 1) >= v->value) {
          bin = b;
          break;
        }
      const double r = binRatio(bin);
      // Decisive in either direction: strongly for the disease, or as strongly against it by the
      // reciprocal.
      if (r >= kDecisiveRatio || r <= 1.0 / kDecisiveRatio)
        d.missedDecisive.push_back(name + " (value " + ratioText(v->value) + ", LR " + ratioText(r) + ")");
      continue;
    }
    // With a true positive rate of 0.9 and a false positive rate of 0.05, LR+ is 0.9 / 0.05 = 18
    // and LR- is 0.1 / 0.95, about 0.11.
    const double plus = ratio(copy.tpr, copy.fpr), minus = ratio(1.0 - copy.tpr, 1.0 - copy.fpr);
    d.illnessScript.push_back(name + ": LR+ " + ratioText(plus) + ", LR- " + ratioText(minus));
    // Decisive and still hidden: the student never asked for it.
    const std::uint8_t st = kb.codeStatus(c);
    if (demographic || kb.isFrameCode(c) || st < 6 || st > 29) continue;
    bool yes;
    if (st == status::hiddenValue) {
      const SimulatedValue* v = s.simulation.valueOf(c);
      // A numeric answer is put to the slot's own condition; if that cannot be decided, the
      // finding is left out.
      const ConditionValue held = v ? conditionHoldsFor(s, copy, v->value) : ConditionValue{};
      if (!held.ok) continue;
      yes = held.holds;
    } else if (st == status::hiddenYes || st == status::hiddenNo || st == status::hiddenDefaultNo) {
      // A negated slot holds when the finding is absent, so a hidden no makes it true and selects
      // LR+. The text below still shows the patient's answer, "no".
      yes = (st == status::hiddenYes) != (copy.kind == slotcopykind::negated);
    } else {
      // Other hidden statuses, such as unknown, give no answer to weigh.
      continue;
    }
    const double r = yes ? plus : minus;
    if (r >= kDecisiveRatio || r <= 1.0 / kDecisiveRatio)
      d.missedDecisive.push_back(name + " (" + (st == status::hiddenYes ? "yes" : st == status::hiddenValue ? "value" : "no") +
                                 ", LR " + ratioText(r) + ")");
  }
  return d;
}

std::vector<std::string> debriefLines(const Debrief& d) {
  std::vector<std::string> out;
  // Cents are cut off, not rounded: 12.90 shows as "$12".
  auto money = [](double v) { return "$" + std::to_string(static_cast<long>(v)); };
  out.push_back("DEBRIEF");
  out.push_back("");
  for (const std::string& n : d.diseases) out.push_back("Simulated disease: " + n);
  // Used for both work-ups, so that the student's and the program's read alike. A request that
  // added no charge shows no amount.
  auto workup = [&](const std::string& title, const DebriefWorkup& w) {
    out.push_back("");
    out.push_back(title + " (" + std::to_string(w.questions) + " questions, " + money(w.cost) + "):");
    int n = 1;
    for (const DebriefRequest& r : w.requests)
      out.push_back("   " + std::to_string(n++) + ". " + r.text + (r.cost > 0 ? " (" + money(r.cost) + ")" : ""));
    if (w.requests.empty()) out.push_back("   (none)");
  };
  workup("Your requests", d.student);
  workup("Zorad's best-information work-up of the same patient", d.program);
  auto list = [&](const std::string& title, const std::vector<std::string>& items) {
    out.push_back("");
    out.push_back(title);
    for (const std::string& i : items) out.push_back("   " + i);
    if (items.empty()) out.push_back("   (none)");
  };
  list("Decisive findings you never asked for:", d.missedDecisive);
  list("Tests after which the leading hypothesis stayed the same:", d.unchangedTests);
  list("Illness script of " + (d.scriptOf.empty() ? std::string("the disease") : d.scriptOf) +
           " (likelihood ratios of its findings):",
       d.illnessScript);
  return out;
}

}  // namespace zorad

namespace zorad {

// Each line, the last included, ends in CR LF. The error text is written only on failure, and the
// pointer may be null.
bool exportDebrief(const std::filesystem::path& path, const std::vector<std::string>& lines, std::string* error) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  std::string why;
  if (replaceFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), &why)) return true;
  if (error) *error = "The debrief could not be written to " + path.string() + ": " + why;
  return false;
}

}  // namespace zorad
