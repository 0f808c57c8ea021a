// Saving and reopening simulations. The file is read whole and checked before anything of the
// open case changes; then the case is reset and every record replayed in file order.
#include "sim/saved_simulation.h"

#include <algorithm>
#include <cstring>

#include "case/case_record.h"
#include "case/code_update.h"
#include "case/differential.h"
#include "case/finding_phrasing.h"
#include "sim/case_generation.h"
#include "sim/data_requests.h"
#include "case/simulation_file.h"
#include "inference/propagation.h"
#include "kb/random_source.h"
#include "sim/request_scoring.h"
#include "sim/sim_context.h"
#include "sim/simulation_flow.h"
#include "sim/working_hypotheses.h"

namespace zorad {

namespace {

constexpr int kMaxRoots = 100;
constexpr int kListLimit = 500;

bool isNumeric(const KnowledgeBase& kb, std::int16_t c) { return kb.valueKind(c) == 1; }

void toWorkBlock(SimContext& s) {
  if (s.work.scoreBlock) std::memcpy(s.work.scoreBlock, s.simulation.scoreBlock.data(), ScoreBlock::kSize);
}

void appendReplayedFinding(SimContext& s, const CodeRecord& code, float value) {
  const KnowledgeBase& kb = s.kb;
  const std::int16_t c = kb.findCode(code.bytes, kCodeSize);
  if (c < 0) {
    s.messenger.reportUndefinedCode(code.bytes);
    return;
  }
  FindingList& list = caseFindings(s);
  if (list.count >= kListLimit) return;
  FindingEntry e;
  e.codeIndex = c;
  e.value = value;
  const bool numeric = isNumeric(kb, c);
  if (numeric && static_cast<int>(s.simulation.simulatedValues.size()) < SimulationState::kMaxValues &&
      !s.simulation.valueOf(c))
    s.simulation.simulatedValues.push_back({c, value});
  e.setClass(answerClassForValue(value, numeric));
  list.append(e);
}

void startFromRecord(SimContext& s, const CaseStartRecord& start) {
  SimulationState& sim = s.simulation;
  CaseRecord& r = s.caseRecord;
  sim.savedSinceLastBatch = false;
  caseFindings(s).clear();
  sim.scoreBlock.clear();
  r.simulation = true;
  sim.scoringActive = false;
  sim.hypothesisAdded = false;
  sim.nameIndex = start.nameIndex <= 3 ? start.nameIndex : static_cast<std::uint8_t>(randomInteger(s, 0, 4));
  r.age = start.age;
  r.sex = start.sex == kMale ? kMale : kFemale;
  sim.age = r.age;
  sim.sex = r.sex;
  sim.chiefComplaintCode = start.chiefComplaint;
}

constexpr int kReplayLimit = 500;
constexpr const char* kTooManyFindings = "This simulation contains too many findings - quitting here";

bool isDemographic(const KnowledgeBase& kb, std::int16_t c) {
  return c == kb.ageCode || c == kb.sexCode || c == kb.maleCode || c == kb.femaleCode;
}

// One finding of a simulation entered into a consultation; false once the list is full.
bool addReplayedFinding(SimContext& s, const CodeRecord& code, float value) {
  const KnowledgeBase& kb = s.kb;
  FindingList& list = caseFindings(s);
  if (list.count >= kReplayLimit) {
    s.messenger.showInfo(kTooManyFindings);
    return false;
  }
  const std::int16_t c = resolveCode(s, code.bytes);
  if (c < 0 || isDemographic(kb, c) || kb.codeDepth(c) == 0) return true;
  FindingEntry e;
  e.codeIndex = c;
  e.value = value;
  const bool numeric = isNumeric(kb, c);
  e.setClass(answerClassForValue(value, numeric));
  if (numeric) e.setValueText(formatAnswerValue(s, c, value));
  list.append(e);
  return true;
}

// Sorted by code, the descendants of every no left out, sorted again.
void consolidate(SimContext& s) {
  const KnowledgeBase& kb = s.kb;
  FindingList& list = caseFindings(s);
  std::vector<FindingEntry> entries;
  for (int i = 0; i < list.count; ++i) entries.push_back(list.at(i));
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FindingEntry& a, const FindingEntry& b) { return a.codeIndex < b.codeIndex; });
  std::vector<FindingEntry> kept;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    kept.push_back(entries[i]);
    const std::int16_t c = entries[i].codeIndex;
    if (entries[i].cls() != AnswerClass::No || kb.codeDepth(c) == 0) continue;
    const int n = std::min<int>(kb.codeDepth(c) + 2, kCodeSize);
    while (i + 1 < entries.size() &&
           std::memcmp(kb.codeBytes(entries[i + 1].codeIndex), kb.codeBytes(c), static_cast<std::size_t>(n)) == 0)
      ++i;
  }
  list.clear();
  for (const FindingEntry& e : kept) list.append(e);
}

}  // namespace

