// The simulation's flow from the method dialog to the congratulations.
#include "sim/simulation_flow.h"

#include <algorithm>
#include <cstring>

#include "case/case_record.h"
#include "case/differential.h"
#include "case/finding_phrasing.h"
#include "inference/propagation.h"
#include "kb/random_source.h"
#include "lexicon/keyword_search.h"
#include "lexicon/lexicon_offer.h"
#include "sim/case_generation.h"
#include "sim/request_scoring.h"
#include "sim/saved_simulation.h"
#include "sim/sim_context.h"
#include "sim/working_hypotheses.h"

namespace zorad {

const char* const kCongratulations[3] = {
    "                Congratulations!                       Your top hypothesis has exceeded its treatment threshold "
    "and is the correct diagnosis for this simulation.",
    "                Congratulations!                       All diseases being simulated have surpassed their "
    "treatment thresholds and are present on you differential list.   ",
    "     A disease on your differential list has passed its treatment threshold.  This case includes multiple "
    "diagnoses and will not be considered complete until all diagnoses have passed their treatment thresholds and "
    "are present on you differential list.",
};

namespace {

constexpr const char* kFemaleNames[4] = {"Mary Johnson", "Linda Garcia", "Susan Miller", "Karen Wilson"};
constexpr const char* kMaleNames[4] = {"James Smith", "Robert Brown", "John Davis", "Michael Moore"};
constexpr int kSubspecialtyPicks = 5;
constexpr int kComplaintPicks = 10;
constexpr int kMaxCategoryDiseases = 1000;
constexpr int kMaxComplaints = 400;
constexpr int kMaxDaughters = 1000;
constexpr std::uint8_t kFindingOrFrameWords = 3;  // the lexicon words of either entry dialog

std::int16_t frameCodeOfKey(const KnowledgeBase& kb, const std::uint8_t* key) {
  std::uint8_t code[kCodeSize] = {key[0], key[1], key[2], 0, 0, 0};
  return kb.findCode(code, kCodeSize);
}

std::vector<std::int16_t> sortedByName(SimContext& s, std::vector<std::int16_t> codes) {
  std::vector<std::pair<std::string, std::int16_t>> named;
  for (std::int16_t c : codes) named.push_back({findingName(s, c), c});
  std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::int16_t> out;
  for (const auto& n : named) out.push_back(n.second);
  return out;
}

// SELECT_ONE over the codes by name: the chosen code, or -1.
std::int16_t selectOne(SimContext& s, const std::string& prompt, const std::vector<std::int16_t>& codes,
                       const std::vector<std::string>* rows = nullptr) {
  SelectOneRequest r;
  r.prompt = prompt;
  for (std::size_t i = 0; i < codes.size(); ++i) r.rows.push_back(rows ? (*rows)[i] : findingName(s, codes[i]));
  const int pick = s.ui.runSelectOneDialog(r);
  return pick >= 0 && pick < static_cast<int>(codes.size()) ? codes[static_cast<std::size_t>(pick)] : std::int16_t{-1};
}

std::vector<std::int16_t> subspecialties(SimContext& s) {
  const KnowledgeBase& kb = s.kb;
  std::vector<std::int16_t> out;
  for (std::int16_t c = 0; c < kb.codeCount; ++c) {
    const std::uint8_t* b = kb.codeBytes(c);
    if (b[0] == kFrameCodeByte && kb.codeDepth(c) == 0 && b[1] != 0 && b[1] != 2) out.push_back(c);
  }
  return sortedByName(s, out);
}

void resetFlowState(SimulationState& sim) {
  sim.hypothesisCount = 0;
  sim.workingHypotheses.fill(HypothesisEntry{});
  sim.autoAddedHypothesis = {};
  sim.hypothesisProposed = false;
  sim.scoresMenuEnabled = false;
  sim.scoringActive = false;
  sim.hypothesisAdded = false;
  sim.caseUnsolved = true;
  sim.savedSinceLastBatch = false;
  sim.debriefDue = false;
  sim.scoreBlock.clear();
  sim.hypothesisScore = 0;
}

}  // namespace

std::string patientName(std::int16_t sex, int nameIndex) {
  const int i = std::clamp(nameIndex, 0, 3);
  return sex == kFemale ? kFemaleNames[i] : kMaleNames[i];
}

void setPatientNameFromIndex(SimContext& s) {
  s.caseRecord.patientName = patientName(s.caseRecord.sex, s.simulation.nameIndex);
}

float topDifferentialProbability(SimContext& s) {
  return frameListCount(s) > 0 ? frameListEntry(s, 0).probability : 0.0f;
}

float treatmentThresholdOf(const SimContext& s, std::int16_t frame) {
  const float t = s.kb.treatmentThreshold(frame);
  return t >= 0.1f ? t : 0.8f;
}

void beginSimulationMenus(SimContext& s) {
  s.simulation.hypothesisProposed = false;
  s.simulation.scoresMenuEnabled = false;
}

void enableShowScores(SimContext& s) { s.simulation.scoresMenuEnabled = true; }

void showHypothesesWindow(SimContext& s) {
  if (!s.simulation.hypothesesWindowOpen && s.simulation.scoringActive) s.simulation.hypothesisScore = 0;
  s.simulation.hypothesesWindowOpen = true;
}

void startScoring(SimContext& s) {
  SimulationState& sim = s.simulation;
  sim.scoreBlock.clear();
  sim.scoringActive = true;
  s.messenger.showInfoAtFocus(kScoringStarts);
  sim.hypothesesWindowOpen = false;  // the pre-hypothesis window goes; the scoring one comes
  showHypothesesWindow(s);
  sim.hypothesisAdded = false;
  // A hypothesis the student gave before scoring began is scored and logged now, so that the
  // next batch is reported under it.
  if (sim.hypothesisCount > 0) endOfRequestStep(s);
}

void showCongratulations(SimContext& s, int n) { s.ui.runCongratulationsDialog(kCongratulations[n]); }

void checkTreatmentThreshold(SimContext& s) {
  SimulationState& sim = s.simulation;
  const KnowledgeBase& kb = s.kb;
  if (!sim.caseUnsolved) return;
  auto passes = [&](const std::uint8_t* key) {
    std::uint8_t code[kCodeSize] = {key[0], key[1], key[2], 0, 0, 0};
    const std::int16_t f = kb.findFrame(code);
    return f >= 0 && kb.closenessToTrue(f) >= treatmentThresholdOf(s, f);
  };
  bool solved = false;
  int message = 0;
  if (sim.simulatedDisease[0] != 0) {
    solved = passes(sim.simulatedDisease.data()) && sim.hypothesisCount > 0 &&
             sim.bestHypothesis().key == sim.simulatedDisease;
  } else if (sim.simulatedDisease[1] >= 1) {
    bool all = true, newly = false;
    for (SimulatedDisease& d : sim.diseases) {
      bool listed = false;
      for (int i = 0; i < sim.hypothesisCount; ++i) listed |= sim.workingHypotheses[static_cast<std::size_t>(i)].key == d.key;
      if (passes(d.key.data()) && listed) {
        if (!d.passed) {
          d.passed = 1;
          newly = true;
        }
      } else {
        all = false;
      }
    }
    if (all && !sim.diseases.empty()) {
      solved = true;
      message = 1;
    } else if (newly && !sim.testCase) {
      showCongratulations(s, 2);
    }
  }
  if (!solved) return;
  if (!sim.testCase) showCongratulations(s, message);
  sim.caseUnsolved = false;
  sim.debriefDue = !sim.testCase;
  if (!sim.testCase) showDifferential(s);
}

void endOfRequestStep(SimContext& s) {
  SimulationState& sim = s.simulation;
  if (!sim.scoringActive) return;
  computeHypothesisScore(s);
  checkTreatmentThreshold(s);
  if (sim.hypothesisCount == 0) return;
  HypothesisRecord rec;
  rec.hypothesisScore = sim.hypothesisScore;
  rec.hypothesis = sim.bestHypothesis().key;
  rec.closeness = static_cast<float>(sim.scoreBlock.closeness()) / 10000.0f;
  if (frameListCount(s) > 0) {
    const RankEntry top = frameListEntry(s, 0);
    const std::uint8_t* k = s.kb.frameKey(top.frameIndex);
    rec.topDisease = {k[0], k[1], k[2]};
    rec.topProbability = top.probability;
  }
  appendLogRecord(s, rec.encode());
}

void enterChiefComplaint(SimContext& s) {
  const std::int16_t cc = s.kb.findCode(s.simulation.chiefComplaintCode.bytes, kCodeSize);
  if (cc < 0) return;
  FindingEntry e;
  e.codeIndex = cc;
  e.value = codevalue::yes;
  e.setClass(AnswerClass::Yes);
  caseFindings(s).append(e);
  queueFinding(s, cc, codevalue::yes);
  s.propagation.userAction = true;
  propagateWithCursor(s);
}

int runSimulationIntro(SimContext& s, bool fromFile) {
  SimulationState& sim = s.simulation;
  CaseRecord& r = s.caseRecord;
  sim.introCancelled = false;
  setPatientNameFromIndex(s);
  StartCaseView view;
  view.name = r.patientName;
  view.description = std::string("is ") + (r.sex == kFemale ? "female, aged " : "male, aged ") + std::to_string(r.age) +
                     " years";
  view.complaint = findingName(s, displayedChiefComplaint(sim.chiefComplaintCode));
  // The patient-information window presents the same complaint.
  r.chiefComplaintText = view.complaint.substr(0, CaseRecord::kChiefComplaintLength);
  if (!s.ui.runStartCaseDialog(view)) {
    sim.introCancelled = true;
    sim.testCase = false;
    return 0;
  }
  beginSimulationMenus(s);
  sim.caseUnsolved = true;
  if (fromFile) return 1;

  // Without a log the simulation cannot be kept: the start ends as if the case were closed.
  if (!createLogFile(s)) return 0;
  CaseStartRecord start;
  start.chiefComplaint = sim.chiefComplaintCode;
  start.age = r.age;
  start.sex = r.sex;
  start.nameIndex = sim.nameIndex;
  appendLogRecord(s, start.encode());

  enterChiefComplaint(s);
  refreshDifferential(s);
  if (sim.openForEditing) {
    // The generated case goes to the consultation side for editing.
    const std::filesystem::path temporary = s.paths.installPath(kTemporarySimulation);
    if (!saveSimulation(s, temporary)) return 0;
    releaseLog(s);
    if (!replaySimulationAsConsultation(s, temporary)) {
      resetCase(s, true);
      return 0;
    }
    return 1;
  }
  r.modified = true;
  sim.hypothesisCount = 0;
  clearHypotheses(s);
  if (topDifferentialProbability(s) > s.preferences.simulationThreshold) {
    startScoring(s);
  } else {
    sim.scoringActive = false;
    showHypothesesWindow(s);
  }
  return 1;
}

int startSimulation(SimContext& s, int mode, std::int16_t disease) {
  SimulationState& sim = s.simulation;
  CaseRecord& r = s.caseRecord;
  r.simulation = true;
  sim.introCancelled = false;
  sim.testCase = false;
  sim.hypothesesWindowOpen = false;
  if (!generateCase(s, kGenerationTarget, mode, disease)) return 0;
  resetFlowState(sim);
  r.age = sim.age;
  r.sex = sim.sex;
  r.fileName.clear();
  r.commentLength = 0;
  markSexExclusions(s, r.sex);
  setDemographicFindings(s);
  buildDemographicLists(s);
  return runSimulationIntro(s, false);
}

std::vector<std::int16_t> categoryDiseases(SimContext& s, std::int16_t category, bool withNestingLimit) {
  const KnowledgeBase& kb = s.kb;
  const std::uint8_t byte1 = kb.codeBytes(category)[1];
  std::vector<std::int16_t> out;
  for (std::int16_t f = 0; f < kb.frameCount && static_cast<int>(out.size()) < kMaxCategoryDiseases; ++f) {
    const std::uint8_t k1 = kb.frameKey(f)[1];
    if (k1 != byte1 && !(byte1 == 154 && k1 == 2)) continue;
    if (!kb.isTopLevelFrame(f)) continue;
    if (withNestingLimit && nestingDepth(s, f) > kMaxSimulatedNesting) continue;
    out.push_back(f);
  }
  return out;
}

std::vector<std::int16_t> drawableCategoryDiseases(SimContext& s, std::int16_t category) {
  std::vector<std::int16_t> out;
  for (std::int16_t f : categoryDiseases(s, category, false))
    if (reachesGenerationTarget(s, f)) out.push_back(f);
  return out;
}

int findDiseasesForComplaint(SimContext& s, std::int16_t complaint) {
  const KnowledgeBase& kb = s.kb;
  SimulationState& sim = s.simulation;
  struct Candidate {
    std::int16_t frame, complaint;
  };
  std::vector<Candidate> candidates;
  std::vector<std::int16_t> seen;
  std::function<void(std::int16_t, std::int16_t, int)> walk = [&](std::int16_t code, std::int16_t paired, int depth) {
    if (depth > 20) return;
    for (int n = 0; n < kb.callerCount(code); ++n) {
      const std::int16_t caller = frameCodeOfKey(kb, kb.callerEntry(code, n));
      if (caller < 0) {
        s.messenger.showInfo("An undefined ptxt code has been encountered");
        continue;
      }
      if (std::find(seen.begin(), seen.end(), caller) != seen.end()) continue;
      seen.push_back(caller);
      const std::int16_t f = kb.frameOfCode(caller);
      if (f >= 0 && kb.isTopLevelFrame(f) && kb.frameKind(f) == framekind::bayesian && reachesGenerationTarget(s, f))
        candidates.push_back({f, paired});
      walk(caller, paired, depth + 1);
    }
  };
  walk(complaint, complaint, 0);
  if (kb.codeDepth(complaint) < 4) {
    std::vector<std::int16_t> below;
    const int shared = kb.codeDepth(complaint) + 2;
    for (std::int32_t j = complaint + 1; j < kb.codeCount; ++j) {
      const auto c = static_cast<std::int16_t>(j);
      if (std::memcmp(kb.codeBytes(c), kb.codeBytes(complaint), static_cast<std::size_t>(shared)) != 0) break;
      if (static_cast<int>(below.size()) >= kMaxDaughters) {
        s.messenger.showInfo("This code has too many daughters to handle - allocate more space");
        break;
      }
      below.push_back(c);
    }
    for (auto it = below.rbegin(); it != below.rend(); ++it) {
      seen.clear();
      walk(*it, *it, 0);
    }
  }
  for (int pick = 0; pick < kComplaintPicks && !candidates.empty(); ++pick) {
    const auto i = static_cast<std::size_t>(randomInteger(s, 0, static_cast<long>(candidates.size())));
    const Candidate c = candidates[i];
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
    if (nestingDepth(s, c.frame) >= 16) continue;
    sim.chiefComplaintCode = kb.getCode(c.complaint);
    if (startSimulation(s, generationmode::complaint, c.frame)) return 1;
    if (sim.introCancelled) return 0;
  }
  s.messenger.showInfo(kNoFrameForComplaint);
  return 0;
}

int chooseSimulationMethod(SimContext& s) {
  SimulationState& sim = s.simulation;
  const KnowledgeBase& kb = s.kb;
  const SimulationMethodChoice choice = s.ui.runSimulationMethodDialog(sim.lastMethodChoice);
  if (choice.button == 0) return 0;
  sim.lastMethodChoice = choice.button;
  sim.openForEditing = choice.openForEditing;
  switch (choice.button) {
    case 102: return startSimulation(s, generationmode::random);
    case 103: {
      const std::int16_t category =
          selectOne(s, "Please select a disease category by double clicking:", subspecialties(s));
      if (category < 0) return 0;
      const std::vector<std::int16_t> diseases = drawableCategoryDiseases(s, category);
      for (int pick = 0; pick < kSubspecialtyPicks && !diseases.empty(); ++pick) {
        const std::int16_t d =
            diseases[static_cast<std::size_t>(randomInteger(s, 0, static_cast<long>(diseases.size())))];
        if (startSimulation(s, generationmode::subspecialty, d)) return 1;
        if (sim.introCancelled) return 0;
      }
      s.messenger.showInfo(kNoFrameInCategory);
      return 0;
    }
    case 104: {
      std::vector<std::int16_t> complaints;
      std::vector<std::string> rows;
      std::vector<std::int16_t> heads;
      for (std::int16_t c = 0; c < kb.codeCount; ++c)
        if (kb.codeBytes(c)[0] == 1 && (kb.codeFlags(c) & codeflag::chiefComplaint) && kb.codeDepth(c) == 1) {
          if (static_cast<int>(heads.size()) >= kMaxComplaints) {
            s.messenger.showInfo("More chief complaints than can be displayed - allocate more memory");
            break;
          }
          heads.push_back(c);
        }
      std::vector<std::pair<std::string, std::int16_t>> named;
      for (std::int16_t c : heads) {
        std::string phrase = findingName(s, c);
        named.push_back({!phrase.empty() && phrase[0] == '[' ? phrase.substr(1) : phrase, c});
      }
      std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [phrase, c] : named) {
        complaints.push_back(c);
        rows.push_back(findingName(s, c));
        for (std::int32_t j = c + 1; j < kb.codeCount; ++j) {
          const auto d = static_cast<std::int16_t>(j);
          if (std::memcmp(kb.codeBytes(d), kb.codeBytes(c), 3) != 0) break;
          if (!(kb.codeFlags(d) & codeflag::chiefComplaint)) continue;
          const int depth = kb.codeDepth(d);
          complaints.push_back(d);
          rows.push_back(std::string(depth <= 1 ? 0 : depth == 2 ? 5 : depth == 3 ? 10 : 15, ' ') + findingName(s, d));
        }
      }
      const std::int16_t c = selectOne(s, "Please select (double click) a chief complaint:", complaints, &rows);
      return c < 0 ? 0 : findDiseasesForComplaint(s, c);
    }
    case 105: {
      // The dialog opens again with the keywords as the lexicon left them.
      std::string text;
      for (;;) {
        if (!s.ui.runKeywordSearchDialog("Enter keyword(s) for search:", text)) return 0;
        KeywordSearchResult found;
        if (searchKeywords(s, text, KeywordFilter::caseFindings, found) != kSearchFound) {
          offerLexicon(s, text, found.failedWord, kFindingOrFrameWords);
          continue;
        }
        const std::int16_t c = selectOne(s, "Please select (double click) a chief complaint:", found.results);
        return c < 0 ? 0 : findDiseasesForComplaint(s, c);
      }
    }
    case 107: {
      const std::int16_t category =
          selectOne(s, "Please select a disease category by double clicking:", subspecialties(s));
      if (category < 0) return 0;
      std::vector<std::int16_t> codes;
      for (std::int16_t f : categoryDiseases(s, category, true)) codes.push_back(kb.frameCodeIndex(f));
      const std::int16_t d = selectOne(s, "Please select (double click) a disease:", sortedByName(s, codes));
      if (d < 0) return 0;
      const std::int16_t f = kb.frameOfCode(d);
      if (nestingDepth(s, f) > kMaxSimulatedNesting) {
        s.messenger.showInfo(kTooComplex);
        return 0;
      }
      return startSimulation(s, generationmode::chosen, f);
    }
  }
  return 0;
}

BatchReport requestData(SimContext& s, int line, const std::vector<std::int16_t>& requests) {
  SimulationState& sim = s.simulation;
  s.propagation.userAction = true;
  if (line >= 0) {
    if (!sim.scoringActive || line >= sim.hypothesisCount) return {};
    sim.requestHypothesis = sim.workingHypotheses[static_cast<std::size_t>(line)];
    return handleDataRequests(s, requests);
  }
  BatchReport report = handleDataRequests(s, requests);
  if (!sim.scoringActive && topDifferentialProbability(s) > s.preferences.simulationThreshold) startScoring(s);
  return report;
}

}  // namespace zorad
