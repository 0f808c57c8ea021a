// Case generation: the attempt loop, one try (sex, exclusions, the disease's frame and every
// frame its answers reach, the pending answers), the demographics, the chief complaint and the
// hidden statuses.
#include "sim/case_generation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "case/case_record.h"
#include "case/differential.h"
#include "inference/frame_logic.h"
#include "inference/propagation.h"
#include "kb/messages.h"
#include "sim/sim_context.h"
#include "sim/frame_answers.h"
#include "sim/outside_findings.h"
#include "sim/cheat_commands.h"
#include "sim/request_scoring.h"
#include "sim/simulation_flow.h"
#include "kb/random_source.h"

namespace zorad {

namespace {

// Applies to a chosen disease and to a given complaint. In random mode a drawn disease gets a
// single try and the next attempt draws again, up to kRandomAttempts.
constexpr int kTriesPerDisease = 5;
constexpr int kRandomAttempts = 100;
constexpr int kMaxComplaintCandidates = 199;

bool sameBytes(const std::uint8_t* a, const std::uint8_t* b, int n) { return std::memcmp(a, b, n) == 0; }


bool isNumeric(const KnowledgeBase& kb, std::int16_t c) { return kb.valueKind(c) == 1; }

bool isDemographic(const KnowledgeBase& kb, std::int16_t c) {
  return c == kb.ageCode || c == kb.sexCode || c == kb.maleCode || c == kb.femaleCode;
}

// Tells whether code is among the codes that key excludes. The visit runs through the whole list,
// so found accumulates instead of ending the search.
bool listedBy(const KnowledgeBase& kb, std::int16_t key, std::int16_t code) {
  bool found = false;
  forEachExcluded(kb, key, [&](std::int16_t c) { found |= c == code; });
  return found;
}

// A negative code, meaning that the knowledge base has none, is treated like a missing answer and
// gives otherwise.
float answerValue(const FrameGeneration& g, std::int16_t code, float otherwise) {
  const int i = code >= 0 ? g.lists.generatedAnswers.find(code) : -1;
  return i >= 0 ? g.lists.generatedAnswers[i].value : otherwise;
}

void chooseDemographics(SimContext& s, FrameGeneration& g) {
  const KnowledgeBase& kb = s.kb;
  SimulationState& sim = s.simulation;
  // A generated age takes precedence over a random one but is raised to at least 17: 9 becomes 17,
  // and 42.7 is cut to 42.
  const int ageAt = kb.ageCode >= 0 ? g.lists.generatedAnswers.find(kb.ageCode) : -1;
  if (ageAt >= 0)
    sim.age = static_cast<std::int16_t>(std::max(g.lists.generatedAnswers[ageAt].value, 17.0f));
  else
    sim.age = static_cast<std::int16_t>(randomInteger(s, 17, 70));
  // 5 stands for yes and 1 for no. The answer to the male code decides if there is one, else the
  // answer to the female code; with neither, the fallback of 5 makes the patient female.
  if (kb.maleCode >= 0 && g.lists.generatedAnswers.contains(kb.maleCode))
    sim.sex = answerValue(g, kb.maleCode, 1.0f) == 5.0f ? kMale : kFemale;
  else
    sim.sex = answerValue(g, kb.femaleCode, 5.0f) == 5.0f ? kFemale : kMale;
  sim.nameIndex = static_cast<std::uint8_t>(randomInteger(s, 0, 4));
}

// How strongly each candidate speaks for the disease: its request score in the recalculation
// form.
std::vector<float> complaintScores(SimContext& s, std::int16_t disease, const std::vector<std::int16_t>& candidates) {
  // The caller pairs scores with candidates by position, so scoreRequests has to return one entry
  // per candidate in the same order.
  std::vector<float> scores;
  for (const ScoredRequest& r : scoreRequests(s, disease, candidates, true))
    scores.push_back(requestRankingScore(s, disease, r));
  return scores;
}

// The chief complaint among the yes answers; -1 when there is none.
std::int16_t chooseChiefComplaint(SimContext& s, FrameGeneration& g, std::int16_t disease) {
  const KnowledgeBase& kb = s.kb;
  std::vector<std::int16_t> candidates;
  // The first pass takes findings flagged as chief complaints. The second runs only if that gave
  // none, and accepts unflagged findings of classes 1 and 6 other than age and sex.
  for (int pass = 0; pass < 2 && candidates.empty(); ++pass) {
    for (const GeneratedAnswer& a : g.lists.generatedAnswers.items()) {
      const std::int16_t c = a.codeIndex;
      // Only a full yes qualifies: frames, numeric findings and graded answers below 5 are left
      // out.
      if (kb.isFrameCode(c) || isNumeric(kb, c) || a.value != 5.0f) continue;
      const std::uint8_t cls = kb.codeBytes(c)[0];
      const bool marked = kb.codeFlags(c) & codeflag::chiefComplaint;
      // A past history or a medicine (questions 1.12 and 1.13) is nobody's reason to come.
      const bool background = cls == 1 && (kb.codeBytes(c)[1] == 12 || kb.codeBytes(c)[1] == 13);
      if (background || (pass == 0 ? !marked : ((cls != 1 && cls != 6) || isDemographic(kb, c)))) continue;
      if (static_cast<int>(candidates.size()) >= kMaxComplaintCandidates) break;
      candidates.push_back(c);
    }
  }
  const std::vector<float> scores = complaintScores(s, disease, candidates);
  std::vector<std::int16_t> kept;
  std::vector<float> weights;
  float total = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    // Written as a negated comparison so that a NaN score is dropped along with zero and negative
    // ones; it would otherwise spoil the total.
    if (!(scores[i] > 0.0f)) continue;
    kept.push_back(candidates[i]);
    weights.push_back(scores[i]);
    total += scores[i];
  }
  if (kept.empty()) return -1;
  // Draws in proportion to the scores. Scores 3 and 1 take 750 and 250 of 1000: a draw of 600
  // picks the first, 800 the second. Rounding each share down can leave the sum short of 1000, so
  // the draw stops well below that, and the last candidate catches what is still missed.
  const long d = randomInteger(s, 0, 980);
  long sum = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    sum += static_cast<long>(std::floor(weights[i] / total * 1000.0f));
    if (sum >= d) return kept[i];
  }
  return kept.back();
}