int replaySimulationAsConsultation(SimContext& s, const std::filesystem::path& path) {
  SimulationStream stream;
  if (!readSimulationStream(s, path, stream)) return 0;
  if (!resetCase(s, true)) return 0;
  CaseRecord& r = s.caseRecord;
  beginUndefinedCodes(s);
  bool full = false;
  for (const SimRecord& rec : stream.records) {
    if (rec.type() == simrecord::comments || full) break;
    switch (rec.type()) {
      case simrecord::caseStart: {
        const CaseStartRecord start = CaseStartRecord::decode(rec);
        r.simulation = false;
        caseFindings(s).clear();
        r.chiefComplaintText = findingName(s, displayedChiefComplaint(start.chiefComplaint)).substr(0, CaseRecord::kChiefComplaintLength);
        s.simulation.nameIndex = start.nameIndex <= 3 ? start.nameIndex : static_cast<std::uint8_t>(randomInteger(s, 0, 4));
        const std::int16_t sex = start.sex == kMale ? kMale : kFemale;
        enterNewCaseDemographics(s, patientName(sex, s.simulation.nameIndex), start.age, sex, false);
        r.testCharge = 0;
        full = !addReplayedFinding(s, start.chiefComplaint, codevalue::yes);
        break;
      }
      case simrecord::request: {
        const RequestRecord q = RequestRecord::decode(rec);
        full = !addReplayedFinding(s, q.finding, q.value);
        break;
      }
      case simrecord::hintFromCase:
      case simrecord::scoringHint: {
        const GivenFindingRecord g = GivenFindingRecord::decode(rec);
        full = !addReplayedFinding(s, g.finding, g.value);
        break;
      }
      case simrecord::hiddenPatient:
      case simrecord::initialFindings: {
        const SlotPairRecord p = SlotPairRecord::decode(rec);
        for (const FindingSlot* slot : {&p.a, &p.b}) {
          if (slot->empty() || full) continue;
          float v = slot->value;
          if (rec.type() == simrecord::hiddenPatient) {
            if (slot->hiddenState == status::hiddenYes) v = codevalue::yes;
            else if (slot->hiddenState == status::hiddenNo) v = codevalue::no;
            else if (slot->hiddenState == status::hiddenUnknown) v = codevalue::unknown;
          }
          full = !addReplayedFinding(s, slot->code, v);
        }
        break;
      }
      default: break;
    }
  }
  listUndefinedCodes(s);
  consolidate(s);
  if (!replayFindingList(s)) {
    r.modified = false;
    return 0;
  }
  r.fileName.clear();
  refreshDifferential(s);
  return 1;
}

