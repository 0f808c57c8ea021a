// Data requests: expansion, reveal, scoring, the log, the results with suggestions and the
// explanation, and the propagation of what was revealed.
#include "sim/data_requests.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "case/differential.h"
#include "case/finding_phrasing.h"
#include "case/simulation_file.h"
#include "inference/propagation.h"
#include "kb/format.h"
#include "kb/random_source.h"
#include "kb/value_range.h"
#include "sim/request_scoring.h"
#include "sim/sim_context.h"
#include "sim/simulation_flow.h"

namespace zorad {

namespace {

constexpr int kMaxBatch = 100;
constexpr int kMaxNoList = 5000;
constexpr int kMaxSuggestions = 20;
constexpr int kListLimit = 499;
constexpr int kPropagationChunk = 99;
constexpr std::uint8_t kRequested = 1;
constexpr std::uint8_t kDropped = 3;

bool sameBytes(const std::uint8_t* a, const std::uint8_t* b, int n) { return std::memcmp(a, b, n) == 0; }
int significant(const KnowledgeBase& kb, std::int16_t c) { return std::min<int>(kb.codeDepth(c) + 2, kCodeSize); }
bool isNumeric(const KnowledgeBase& kb, std::int16_t c) { return kb.valueKind(c) == 1; }
bool isUnanswered(std::uint8_t st) { return st == 0 || (st >= 6 && st <= 29); }

// A history finding of the symptom sections, asked level by level.
bool symptomSection(const KnowledgeBase& kb, std::int16_t c) {
  const std::uint8_t* b = kb.codeBytes(c);
  return b[0] == 1 && (b[1] == 10 || b[1] == 11 || b[1] == 16 || b[1] == 18);
}

std::int16_t prefixCode(const KnowledgeBase& kb, std::int16_t c, int bytes) {
  std::uint8_t code[kCodeSize] = {};
  std::memcpy(code, kb.codeBytes(c), static_cast<std::size_t>(bytes));
  return kb.findCode(code, kCodeSize);
}

FindingEntry requestEntry(std::int16_t code, std::uint8_t group) {
  FindingEntry e;
  e.codeIndex = code;
  e.answerClass = kRequested;
  e.scoreValue = group;
  return e;
}

struct Expansion {
  std::vector<FindingEntry>& batch;
  std::vector<std::int16_t>& noList;
  std::uint8_t group = 1;
};

bool inBatch(const std::vector<FindingEntry>& batch, std::int16_t code) {
  return std::any_of(batch.begin(), batch.end(),
                     [&](const FindingEntry& e) { return e.codeIndex == code && e.answerClass != kDropped; });
}

void toNoList(Expansion& x, std::int16_t c) {
  if (static_cast<int>(x.noList.size()) < kMaxNoList) x.noList.push_back(c);
}

// Asks the question q whole: its hidden answers below it join the batch as one group, its noes
// go to the no-list. True when anything was added.
bool expandQuestion(SimContext& s, Expansion& x, std::int16_t q) {
  KnowledgeBase& kb = s.kb;
  kb.setCodeStatus(q, status::value);
  bool added = false;
  const int shared = significant(kb, q);
  for (std::int32_t j = q + 1; j < kb.codeCount; ++j) {
    const auto c = static_cast<std::int16_t>(j);
    if (!sameBytes(kb.codeBytes(c), kb.codeBytes(q), shared)) break;
    if (kb.codeDepth(c) == 0) continue;
    const std::uint8_t st = kb.codeStatus(c);
    const bool history = kb.codeBytes(c)[0] == 1;
    if (st == status::hiddenYes || st == status::hiddenUnknown || st == status::hiddenValue ||
        (st == status::hiddenDefaultValue && !history)) {
      if ((st == status::hiddenValue || st == status::hiddenDefaultValue) && kb.codeDepth(c) >= 2) {
        const std::int16_t parent = prefixCode(kb, c, kb.codeDepth(c) + 1);
        const std::uint8_t ps = parent >= 0 ? kb.codeStatus(parent) : 0;
        if (ps == status::hiddenNo || ps == status::hiddenDefaultNo || ps == status::no) {
          toNoList(x, c);
          continue;
        }
      }
      if (static_cast<int>(x.batch.size()) < kMaxBatch && !inBatch(x.batch, c)) {
        x.batch.push_back(requestEntry(c, x.group));
        added = true;
      }
    } else if ((st == status::hiddenNo || st == status::hiddenDefaultNo) && (!history || !symptomSection(kb, c))) {
      toNoList(x, c);
    }
  }
  return added;
}

void expandRequests(SimContext& s, std::vector<FindingEntry>& batch, std::vector<std::int16_t>& noList) {
  KnowledgeBase& kb = s.kb;
  Expansion x{batch, noList};
  const std::size_t asked = batch.size();
  for (std::size_t i = 0; i < asked; ++i) {
    const std::int16_t c = batch[i].codeIndex;
    if (!symptomSection(kb, c)) {
      const std::int16_t q = prefixCode(kb, c, 2);
      if (q < 0) continue;
      if (kb.codeStatus(q) == status::value) {
        batch[i].answerClass = kDropped;
        continue;
      }
      batch[i].codeIndex = q;
      if (expandQuestion(s, x, q)) {
        batch[i].answerClass = kDropped;
        if (c != q && !inBatch(batch, c) && batch.size() < kMaxBatch) batch.push_back(requestEntry(c, x.group));
        ++x.group;
      }
      continue;
    }
    // A symptom: its levels from three bytes down to the finding itself.
    bool placed = false;
    for (int bytes = 3; bytes <= significant(kb, c); ++bytes) {
      const std::int16_t p = prefixCode(kb, c, bytes);
      if (p < 0) continue;
      const std::uint8_t st = kb.codeStatus(p);
      const bool no = st == status::no || st == status::hiddenNo || st == status::hiddenDefaultNo;
      if (isUnanswered(st) || no) {
        if (!placed) {
          batch[i].codeIndex = p;
          placed = true;
        } else if (!inBatch(batch, p) && batch.size() < kMaxBatch) {
          batch.push_back(requestEntry(p, 0));
        }
      }
      if (no) break;
      const std::string text = getDescription(s, p, 1);
      if ((!text.empty() && text[0] == '[') || kb.codeDepth(p) > 1) {
        if (expandQuestion(s, x, p)) {
          ++x.group;
          break;
        }
        kb.setCodeStatus(p, st);  // nothing below it: the level keeps its own answer
      }
    }
    if (!placed) batch[i].answerClass = kDropped;
  }
  for (std::size_t i = 0; i < batch.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (batch[j].answerClass != kDropped && batch[j].codeIndex == batch[i].codeIndex) {
        batch[i].answerClass = kDropped;
        break;
      }
}

bool positiveAnswer(SimContext& s, const FindingEntry& e) {
  const std::string text(e.valueText, strnlen(e.valueText, FindingEntry::kValueTextBytes));
  if (text.rfind("Yes", 0) == 0) return true;
  return isNumeric(s.kb, e.codeIndex) && text.find_first_of("0123456789") != std::string::npos &&
         valueConditionTest(s, e.codeIndex, e.value) == 0;
}

AnswerClass classOfReveal(int reveal, bool numeric) {
  switch (reveal) {
    case revealcode::yes: return AnswerClass::Yes;
    case revealcode::no: return AnswerClass::No;
    case revealcode::unknown: return AnswerClass::Unknown;
    default: return numeric ? AnswerClass::Value : AnswerClass::Value;
  }
}

void appendToCase(SimContext& s, const FindingEntry& e, int reveal) {
  FindingEntry c = e;
  c.setClass(classOfReveal(reveal, isNumeric(s.kb, e.codeIndex)));
  caseFindings(s).append(c);
}

// The batch's state while it is shown.
struct Batch {
  std::vector<ResultEntry> entries;
  RequestReferences refs;
  std::int16_t hypothesis = -1;
  int bestCategory = -1;
};

void queueAndPropagate(SimContext& s, const std::vector<ResultEntry>& entries) {
  int queued = 0;
  for (const ResultEntry& r : entries) {
    if (r.reveal == revealcode::normal || r.reveal == revealcode::none) continue;
    queueFinding(s, r.entry.codeIndex, r.entry.value);
    if (++queued == kPropagationChunk) {
      propagateFindings(s);
      queued = 0;
    }
  }
  propagateFindings(s);
}

void enterNoList(SimContext& s, const std::vector<std::int16_t>& noList) {
  KnowledgeBase& kb = s.kb;
  int queued = 0;
  for (std::int16_t c : noList) {
    float v = codevalue::no;
    if (isNumeric(kb, c)) {
      float width = 0, mid = 0;
      v = parseValueRange(s, c, mid, width, true, true) == valuerange::kNoPlaceholder ? codevalue::normal : mid;
      kb.setCodeStatus(c, status::determinedValue);
    }
    queueFinding(s, c, v);
    if (++queued == kPropagationChunk) {
      propagateFindings(s);
      queued = 0;
    }
  }
  propagateFindings(s);
}

// "Zorad Suggests": the best candidates' findings, revealed in front of the batch.
bool suggestFindings(SimContext& s, Batch& b) {
  KnowledgeBase& kb = s.kb;
  std::vector<std::int16_t> found;
  auto addFinding = [&](std::int16_t c) {
    if (static_cast<int>(found.size()) < kMaxSuggestions && std::find(found.begin(), found.end(), c) == found.end())
      found.push_back(c);
  };
  std::function<void(std::int16_t, int)> addFrame = [&](std::int16_t f, int depth) {
    const std::int32_t first = kb.frameFirstSlot(f);
    for (int i = 0; i < kb.frameItemCount(f); ++i) {
      const std::int16_t c = kb.itemCodeIndex(first + i);
      if (kb.isFrameCode(c)) {
        const std::int16_t n = kb.frameOfCode(c);
        if (n >= 0 && depth < 16) addFrame(n, depth + 1);
      } else if (isUnanswered(kb.codeStatus(c))) {
        addFinding(c);
      }
    }
  };
  const RankResult& cands = b.refs.candidates;
  if (!cands.empty()) {
    const std::uint8_t kind = kb.frameKind(b.hypothesis);
    const float top = rankingScore(cands.first(), kind);
    for (int i = 0; i < cands.count; ++i) {
      const float score = rankingScore(cands.items[static_cast<std::size_t>(i)], kind);
      if (score < top || !(score > 1.0e-8f)) continue;
      const std::int16_t c = kb.itemCodeIndex(cands.items[static_cast<std::size_t>(i)].slot);
      if (kb.isFrameCode(c)) {
        const std::int16_t n = kb.frameOfCode(c);
        if (n >= 0) addFrame(n, 1);
      } else {
        addFinding(c);
      }
    }
  }
  std::vector<ResultEntry> fresh;
  for (std::int16_t c : found) {
    const bool there = std::any_of(b.entries.begin(), b.entries.end(),
                                   [&](const ResultEntry& r) { return r.entry.codeIndex == c; });
    if (there || !isUnanswered(kb.codeStatus(c))) continue;
    const RevealedAnswer a = revealAnswer(s, c);
    if (a.code == revealcode::none) continue;
    ResultEntry r;
    r.entry.codeIndex = c;
    r.entry.value = a.value;
    r.entry.setValueText(a.text);
    r.entry.answerClass = static_cast<std::uint8_t>(a.code + 99);
    r.entry.scoreCategory = r.entry.scoreValue = scorecode::suggested;
    r.reveal = a.code;
    fresh.push_back(r);
  }
  if (fresh.empty()) {
    s.messenger.showInfo(kNoSuggestions);
    return false;
  }
  for (const ResultEntry& r : fresh) {
    GivenFindingRecord rec;
    rec.type = simrecord::scoringHint;
    rec.finding = kb.getCode(r.entry.codeIndex);
    rec.value = r.entry.value;
    appendLogRecord(s, rec.encode());
    if (caseFindings(s).count < kListLimit) appendToCase(s, r.entry, r.reveal);
  }
  queueAndPropagate(s, fresh);
  b.entries.insert(b.entries.begin(), fresh.begin(), fresh.end());
  return true;
}

// A probability as the student reads it: a whole percentage.
std::string wholePercent(float p) { return std::to_string(static_cast<int>(std::clamp(p, 0.0f, 1.0f) * 100.0f)) + "%"; }

// The value of a finding with score x, truncated item cost (the square root of its charge) and
// answer, and the label that goes with it.
std::string explainValue(SimContext& s, const Batch& b, float x, int cost, std::int16_t answer, std::string& label) {
  const bool bayesian = s.kb.frameKind(b.hypothesis) == framekind::bayesian;
  const float before = b.refs.evidenceBefore;
  if (bayesian) {
    label = answer == trialanswer::no ? "can lower the probability of the hyp. by a factor of:"
                                      : "can raise the probability of the hyp. by a factor of:";
    return formatTrimmed(x * static_cast<float>(cost), 4);
  }
  label = "can potentially change the evidence for the hyp. to";
  return wholePercent(x != 0 ? before + x * static_cast<float>(cost) * (1.0f - before) : before);
}

// A finding's charge as the student pays it, in whole dollars.
std::string dollars(SimContext& s, std::int16_t code) {
  return "$" + std::to_string(code >= 0 ? static_cast<long>(dollarCharge(s, code)) : 0L) + " .";
}

void explainScoring(SimContext& s, const Batch& b) {
  if (!(b.refs.overall > 0)) {
    s.messenger.showInfo(kNothingToExplain);
    return;
  }
  ExplainScoreView v;
  v.hypothesis = frameName(s, b.hypothesis);
  // What the student reads: the probability as a percentage, the best item by name, the charges
  // in dollars (the square roots of the charges stay in the values).
  v.evidenceBefore = wholePercent(b.refs.evidenceBefore);
  if (b.refs.studentCode >= 0) v.studentRequest = studentPhrase(s, b.refs.studentCode);
  v.studentValue = explainValue(s, b, b.refs.studentScore, b.refs.studentCost, b.refs.studentAnswer, v.studentLabel);
  v.studentCost = dollars(s, b.refs.studentCode);
  if (b.refs.programCode >= 0) v.programItem = studentPhrase(s, b.refs.programCode);
  v.programValue = explainValue(s, b, b.refs.programScore, b.refs.programCost, b.refs.programAnswer, v.programLabel);
  v.programCost = dollars(s, b.refs.programCode);
  s.ui.runExplainScoreDialog(v);
}

std::uint8_t shownScore(SimContext& s, std::int16_t code, float raw, bool occurs, float histLen, float testLen) {
  if (raw == 0 && occurs) return scorecode::confirmatory;
  const int cat = requestCategory(s, code);
  const float shown = raw + (cat == 2 ? testLen : histLen) * (1.0f - raw);
  accumulateRequestScore(s, code, shown);
  return static_cast<std::uint8_t>(std::floor(100.0f * shown));
}

}  // namespace

std::string formatAnswerValue(SimContext& s, std::int16_t codeIndex, float value) {
  float v = 0, w = 0;
  int decimals = parseValueRange(s, codeIndex, v, w, true, true);
  if (decimals == valuerange::kDuration) decimals = 0;
  std::string text = decimals < 0 ? formatTrimmed(value, 2) : formatFixed(value, decimals);
  if (text.size() >= 7) return "OVRFLW";
  return std::string(6 - text.size(), ' ') + text;
}

RevealedAnswer revealAnswer(SimContext& s, std::int16_t codeIndex) {
  const KnowledgeBase& kb = s.kb;
  RevealedAnswer a;
  const std::uint8_t st = kb.codeStatus(codeIndex);
  switch (st) {
    case status::notSet:
    case status::notApplicable:  // excluded for the patient's sex: never revealed
      return a;
    case status::value:
      a = {revealcode::normal, kb.codeValue(codeIndex), "NORM"};
      return a;
    case status::hiddenYes:
    case status::yes:
      a = {revealcode::yes, codevalue::yes, "Yes---"};
      return a;
    case status::hiddenNo:
    case status::hiddenDefaultNo:
    case status::no:
      a = {revealcode::no, codevalue::no, "No----"};
      return a;
    case status::hiddenUnknown:
    case status::unknown:
      a = {revealcode::unknown, codevalue::unknown, "Unkn--"};
      return a;
    case status::hiddenValue: {
      const SimulatedValue* v = s.simulation.valueOf(codeIndex);
      a.code = revealcode::value;
      a.value = v ? v->value : codevalue::unknown;
      a.text = v ? formatAnswerValue(s, codeIndex, a.value) : "UNKN";
      return a;
    }
    default: {
      float v = 0, w = 0;
      const int r = parseValueRange(s, codeIndex, v, w, false, true);
      a.code = revealcode::value;
      if (r == valuerange::kNoPlaceholder) {
        a.value = codevalue::unknown;
        a.text = "UNKN";
      } else {
        a.value = v;
        a.text = formatAnswerValue(s, codeIndex, v);
      }
      return a;
    }
  }
}

std::string scoreText(SimContext& s, std::int16_t codeIndex, std::uint8_t scoreValue) {
  switch (scoreValue) {
    case scorecode::confirmatory: return dollarCharge(s, codeIndex) < 3.0f ? "CNFRM" : "REDNT";
    case scorecode::suggested: return "ZORAD";
    case scorecode::hint: return "HINT ";
    case scorecode::noScore: return "     ";
    default: return "(" + std::to_string(scoreValue) + "%)";
  }
}

BatchReport handleDataRequests(SimContext& s, const std::vector<std::int16_t>& requests) {
  KnowledgeBase& kb = s.kb;
  SimulationState& sim = s.simulation;
  BatchReport report;
  if (requests.empty()) return report;
  WaitCursor wait(s.messenger);

  const float testLen = static_cast<float>(randomReal(s, 5, 15) / 100.0);
  const float histLen = static_cast<float>(randomReal(s, 45, 55) / 100.0);
  clearQueue(s);
  std::vector<std::int16_t> noList;
  std::vector<FindingEntry> batch;
  for (std::int16_t c : requests)
    if (c >= 0 && c < kb.codeCount && static_cast<int>(batch.size()) < kMaxBatch) batch.push_back(requestEntry(c, 0));
  expandRequests(s, batch, noList);

  if (!sim.savedSinceLastBatch) accumulateHypothesisScore(s);
  sim.savedSinceLastBatch = false;

  Batch b;
  b.hypothesis = frameOfKey(s, sim.requestHypothesis.key.data());
  const bool scoring = sim.scoringActive && b.hypothesis >= 0;
  std::vector<std::int16_t> candidates;
  for (const FindingEntry& e : batch)
    if (e.answerClass != kDropped) candidates.push_back(e.codeIndex);
  if (scoring) b.refs = computeReferences(s, b.hypothesis, candidates);

  struct GroupBest {
    float best = 0;
    bool occurs = false;
  };
  std::map<int, GroupBest> groups;
  bool zeroRequest = false, revealed = false;
  for (FindingEntry& e : batch) {
    if (e.answerClass == kDropped) continue;
    if (caseFindings(s).count >= kListLimit) break;
    const RevealedAnswer a = revealAnswer(s, e.codeIndex);
    if (a.code == revealcode::none) {
      e.answerClass = kDropped;
      continue;
    }
    revealed = true;
    e.value = a.value;
    e.setValueText(a.text);
    e.answerClass = static_cast<std::uint8_t>(a.code + 99);
    const int group = e.scoreValue;
    if (scoring) {
      const RequestPercent p = requestPercent(s, b.hypothesis, b.refs, e.codeIndex);
      if (b.refs.overall > 0) {
        if (p.score == 0) {
          ++s.requestScoreCounters[0];
          zeroRequest = true;
        } else {
          s.requestScoreCounters[0] = s.requestScoreCounters[1] = 0;
        }
      }
      if (group != 0) {
        e.scoreCategory = scorecode::noScore;
        GroupBest& g = groups[group];
        g.best = std::max(g.best, p.score);
        g.occurs |= p.occurs;
      } else {
        e.scoreCategory = static_cast<std::uint8_t>(std::floor(100.0f * p.score));
        e.scoreValue = shownScore(s, e.codeIndex, p.score, p.occurs, histLen, testLen);
      }
    } else {
      e.scoreCategory = e.scoreValue = 0;
    }
    appendToCase(s, e, a.code);
    ResultEntry r;
    r.entry = e;
    r.reveal = a.code;
    b.entries.push_back(r);
  }
  std::stable_partition(b.entries.begin(), b.entries.end(),
                        [&](const ResultEntry& r) { return positiveAnswer(s, r.entry); });
  if (scoring) {
    std::map<int, bool> firstDone;
    for (ResultEntry& r : b.entries) {
      if (r.entry.scoreCategory != scorecode::noScore) continue;
      const int group = r.entry.scoreValue;
      if (firstDone[group]) {
        r.entry.scoreValue = scorecode::noScore;
        continue;
      }
      firstDone[group] = true;
      const GroupBest& g = groups[group];
      int cat = static_cast<int>(std::floor(100.0f * g.best));
      if (cat == 0 && g.best > 0) cat = 1;
      r.entry.scoreCategory = static_cast<std::uint8_t>(cat);
      r.entry.scoreValue = shownScore(s, r.entry.codeIndex, g.best, g.occurs, histLen, testLen);
    }
  }

  // The log, one request record per entry.
  for (const ResultEntry& r : b.entries) {
    if (r.entry.scoreCategory <= 100) b.bestCategory = std::max<int>(b.bestCategory, r.entry.scoreCategory);
    RequestRecord rec;
    if (sim.scoringActive) std::copy(sim.requestHypothesis.key.begin(), sim.requestHypothesis.key.end(), rec.hypothesis.begin());
    rec.scoreCategory = r.entry.scoreCategory;
    rec.scoreValue = r.entry.scoreValue;
    rec.finding = kb.getCode(r.entry.codeIndex);
    rec.value = std::strncmp(r.entry.valueText, "UNKN", 5) == 0 ? codevalue::unknown : r.entry.value;
    if (b.refs.programCode >= 0) {
      rec.proposed = kb.getCode(b.refs.programCode);
      const int cat = requestCategory(s, b.refs.programCode);
      rec.proposedScore = std::max(b.refs.category[cat][0], b.refs.category[cat][1]);
    }
    appendLogRecord(s, rec.encode());
  }

  // A yes answer with a deeper yes below it leaves its place, and its score, to the deeper one.
  for (std::size_t i = 0; i < b.entries.size(); ++i) {
    ResultEntry& r = b.entries[i];
    if (r.reveal != revealcode::yes) continue;
    const int n = significant(kb, r.entry.codeIndex);
    for (std::size_t j = 0; j < b.entries.size(); ++j) {
      ResultEntry& d = b.entries[j];
      if (j == i || d.reveal != revealcode::yes || kb.codeDepth(d.entry.codeIndex) <= kb.codeDepth(r.entry.codeIndex) ||
          !sameBytes(kb.codeBytes(d.entry.codeIndex), kb.codeBytes(r.entry.codeIndex), n))
        continue;
      if (r.entry.scoreValue <= 100 && (d.entry.scoreValue > 100 || d.entry.scoreValue < r.entry.scoreValue)) {
        d.entry.scoreCategory = r.entry.scoreCategory;
        d.entry.scoreValue = r.entry.scoreValue;
      }
      r.reveal = -1;  // dropped from the list
      break;
    }
  }
  queueAndPropagate(s, b.entries);
  enterNoList(s, noList);
  b.entries.erase(std::remove_if(b.entries.begin(), b.entries.end(), [](const ResultEntry& r) { return r.reveal < 0; }),
                  b.entries.end());
  refreshDifferential(s);

  const bool showScores = sim.scoringActive && !sim.testCase;
  bool suggested = false;  // "Zorad Suggests" hides itself once pressed
  for (;;) {
    ResultsView view;
    for (const ResultEntry& r : b.entries) view.lines.push_back(resultLine(s, r.entry, showScores));
    view.suggestShown = showScores && scoring && !suggested;
    view.explainShown = showScores && scoring && b.bestCategory != 100 && b.refs.overall > 0;
    report.lines.clear();
    for (const ResultsLine& l : view.lines) report.lines.push_back(l.text);
    report.explainable = view.explainShown;
    const ResultsAction action = s.ui.runResultsDialog(view);
    if (action == ResultsAction::suggest && view.suggestShown) {
      suggested = true;
      suggestFindings(s, b);
      refreshDifferential(s);
    } else if (action == ResultsAction::explain && view.explainShown) {
      explainScoring(s, b);
    } else {
      break;
    }
  }
  report.entries = b.entries;

  if (revealed && sim.scoringActive && sim.hypothesisProposed && !sim.scoresMenuEnabled) enableShowScores(s);
  if (zeroRequest) {
    ++s.requestScoreCounters[1];
    if (s.requestScoreCounters[1] >= 3 && s.requestScoreCounters[0] >= 5) {
      if (!sim.testCase) s.messenger.showInfo(kLowScores);
      s.requestScoreCounters[0] = s.requestScoreCounters[1] = 0;
    }
  }
  keepTestCharge(s);
  endOfRequestStep(s);
  sim.autoAddedHypothesis = {};
  return report;
}

void keepTestCharge(SimContext& s) { patientDataLines(s); }

std::string cumulativeChargeText(const SimContext& s) {
  return "Cumulative charge: $" + std::to_string(static_cast<long>(s.caseRecord.testCharge));
}

bool askedByStudent(const RequestRecord& r) { return r.scoreValue != scorecode::noScore; }

int questionsAsked(SimContext& s) {
  int n = 0;
  for (const SimRecord& r : readLogRecords(s))
    if (r.type() == simrecord::request && askedByStudent(RequestRecord::decode(r))) ++n;
  return n;
}

std::string questionsAskedText(SimContext& s) { return "Questions asked: " + std::to_string(questionsAsked(s)); }

std::string studentPhrase(SimContext& s, std::int16_t codeIndex) {
  std::string text = findingName(s, codeIndex);
  for (std::size_t at; (at = text.find("===")) != std::string::npos;) text.erase(at, 3);
  for (std::size_t at; (at = text.find("  ")) != std::string::npos;) text.erase(at, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

ResultsLine resultLine(SimContext& s, const FindingEntry& e, bool showScores) {
  ResultsLine line;
  line.answer.assign(e.valueText, strnlen(e.valueText, FindingEntry::kValueTextBytes));
  line.phrase = studentPhrase(s, e.codeIndex);
  if (showScores) line.score = scoreText(s, e.codeIndex, e.scoreValue);
  line.text = line.answer;
  line.text.resize(std::max<std::size_t>(line.text.size(), 8), ' ');
  line.text += "  " + line.phrase;
  if (showScores) line.text += "  " + line.score;
  line.positive = positiveAnswer(s, e);
  return line;
}

}  // namespace zorad