// The hidden statuses of the answers, and of the questions whose answers are all no.
void setHiddenStatuses(SimContext& s, FrameGeneration& g, std::int16_t disease) {
  KnowledgeBase& kb = s.kb;
  SimulationState& sim = s.simulation;
  for (const GeneratedAnswer& a : g.lists.generatedAnswers.items()) {
    const std::int16_t c = a.codeIndex;
    // Answers marked kNotHidden, such as the findings excluded by the patient's sex, get no hidden
    // status here. Age and sex are held in the simulation state instead.
    if (kb.isFrameCode(c) || isDemographic(kb, c) || a.sourceTPR == kNotHidden) continue;
    if (kb.codeStatus(c) != status::notSet) continue;
    if (isNumeric(kb, c)) {
      if (static_cast<int>(sim.simulatedValues.size()) >= SimulationState::kMaxValues) {
        s.messenger.showInfo(std::to_string(kb.frameKey(disease)[2]) + ", Count of value responses exceeded allotment");
        // The code keeps the status notSet, so hideUnanswered later gives it the default value
        // status.
        continue;
      }
      kb.setCodeStatus(c, status::hiddenValue);
      sim.simulatedValues.push_back({c, a.value});
    } else if (a.value > 1.0f) {
      // A graded answer such as 3 becomes a plain yes. Exactly 1 is a no, and anything below 1
      // stays notSet for hideUnanswered to fill.
      kb.setCodeStatus(c, status::hiddenYes);
    } else if (a.value == 1.0f) {
      kb.setCodeStatus(c, status::hiddenNo);
    }
  }
  auto open = [&](std::int16_t c) {
    const std::uint8_t st = kb.codeStatus(c);
    if (st == status::notSet || st == status::hiddenNo) return true;
    const SimulatedValue* v = sim.valueOf(c);
    // A numeric answer of 0 counts as nothing found, so it does not prevent the question above it
    // from being no.
    return st == status::hiddenValue && v && v->value == 0.0f;
  };
  for (std::int32_t i = 0; i < kb.codeCount; ++i) {
    // Questions come before their sub-questions in this order, so a sub-question not yet settled
    // is seen as notSet, which counts as open.
    const auto q = static_cast<std::int16_t>(i);
    const int depth = kb.codeDepth(q);
    if (kb.isFrameCode(q) || depth < 1 || depth > 3 || kb.codeStatus(q) != status::notSet) continue;
    bool allOpen = true, anyNo = false, any = false;
    for (std::int32_t j = i + 1; j < kb.codeCount; ++j) {
      const auto c = static_cast<std::int16_t>(j);
      // Relies on the codes being sorted so that everything below a question follows it directly.
      // A question at depth 1 covers the codes that share its first 3 bytes, and the first that
      // differs ends the group.
      if (!sameBytes(kb.codeBytes(c), kb.codeBytes(q), depth + 2)) break;
      any = true;
      allOpen &= open(c);
      anyNo |= kb.codeStatus(c) == status::hiddenNo;
    }
    // At least one explicit no is required. A question whose answers are all merely notSet stays
    // notSet and gets a default answer later.
    if (any && allOpen && anyNo) kb.setCodeStatus(q, status::hiddenNo);
  }
}