bool saveSimulation(SimContext& s, const std::filesystem::path& path) {
  SimulationState& sim = s.simulation;
  if (s.caseRecord.modified) accumulateHypothesisScore(s);
  toWorkBlock(s);
  SimulationTrailer t;
  t.testCase = sim.testCase ? 1 : 0;
  t.simulatedDisease = sim.simulatedDisease;
  for (const SimulatedDisease& d : sim.diseases) t.diseases.push_back({d.key, d.passed});
  t.hypothesisScore = sim.hypothesisScore;
  for (const SimulatedValue& v : sim.simulatedValues) t.hiddenValues.push_back({v.codeIndex, v.value});
  sim.savedSinceLastBatch = true;
  return writeSimulationFile(s, path, t);
}

int openSimulationFile(SimContext& s, const std::filesystem::path& path) {
  KnowledgeBase& kb = s.kb;
  SimulationState& sim = s.simulation;
  SimulationStream stream;
  if (!readSimulationStream(s, path, stream)) return 0;
  if (!resetCase(s, true)) return 0;
  if (!createLogFile(s)) return 0;
  sim.simulatedValues.clear();
  sim.frameAnswers.clear();
  s.caseRecord.commentLength = 0;
  sim.diseases.clear();
  sim.testCase = false;
  beginUndefinedCodes(s);

  for (const SimRecord& r : stream.records) {
    const std::uint8_t type = r.type();
    const bool trailer = type == simrecord::summary || type == simrecord::hiddenPatient || type == simrecord::comments ||
                         type == simrecord::diseases || type == simrecord::totals || type == 15;
    if (!trailer) appendLogRecord(s, r);
    switch (type) {
      case simrecord::caseStart: {
        startFromRecord(s, CaseStartRecord::decode(r));
        if (!runSimulationIntro(s, true)) {
          listUndefinedCodes(s);
          return 0;
        }
        s.caseRecord.testCharge = 0;
        sim.simulatedValues.clear();
        sim.hypothesisCount = 0;
        clearHypotheses(s);
        markSexExclusions(s, s.caseRecord.sex);
        setDemographicFindings(s);
        buildDemographicLists(s);
        appendReplayedFinding(s, sim.chiefComplaintCode, codevalue::yes);
        break;
      }
      case simrecord::request: {
        const RequestRecord q = RequestRecord::decode(r);
        appendReplayedFinding(s, q.finding, q.value);
        if (sim.hypothesisProposed && !sim.scoresMenuEnabled) enableShowScores(s);
        break;
      }
      case simrecord::hintFromCase:
      case simrecord::scoringHint: {
        const GivenFindingRecord g = GivenFindingRecord::decode(r);
        appendReplayedFinding(s, g.finding, g.value);
        break;
      }
      case simrecord::hypothesis: {
        sim.scoringActive = sim.hypothesisAdded = sim.hypothesisProposed = true;
        replayBestHypothesis(s, HypothesisRecord::decode(r).hypothesis);
        break;
      }
      case simrecord::summary: {
        const SummaryRecord sum = SummaryRecord::decode(r, sim.scoreBlock.data());
        sim.simulatedDisease = sum.simulatedDisease;
        sim.testCase = sum.testCase != 0;
        sim.hypothesisScore = sum.hypothesisScore;
        break;
      }
      case simrecord::hiddenPatient: {
        const SlotPairRecord p = SlotPairRecord::decode(r);
        for (const FindingSlot* slot : {&p.a, &p.b}) {
          if (slot->empty()) continue;
          const std::int16_t c = resolveCode(s, slot->code.bytes);
          if (c < 0) continue;
          if (slot->hiddenState == status::hiddenValue &&
              static_cast<int>(sim.simulatedValues.size()) < SimulationState::kMaxValues)
            sim.simulatedValues.push_back({c, slot->value});
          kb.setCodeStatus(c, slot->hiddenState);
        }
        break;
      }
      case simrecord::comments:
        if (s.work.comment && !stream.comments.empty()) {
          const std::size_t n = std::min<std::size_t>(stream.comments.size(), CaseRecord::kCommentBytes);
          std::memcpy(s.work.comment, stream.comments.data(), n);
          s.caseRecord.commentLength = static_cast<std::int16_t>(n);
        }
        break;
      case simrecord::diseases:
        for (const DiseasesRecord::Disease& d : DiseasesRecord::decode(r).diseases) sim.diseases.push_back({d.key, d.passed});
        break;
      case simrecord::initialFindings: {
        const SlotPairRecord p = SlotPairRecord::decode(r);
        for (const FindingSlot* slot : {&p.a, &p.b})
          if (!slot->empty()) appendReplayedFinding(s, slot->code, slot->value);
        break;
      }
      case simrecord::totals:
        s.caseRecord.testCharge = decodeTotalsRecord(r, sim.scoreBlock.data());
        break;
      default: break;
    }
  }
  listUndefinedCodes(s);
  toWorkBlock(s);

  // The ancestors of the hidden answers, then the default answers.
  for (std::int16_t c = 0; c < kb.codeCount; ++c) {
    if (kb.isFrameCode(c)) continue;
    const std::uint8_t st = kb.codeStatus(c);
    if (st != status::hiddenYes && st != status::hiddenUnknown && st != status::hiddenValue) continue;
    const SimulatedValue* v = sim.valueOf(c);
    const bool yes = st == status::hiddenYes || (st == status::hiddenValue && v && v->value > 0);
    std::uint8_t code[kCodeSize];
    std::memcpy(code, kb.codeBytes(c), kCodeSize);
    for (int level = kb.codeDepth(c) + 1; level >= 3; --level) {
      code[level] = 0;
      const std::int16_t a = kb.findCode(code, kCodeSize);
      if (a < 0) continue;
      const std::uint8_t as = kb.codeStatus(a);
      if (as != status::notSet && as != status::hiddenUnknown) continue;
      kb.setCodeStatus(a, yes && !isNumeric(kb, a) ? status::hiddenYes : status::hiddenUnknown);
    }
  }
  for (std::int16_t c = 0; c < kb.codeCount; ++c)
    if (!kb.isFrameCode(c) && kb.codeStatus(c) == status::notSet)
      kb.setCodeStatus(c, isNumeric(kb, c) ? status::hiddenDefaultValue : status::hiddenDefaultNo);

  if (!replayFindingList(s)) {
    s.messenger.showInfo("Sorry - there is a problem in this case. It cannot be opened.");
    return 0;
  }
  // The noes of every test and exam question that was asked.
  std::vector<std::int16_t> roots;
  const FindingList& list = caseFindings(s);
  for (int i = 0; i < list.count && static_cast<int>(roots.size()) < kMaxRoots; ++i) {
    const std::int16_t c = list.codeIndexAt(i);
    const std::uint8_t* b = kb.codeBytes(c);
    if (b[0] == 1 && (b[1] == 10 || b[1] == 11 || b[1] == 16 || b[1] == 18)) continue;
    std::uint8_t root[kCodeSize] = {b[0], b[1], 0, 0, 0, 0};
    const std::int16_t r = kb.codeDepth(c) == 0 ? c : kb.findCode(root, kCodeSize);
    if (r < 0 || std::find(roots.begin(), roots.end(), r) != roots.end()) continue;
    roots.push_back(r);
    int queued = 0;
    for (std::int32_t j = r + 1; j < kb.codeCount; ++j) {
      const auto d = static_cast<std::int16_t>(j);
      if (std::memcmp(kb.codeBytes(d), kb.codeBytes(r), 2) != 0) break;
      const std::uint8_t st = kb.codeStatus(d);
      if (kb.codeDepth(d) == 0 || (st != status::hiddenNo && st != status::hiddenDefaultNo)) continue;
      queueFinding(s, d, codevalue::no);
      if (++queued > 100) {
        propagateFindings(s);
        queued = 0;
      }
    }
    propagateFindings(s);
  }
  refreshDifferential(s);
  keepTestCharge(s);
  s.caseRecord.modified = false;
  if (topDifferentialProbability(s) > s.preferences.simulationThreshold && !sim.hypothesisAdded) startScoring(s);
  else showHypothesesWindow(s);
  return 1;
}

}  // namespace zorad
