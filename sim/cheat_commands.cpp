// The Cheat commands.
#include "sim/cheat_commands.h"

#include <cstring>

#include "case/differential.h"
#include "case/finding_phrasing.h"
#include "inference/propagation.h"
#include "kb/random_source.h"
#include "sim/data_requests.h"
#include "sim/request_scoring.h"
#include "sim/sim_context.h"
#include "sim/simulation_flow.h"

namespace zorad {

namespace {

constexpr int kMaxHintCandidates = 200;
constexpr int kListLimit = 500;

struct Candidates {
  std::vector<std::int16_t> codes;
  std::int16_t sharing = -1;  // the first that shares the chief complaint's significant bytes
};

Candidates collect(SimContext& s, std::uint8_t cls, std::initializer_list<std::uint8_t> states, std::int16_t cc) {
  const KnowledgeBase& kb = s.kb;
  Candidates out;
  const int n = cc >= 0 ? std::min<int>(kb.codeDepth(cc) + 2, kCodeSize) : 0;
  for (std::int16_t c = 0; c < kb.codeCount && static_cast<int>(out.codes.size()) < kMaxHintCandidates; ++c) {
    if (c == cc || kb.codeBytes(c)[0] != cls) continue;
    const std::uint8_t st = kb.codeStatus(c);
    if (std::find(states.begin(), states.end(), st) == states.end()) continue;
    out.codes.push_back(c);
    if (out.sharing < 0 && cc >= 0 && std::memcmp(kb.codeBytes(c), kb.codeBytes(cc), static_cast<std::size_t>(n)) == 0)
      out.sharing = c;
  }
  return out;
}

std::int16_t pick(SimContext& s, const Candidates& c, bool preferSharing) {
  if (preferSharing && c.sharing >= 0) return c.sharing;
  if (c.codes.empty()) return -1;
  return c.codes[static_cast<std::size_t>(randomInteger(s, 0, static_cast<long>(c.codes.size())))];
}

}  // namespace

std::int16_t chooseHint(SimContext& s) {
  const std::int16_t cc = s.kb.findCode(s.simulation.chiefComplaintCode.bytes, kCodeSize);
  std::int16_t h = pick(s, collect(s, 1, {status::hiddenYes}, cc), true);
  if (h < 0) h = pick(s, collect(s, 1, {status::hiddenNo, status::hiddenValue}, cc), true);
  if (h < 0) h = pick(s, collect(s, 6, {status::hiddenYes}, cc), false);
  if (h < 0) h = pick(s, collect(s, 6, {status::hiddenNo, status::hiddenValue}, cc), false);
  return h;
}

bool hintFromCase(SimContext& s) {
  KnowledgeBase& kb = s.kb;
  const std::int16_t h = chooseHint(s);
  if (h < 0) {
    s.messenger.showInfo(kNoHints);
    return false;
  }
  const RevealedAnswer a = revealAnswer(s, h);
  FindingEntry e;
  e.codeIndex = h;
  e.value = a.value;
  e.setClass(a.code == revealcode::yes ? AnswerClass::Yes : a.code == revealcode::no ? AnswerClass::No : AnswerClass::Value);
  e.setValueText(a.text);
  e.scoreCategory = e.scoreValue = scorecode::hint;
  GivenFindingRecord rec;
  rec.type = simrecord::hintFromCase;
  rec.finding = kb.getCode(h);
  rec.value = a.value;
  appendLogRecord(s, rec.encode());
  caseFindings(s).append(e);
  ResultsView view;
  ResultsLine line = resultLine(s, e, true);
  line.positive = a.code == revealcode::yes;
  view.lines.push_back(line);
  queueFinding(s, h, a.value);
  s.propagation.userAction = true;
  propagateFindings(s);
  s.ui.runResultsDialog(view);
  refreshDifferential(s);
  keepTestCharge(s);
  if (!s.simulation.scoringActive && topDifferentialProbability(s) > s.preferences.simulationThreshold) startScoring(s);
  return true;
}

std::vector<std::string> finalDiagnosisLines(SimContext& s) {
  const SimulationState& sim = s.simulation;
  std::vector<std::string> lines;
  auto name = [&](const std::array<std::uint8_t, 3>& key) {
    const std::int16_t f = frameOfKey(s, key.data());
    return f >= 0 ? frameName(s, f) : std::string();
  };
  if (sim.simulatedDisease[0] != 0) {
    lines.push_back(name(sim.simulatedDisease));
  } else {
    int n = 1;
    for (const SimulatedDisease& d : sim.diseases) lines.push_back(std::to_string(n++) + ". " + name(d.key));
  }
  return lines;
}

void showFinalDiagnosis(SimContext& s) { s.ui.runFinalDiagnosisDialog(kFinalDiagnosisHeading, finalDiagnosisLines(s)); }

bool hiddenAnswerToRun(const SimContext& s, std::int16_t c, float& v) {
  const KnowledgeBase& kb = s.kb;
  if (kb.isFrameCode(c) || kb.codeDepth(c) == 0) return false;
  switch (kb.codeStatus(c)) {
    case status::hiddenYes: v = codevalue::yes; return true;
    case status::hiddenNo: v = codevalue::no; return true;
    case status::hiddenUnknown: v = codevalue::unknown; return true;
    case status::hiddenValue: {
      const SimulatedValue* sv = s.simulation.valueOf(c);
      if (!sv) return false;
      v = sv->value;
      return true;
    }
    default: return false;
  }
}

bool runAllData(SimContext& s) {
  KnowledgeBase& kb = s.kb;
  WaitCursor wait(s.messenger);
  bool whole = true;
  FindingList& list = caseFindings(s);
  int queued = 0;
  for (std::int16_t c = 0; c < kb.codeCount; ++c) {
    float v;
    if (!hiddenAnswerToRun(s, c, v)) continue;
    if (list.count >= kListLimit) {
      s.messenger.showInfo("This simulation contains too many findings - quitting here");
      whole = false;
      break;
    }
    const bool numeric = kb.valueKind(c) == 1;
    FindingEntry e;
    e.codeIndex = c;
    e.value = v;
    e.setClass(answerClassForValue(v, numeric));
    if (numeric) e.setValueText(formatAnswerValue(s, c, v));
    list.append(e);
    queueFinding(s, c, v);
    if (++queued == 99) {
      propagateFindings(s);
      queued = 0;
    }
  }
  propagateFindings(s);
  refreshDifferential(s);
  keepTestCharge(s);
  s.caseRecord.modified = false;
  return whole;
}

}  // namespace zorad