// The end of a successful try: every frame open, every finding without an answer given its
// default answer.
void hideUnanswered(SimContext& s) {
  KnowledgeBase& kb = s.kb;
  for (std::int32_t i = 0; i < kb.codeCount; ++i) {
    const auto c = static_cast<std::int16_t>(i);
    // Clears the status of a frame whatever it was. Findings are touched only while notSet, so
    // this has to run after setHiddenStatuses.
    if (kb.isFrameCode(c)) kb.setCodeStatus(c, status::notSet);
    else if (kb.codeStatus(c) == status::notSet)
      kb.setCodeStatus(c, isNumeric(kb, c) ? status::hiddenDefaultValue : status::hiddenDefaultNo);
  }
}

// Whether the hidden patient's answers, entered as "Run All Data" enters them after the
// patient's demographics, take the disease past its treatment threshold: a patient who cannot
// be solved is no patient to give a student. The check changes the case and the tables.
bool revealedDataPassThreshold(SimContext& s, std::int16_t disease) {
  KnowledgeBase& kb = s.kb;
  CaseRecord& r = s.caseRecord;
  // The demographics go in before the findings because they set the exclusions and lists that the
  // propagation below builds on.
  r.age = s.simulation.age;
  r.sex = s.simulation.sex;
  markSexExclusions(s, r.sex);
  setDemographicFindings(s);
  buildDemographicLists(s);
  int queued = 0;
  for (std::int16_t c = 0; c < kb.codeCount; ++c) {
    float v;
    if (!hiddenAnswerToRun(s, c, v)) continue;
    queueFinding(s, c, v);
    // Queued findings are propagated in batches: 250 answers go through as 99, 99 and 52, the last
    // by the call after the loop.
    if (++queued == 99) {
      propagateFindings(s);
      queued = 0;
    }
  }
  propagateFindings(s);
  return kb.closenessToTrue(disease) >= treatmentThresholdOf(s, disease);
}

int depthOf(const SimContext& s, std::int16_t frame, int level) {
  const KnowledgeBase& kb = s.kb;
  // The returned level is already above kMaxSimulatedNesting, so simulatableDiseases rejects a
  // frame that leads into such a loop.
  if (level > kMaxSimulatedNesting + 2) return level;  // a loop in a damaged knowledge base
  int deepest = 0;
  const std::int32_t first = kb.frameFirstSlot(frame);
  for (int i = 0; i < kb.frameItemCount(frame); ++i) {
    const std::int16_t c = kb.itemCodeIndex(first + i);
    if (!kb.isFrameCode(c)) continue;
    const std::int16_t nested = kb.frameOfCode(c);
    if (nested < 0 || nested == frame) continue;
    // A frame without nested frames has depth 0; one that holds A, where A holds B, has depth 2. A
    // frame that lists itself was skipped above and adds nothing.
    deepest = std::max(deepest, 1 + depthOf(s, nested, level + 1));
  }
  return deepest;
}

}  // namespace

int nestingDepth(const SimContext& s, std::int16_t frame) { return depthOf(s, frame, 0); }

std::vector<std::int16_t> simulatableDiseases(const SimContext& s) {
  const KnowledgeBase& kb = s.kb;
  std::vector<std::int16_t> out;
  for (std::int16_t f = 0; f < kb.frameCount; ++f) {
    const std::uint8_t kind = kb.frameKind(f);
    // Value frames are not diseases to draw. The recursive depth check comes last, so it runs only
    // for frames that pass the cheaper tests.
    if ((kind == framekind::bayesian || kind == framekind::boolean) && kb.isTopLevelFrame(f) &&
        nestingDepth(s, f) <= kMaxSimulatedNesting)
      out.push_back(f);
  }
  return out;
}

// Returns 0 on success, kNoChiefComplaint when no complaint could be drawn, and 1 for other
// failures. The caller has to reset the case first, since hidden statuses are given only to codes
// that are notSet. After a failure, the lists and the simulation state are left half filled.
int generateCaseOnce(SimContext& s, FrameGeneration& g, std::int16_t disease, float target, int mode) {
  KnowledgeBase& kb = s.kb;
  SimulationState& sim = s.simulation;
  // The same g serves all tries, so whatever an earlier try left in it has to go first.
  g.lists.clear();
  g.overflow = false;
  g.disease = disease;
  sim.simulatedValues.clear();
  sim.frameAnswers.clear();
  AnswerList& answers = g.lists.generatedAnswers;

  const std::int16_t complaint =
      mode == generationmode::complaint ? kb.findCode(sim.chiefComplaintCode.bytes, kCodeSize) : std::int16_t{-1};
  std::int16_t sex = 0;
  if (complaint >= 0) {
    // A complaint excluded for males makes the patient female, and the reverse.
    if (listedBy(kb, kb.maleCode, complaint)) sex = kFemale;
    else if (listedBy(kb, kb.femaleCode, complaint)) sex = kMale;
  }
  if (sex == 0) {
    const std::int32_t first = kb.frameFirstSlot(disease);
    for (int i = 0; i < kb.frameItemCount(disease); ++i) {
      const std::int16_t c = kb.itemCodeIndex(first + i);
      if (c < 0 || (c != kb.maleCode && c != kb.femaleCode)) continue;
      // An item rate of 0.9 against a draw of 400 gives yes. The next line then compares two
      // booleans: a yes to the male code or a no to the female code both give a male patient.
      const bool yes = kb.itemTPR(first + i) * 1000.0f >= static_cast<float>(randomInteger(s, 0, 1000));
      sex = (c == kb.maleCode) == yes ? kMale : kFemale;
      break;
    }
  }
  // A sex that neither the complaint nor the frame decides is drawn with even odds: left open,
  // it would always be female.
  if (sex == 0) sex = randomInteger(s, 0, 100) < 50 ? kMale : kFemale;
  const std::int16_t own = sex == kMale ? kb.maleCode : kb.femaleCode;
  const std::int16_t other = sex == kMale ? kb.femaleCode : kb.maleCode;
  // Both sex codes are answered before any frame is drawn, one with yes and the other with no, so
  // chooseDemographics later finds the sex decided here.
  if (own >= 0) answers.add({own, 0.0f, 0.0f, 5.0f});
  if (other >= 0) answers.add({other, 0.0f, 0.0f, 1.0f});

  // What this sex excludes is answered no in advance. Excluded frames are also marked as visited,
  // which keeps the loop below from generating answers for them.
  forEachExcluded(kb, own, [&](std::int16_t c) {
    if (kb.isFrameCode(c) && !g.lists.visit(c)) g.overflow = true;
    commitAnswer(g, answerSlot(c, kNotHidden, 0.0f), 1.0f, answers);
  });
  // The complaint is committed with what it implies, so that its parents are yes as well.
  if (complaint >= 0) commitAnswer(g, answerSlot(complaint, 0.0f, 0.0f), 5.0f, answers);
  if (g.overflow) return 1;

  const auto diseaseCode = kb.frameCodeIndex(disease);
  // Marked before its answers are drawn, so that a frame referring back to the disease does not
  // cause it to be generated a second time.
  g.lists.visit(diseaseCode);
  if (!generateFrameAnswers(g, diseaseCode, target, 0.0f, false)) return 1;

  // A computed value frame waits until every other frame is drawn: its items must be known
  // before it can be made to compute the value drawn for it.
  auto computed = [&](std::int16_t code) {
    const std::int16_t f = kb.frameOfCode(code);
    return f >= 0 && kb.frameKind(f) == framekind::value && !isYesNoValueFrame(kb, f);
  };
  // Each round takes the ordinary frames among the answers first, then one pending frame, and only
  // if there is neither, one computed value frame. As any of these may bring in new frames, the
  // round starts over after each, and it ends when no unvisited frame is left in either list.
  for (;;) {
    for (int i = 0; i < answers.size(); ++i) {
      // Taken by value, because generating answers may add to the list being read; the size is
      // read again on each turn for the same reason.
      const GeneratedAnswer a = answers[i];
      if (!kb.isFrameCode(a.codeIndex) || g.lists.visited(a.codeIndex) || computed(a.codeIndex)) continue;
      if (!g.lists.visit(a.codeIndex)) return 1;
      if (!generateFrameAnswers(g, a.codeIndex, a.value, a.sourceTPR, true)) return 1;
    }
    AnswerList& pending = g.lists.pendingAnswers;
    int next = -1;
    for (int i = 0; i < pending.size() && next < 0; ++i)
      if (kb.isFrameCode(pending[i].codeIndex) && !g.lists.visited(pending[i].codeIndex)) next = i;
    if (next < 0) {
      int value = -1;
      for (int i = 0; i < answers.size() && value < 0; ++i)
        if (kb.isFrameCode(answers[i].codeIndex) && !g.lists.visited(answers[i].codeIndex)) value = i;
      if (value < 0) break;
      const GeneratedAnswer a = answers[value];
      if (!g.lists.visit(a.codeIndex)) return 1;
      if (!generateFrameAnswers(g, a.codeIndex, a.value, a.sourceTPR, true)) return 1;
      continue;
    }
    const GeneratedAnswer a = pending[next];
    pending.removeAt(next);
    // The frame must also stand among the answers, since sim.frameAnswers is filled from that list
    // at the end. A full list fails the try.
    if (!g.lists.visit(a.codeIndex) || (!answers.contains(a.codeIndex) && !answers.add(a))) return 1;
    if (!generateFrameAnswers(g, a.codeIndex, a.value, a.sourceTPR, true)) return 1;
  }
  while (!g.lists.pendingAnswers.empty()) {
    // Copied and removed before it is committed, so an entry that the commit might add at the end
    // is not removed in its place.
    const GeneratedAnswer a = g.lists.pendingAnswers[g.lists.pendingAnswers.size() - 1];
    g.lists.pendingAnswers.removeAt(g.lists.pendingAnswers.size() - 1);
    commitAnswer(g, answerSlot(a.codeIndex, a.sourceTPR, a.sourceFPR), a.value, answers);
  }
  if (g.overflow) return 1;

  chooseDemographics(s, g);
  if (mode != generationmode::complaint) {
    const std::int16_t c = chooseChiefComplaint(s, g, disease);
    // In the other modes a patient without a complaint is a failed try; in complaint mode the code
    // given by the caller is kept.
    if (c < 0) {
      showHangup(g, hangup::noChiefComplaint, "");
      return kNoChiefComplaint;
    }
    sim.chiefComplaintCode = kb.getCode(c);
  }
  // After the chief complaint: the patient comes for the disease, not for a finding of the clinic.
  // The rates are read here, on tables fresh from the reset, so that no earlier patient's work-up
  // shows through them.
  if (s.simulation.outsideAtBaseRate) {
    drawOutsideFindings(g, outsideBaseRates(s));
    if (g.overflow) return 1;
  }
  setHiddenStatuses(s, g, disease);
  // Kept separately because hideUnanswered sets all frames back to notSet, after which their drawn
  // values could not be read from the statuses.
  for (const GeneratedAnswer& a : answers.items())
    if (kb.isFrameCode(a.codeIndex)) sim.frameAnswers.push_back({a.codeIndex, a.value});
  return 0;
}

bool reachesGenerationTarget(const SimContext& s, std::int16_t frame, float target) {
  return highestDrawableProbability(s, frame) >= static_cast<double>(target);
}

std::string unreachableMessage(SimContext& s, std::int16_t frame, float target) {
  // Adding 0.5 before the cut rounds to the nearest percent: a target of 0.876 is shown as 88%.
  return "Unable to simulate " + frameName(s, frame) + ": even with every finding in its favour its probability " +
         "stays below the " + std::to_string(static_cast<int>(target * 100.0f + 0.5f)) +
         "% a simulated patient must reach.";
}

// Returns 1 with the hidden patient in place, else 0. A chosen disease and random mode report a
// failed search to the user, while complaint mode fails without a message.
int generateCase(SimContext& s, float target, int mode, std::int16_t disease) {
  KnowledgeBase& kb = s.kb;
  SimulationState& sim = s.simulation;
  std::vector<std::int16_t> candidates;
  if (mode == generationmode::random) {
    for (std::int16_t f : simulatableDiseases(s))
      if (reachesGenerationTarget(s, f, target)) candidates.push_back(f);
    if (candidates.empty()) {
      s.messenger.showInfo(kNothingToSimulate);
      return 0;
    }
  } else if (disease < 0) {
    return 0;
  } else if (!reachesGenerationTarget(s, disease, target)) {
    if (mode == generationmode::chosen) s.messenger.showInfo(unreachableMessage(s, disease, target));
    return 0;
  }
  FrameGeneration g(s);
  int failures = 0;
  for (;;) {
    if (mode == generationmode::random)
      disease = candidates[static_cast<std::size_t>(randomInteger(s, 0, static_cast<long>(candidates.size())))];
    const int tries = mode == generationmode::random ? 1 : kTriesPerDisease;
    bool done = false;
    for (int t = 1; t <= tries && !done; ++t) {
      // Reasons for failure are shown only on the last try for a chosen disease, so earlier tries
      // that may still be made good do not disturb the user.
      g.hangupsShown = mode == generationmode::chosen && t == kTriesPerDisease;
      clearQueue(s);
      if (!resetCase(s, true)) return 0;
      // Saved after the reset and just before the first draw, so that restoring it makes
      // generateCaseOnce repeat the same patient.
      const RandomSource before = s.random;
      done = generateCaseOnce(s, g, disease, target, mode) == 0;
      if (!done) continue;
      hideUnanswered(s);
      done = revealedDataPassThreshold(s, disease);
      if (!done) continue;
      // The check entered the answers: the same draws on fresh tables give the patient back.
      s.random = before;
      g.hangupsShown = false;
      clearQueue(s);
      if (!resetCase(s, true)) return 0;
      // The result is tested again: if the repeat fails, done is false and the remaining tries go
      // on.
      done = generateCaseOnce(s, g, disease, target, mode) == 0;
      if (done) hideUnanswered(s);
    }
    if (done) break;
    if (mode == generationmode::chosen) {
      s.messenger.showInfo("Unable to simulate " + frameName(s, disease));
      return 0;
    }
    if (mode != generationmode::random) return 0;
    // Counts drawn diseases, not distinct ones; the same disease may be drawn again.
    if (++failures >= kRandomAttempts) {
      s.messenger.showInfo(
          "The simulation module has made 100 attempts to simulate without success.  No further attempts will be "
          "made.");
      return 0;
    }
  }
  // Written only on success, so a failed search does not name a disease here.
  std::memcpy(sim.simulatedDisease.data(), kb.frameKey(disease), 3);
  sim.diseases.clear();
  return 1;
}

CodeRecord displayedChiefComplaint(const CodeRecord& chiefComplaint) {
  CodeRecord r = chiefComplaint;
  // Codes with a zero in byte 6 are shown as they are. Otherwise the last non-zero byte among 5 to
  // 1 is cleared and the count in byte 7 lowered by one: 1,4,2,3,0,0,1,3 becomes 1,4,2,0,0,0,1,2.
  // Byte 6 itself is kept.
  if (r.bytes[6] == 0) return r;
  for (int i = 5; i >= 1; --i) {
    if (r.bytes[i] != 0) {
      r.bytes[i] = 0;
      if (r.bytes[7] > 0) --r.bytes[7];
      break;
    }
  }
  return r;
}

}  // namespace zorad
