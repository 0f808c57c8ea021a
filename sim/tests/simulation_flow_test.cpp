// The simulation's flow driven through the scripted port: the start dialog, pre-hypothesis
// requests, the switch to scoring, the working hypotheses and their rules, scored batches,
// the treatment threshold and the congratulations; and the scoring formulas held against a plain
// rendering of them.
#include "sim/simulation_flow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "case/differential.h"
#include "sim/case_generation.h"
#include "sim/request_scoring.h"
#include "sim/score_report.h"
#include "sim/saved_simulation.h"
#include "case/simulation_file.h"
#include "case/simulation_records.h"
#include "sim/tests/sim_test_support.h"
#include "sim/working_hypotheses.h"

namespace zorad::test {
namespace {


std::int16_t frameCode(const Session& s, std::int16_t frame) { return s.kb.frameCodeIndex(frame); }

// Starts a simulation of the disease with the seed on the sample knowledge base.
struct SampleSimulation : SampleSession {
  std::int16_t disease = -1;
  // Returns false for an unknown name as well as for a start that does not return 1, such as a
  // closed start dialog. The search runs to the end, so of two frames with the same name the last
  // would be taken. The index stays in disease for items() and for the tests.
  bool start(const std::string& name, std::uint32_t seed) {
    for (std::int16_t f = 0; f < s.kb.frameCount; ++f)
      if (frameName(s, f) == name) disease = f;
    if (disease < 0) return false;
    s.random.reseed(seed);
    return startSimulation(s, generationmode::chosen, disease) == 1;
  }
  // The findings of the disease's frame, in slot order.
  std::vector<std::int16_t> items() const {
    std::vector<std::int16_t> out;
    const std::int32_t first = s.kb.frameFirstSlot(disease);
    for (int i = 0; i < s.kb.frameItemCount(disease); ++i) out.push_back(s.kb.itemCodeIndex(first + i));
    return out;
  }
};

TEST(SimulationFlow, AWholeCaseFromTheStartDialogToTheCongratulations) {
  SampleSimulation sim;
  ASSERT_TRUE(sim.loaded);
  ASSERT_TRUE(sim.start("acute myocardial infarction", 4));
  Session& s = sim.s;
  SimulationState& st = s.simulation;
  ASSERT_EQ(sim.ui.startCaseViews.size(), 1u);
  const StartCaseView& v = sim.ui.startCaseViews[0];
  EXPECT_EQ(v.name, s.caseRecord.patientName);
  // A backward search limited to position 0 can match at the start alone, so this checks that the
  // description begins with the text.
  EXPECT_EQ(v.description.rfind("is ", 0), 0u);
  EXPECT_NE(v.description.find(" years"), std::string::npos);
  EXPECT_FALSE(v.complaint.empty());
  EXPECT_TRUE(st.caseUnsolved);
  EXPECT_EQ(caseFindings(s).count, 1);  // the chief complaint

  // Ask for everything the frame uses until scoring starts.
  std::vector<std::int16_t> asked;
  const std::int32_t first = s.kb.frameFirstSlot(sim.disease);
  for (int i = 0; i < s.kb.frameItemCount(sim.disease); ++i) asked.push_back(s.kb.itemCodeIndex(first + i));
  // Each request is made only while scoring is still off, since one answer may lift the
  // differential far enough by itself. The assertion after the two makes sure that one of them
  // did.
  if (!st.scoringActive) requestData(s, -1, {asked[2]});
  if (!st.scoringActive) requestData(s, -1, {asked[3], asked[4]});
  ASSERT_TRUE(st.scoringActive);
  EXPECT_TRUE(sim.ui.saw(kScoringStarts));

  // A nested frame cannot come first; the disease itself can.
  EXPECT_EQ(addHypothesis(s, 0), 0);
  ASSERT_EQ(addHypothesis(s, frameCode(s, sim.disease)), 1);
  EXPECT_TRUE(st.hypothesisAdded);
  EXPECT_EQ(st.hypothesisCount, 1);

  // Scored batches for the hypothesis until the case is solved.
  for (int round = 0; round < 6 && st.caseUnsolved; ++round) {
    // The same full list is asked each round, so later batches include findings already requested.
    // The limit of six rounds turns a case that is not solved into a failed check below instead of
    // an endless loop.
    const BatchReport r = requestData(s, 0, asked);
    for (const ResultEntry& e : r.entries) {
      const int sv = e.entry.scoreValue;
      // A score is either a percentage up to 100 or a value of at least 252. Anything from 101 to
      // 251 would belong to neither range.
      EXPECT_TRUE(sv <= 100 || sv >= 252) << sv;
    }
  }
  EXPECT_FALSE(st.caseUnsolved);
  ASSERT_EQ(sim.ui.congratulations.size(), 1u);
  EXPECT_EQ(sim.ui.congratulations[0], kCongratulations[0]);
  EXPECT_GT(st.scoreBlock.count(ScoreSeries::requests), 0);
  EXPECT_TRUE(st.scoresMenuEnabled);
  // Every batch after the congratulations is still scored, without a second one.
  requestData(s, 0, asked);
  EXPECT_EQ(sim.ui.congratulations.size(), 1u);
}

TEST(SimulationFlow, ClosingTheStartDialogCancelsTheCase) {
  SampleSimulation sim;
  ASSERT_TRUE(sim.loaded);
  sim.ui.startCaseContinue = false;
  EXPECT_FALSE(sim.start("congestive heart failure", 2));
  // start() also returns false for an unknown disease, so the flag is needed to show that the
  // closed dialog was the cause.
  EXPECT_TRUE(sim.s.simulation.introCancelled);
}

TEST(SimulationFlow, ZoradSuggestsHidesItselfOncePressedAndTheLinesKeepTheirColumns) {
  SampleSimulation sim;
  ASSERT_TRUE(sim.loaded);
  ASSERT_TRUE(sim.start("acute myocardial infarction", 4));
  Session& s = sim.s;
  const std::vector<std::int16_t> asked = sim.items();
  // Asks one finding at a time from slot 2 on and stops as soon as scoring begins, so no more is
  // answered than needed.
  for (std::size_t i = 2; i < asked.size() && !s.simulation.scoringActive; ++i) requestData(s, -1, {asked[i]});
  ASSERT_TRUE(s.simulation.scoringActive);
  ASSERT_EQ(addHypothesis(s, frameCode(s, sim.disease)), 1);
  EXPECT_EQ(scoringReferences(s).hypothesis, "Your hypothesis score will be based on: acute myocardial infarction");
  // Drops the views of earlier batches, so index 0 and 1 below are the two showings of the next
  // one.
  sim.ui.resultsViews.clear();
  // Three actions are queued but two views are expected: the first press shows the dialog again
  // without the button, and the second ends it, so the last action is not reached.
  sim.ui.resultsActions = {ResultsAction::suggest, ResultsAction::suggest, ResultsAction::proceed};
  requestData(s, 0, {asked[2]});
  // The second press finds the button gone: the dialog closes on it as on Continue.
  ASSERT_EQ(sim.ui.resultsViews.size(), 2u);
  EXPECT_EQ(scoringReferences(s).requests,
            "Your data request score(s) will be based on: acute myocardial infarction");
  EXPECT_TRUE(sim.ui.resultsViews[0].suggestShown);
  EXPECT_FALSE(sim.ui.resultsViews[1].suggestShown);
  for (const ResultsView& v : sim.ui.resultsViews)
    for (const ResultsLine& l : v.lines) {
      EXPECT_EQ(l.text.rfind(l.answer, 0), 0u) << l.text;
      EXPECT_NE(l.text.find(l.phrase), std::string::npos) << l.text;
      EXPECT_FALSE(l.score.empty()) << l.text;
      // The score must close the line. The check above that it is not empty matters here, since an
      // empty score would match the end of every line.
      EXPECT_EQ(l.text.substr(l.text.size() - l.score.size()), l.score);
    }
}

TEST(SimulationFlow, TheKeywordSearchOpensAgainWithTheWordTheLexiconPicked) {
  SampleSession c;
  ASSERT_TRUE(c.loaded);
  c.ui.methodChoice = {105, false};
  // One misspelled search is scripted. Pick 0 then takes the first word the lexicon offers, and
  // with no second search in the queue the reopened dialog counts as cancelled.
  c.ui.keywordSearches = {"chst pain"};
  c.ui.lexiconPick = 0;
  EXPECT_EQ(chooseSimulationMethod(c.s), 0);  // cancelled the second time
  ASSERT_EQ(c.ui.keywordSearchTexts.size(), 2u);
  EXPECT_EQ(c.ui.keywordSearchTexts[0], "");
  ASSERT_EQ(c.ui.lexiconRequests.size(), 1u);
  EXPECT_NE(c.ui.keywordSearchTexts[1], "chst pain");
  // The text of the second opening has to hold the first offered word, which proves that the
  // picked word was put in place of the misspelled one.
  EXPECT_NE(c.ui.keywordSearchTexts[1].find(c.ui.lexiconRequests[0].words[0]), std::string::npos)
      << c.ui.keywordSearchTexts[1];
}

// Sets scoringActive by hand instead of starting a simulation, so the list rules and score
// formulas can be tested with no patient behind them. Tests name frames by their place in the
// frames vector, which differs from the knowledge base index because top-level frames are moved to
// the front.
struct ListCase : SampleSession {
  std::vector<std::int16_t> frames;  // top-level first, then nested
  ListCase() {
    s.simulation.scoringActive = true;
    for (std::int16_t f = 0; f < s.kb.frameCount; ++f)
      if (s.kb.isTopLevelFrame(f)) frames.push_back(f);
    for (std::int16_t f = 0; f < s.kb.frameCount; ++f)
      if (!s.kb.isTopLevelFrame(f)) frames.push_back(f);
  }
  HypothesisKey key(int i) { return keyOfFrame(s, frames[static_cast<std::size_t>(i)]); }
  int add(int i) { return addHypothesis(s, frameCode(s, frames[static_cast<std::size_t>(i)])); }
  // Here the argument is a line of the working list, whereas key() and add() take a place in the
  // frames vector. Comparing at(1) with key(3) thus asks whether the fourth frame stands on the
  // second line.
  HypothesisKey at(int line) { return s.simulation.workingHypotheses[static_cast<std::size_t>(line)].key; }
};

TEST(WorkingHypotheses, TheListKeepsItsOrderAndItsRules) {
  ListCase c;
  ASSERT_TRUE(c.loaded);
  // The test adds places 0 to 7 and the last one, which must be a different, nested frame.
  ASSERT_GE(c.frames.size(), 10u);
  const int nested = static_cast<int>(c.frames.size()) - 1;
  EXPECT_EQ(c.add(nested), 0);
  EXPECT_TRUE(c.ui.saw(kTopLevelFirst));
  for (int i = 0; i < 4; ++i) ASSERT_EQ(c.add(i), 1);
  // The first stays best, later ones come in at position 1.
  EXPECT_EQ(c.at(0), c.key(0));
  // Adding 0, 1, 2 and 3 gives 0, then 0 1, then 0 2 1, then 0 3 2 1: each newcomer pushes the
  // earlier ones down a line, and the first added ends up above them all.
  EXPECT_EQ(c.at(1), c.key(3));
  EXPECT_EQ(c.at(3), c.key(1));
  // One already at position 3 moves to 1.
  ASSERT_EQ(c.add(1), 1);
  // The list goes from 0 3 2 1 to 0 1 3 2. The frame is moved rather than entered twice, which is
  // why the count below stays at 4.
  EXPECT_EQ(c.at(1), c.key(1));
  EXPECT_EQ(c.s.simulation.hypothesisCount, 4);
  // Adding the best one changes nothing but still counts as proposed.
  c.s.simulation.hypothesisProposed = false;
  ASSERT_EQ(c.add(0), 1);
  EXPECT_TRUE(c.s.simulation.hypothesisProposed);
  EXPECT_EQ(c.s.simulation.hypothesisCount, 4);
  // Nested frames may stand lower; an eighth entry drops the seventh.
  ASSERT_EQ(c.add(nested), 1);
  // Five entries stand on the list after the nested one. Adding 4 and 5 fills it to seven, and
  // adding 6 already drops the last, leaving 0 6 5 4 nested 1 3.
  for (int i = 4; i < 7; ++i) ASSERT_EQ(c.add(i), 1);
  EXPECT_EQ(c.s.simulation.hypothesisCount, 7);
  // Noted before the next add, which turns 0 6 5 4 nested 1 3 into 0 7 6 5 4 nested 1; the entry
  // pushed off is frame 3.
  const HypothesisKey seventh = c.at(6);
  ASSERT_EQ(c.add(7), 1);
  EXPECT_EQ(c.s.simulation.hypothesisCount, 7);
  for (int i = 0; i < 7; ++i) EXPECT_NE(c.at(i), seventh);
  // Make best: not the nested one, not without a line; then the old best is second.
  int nestedLine = -1;
  for (int i = 0; i < 7; ++i)
    if (c.s.simulation.workingHypotheses[static_cast<std::size_t>(i)].nested) nestedLine = i;
  if (nestedLine > 0) {
    EXPECT_FALSE(makeBestHypothesis(c.s, nestedLine));
    EXPECT_TRUE(c.ui.saw(kOnlyTopLevelBest));
  }
  EXPECT_FALSE(makeBestHypothesis(c.s, -1));
  EXPECT_TRUE(c.ui.saw(kClickToMove));
  // Both keys are read before the move, since the lines change their contents with it.
  const HypothesisKey third = c.at(2), best = c.at(0);
  EXPECT_TRUE(makeBestHypothesis(c.s, 2));
  EXPECT_EQ(c.at(0), third);
  EXPECT_EQ(c.at(1), best);
  EXPECT_TRUE(deleteHypothesis(c.s, 1));
  for (int i = 0; i < c.s.simulation.hypothesisCount; ++i) EXPECT_NE(c.at(i), best);
  // A line past the end of the list is refused with the same message as a missing selection and
  // removes nothing.
  EXPECT_FALSE(deleteHypothesis(c.s, 20));
  EXPECT_TRUE(c.ui.saw(kClickToRemove));
}

TEST(WorkingHypotheses, TheProgramsTopDiseaseJoinsOnlyAfterTheStudentAddedOneAndCannotBeMadeBest) {
  ListCase c;
  ASSERT_TRUE(c.loaded);
  // The ranking must be made before the first entry of the differential is read as the top
  // disease.
  rankFrames(c.s);
  const HypothesisKey top = keyOfFrame(c.s, frameListEntry(c.s, 0).frameIndex);
  // With an empty list the call does nothing, so the student's own hypothesis is the first to
  // appear.
  autoAddTopDisease(c.s);
  EXPECT_EQ(c.s.simulation.hypothesisCount, 0);
  // Looks for a frame other than the top one. Had the student added the top disease, the automatic
  // add would find it listed already and nothing new could be observed.
  int other = 0;
  while (c.key(other) == top) ++other;
  ASSERT_EQ(c.add(other), 1);
  autoAddTopDisease(c.s);
  ASSERT_EQ(c.s.simulation.hypothesisCount, 2);
  EXPECT_EQ(c.at(1), top);
  EXPECT_FALSE(makeBestHypothesis(c.s, 1));
  EXPECT_TRUE(c.ui.saw(kAutoAddedNotBest));
}

TEST(TreatmentThreshold, ASingleDiseaseIsSolvedOnlyAtTheTopAndSeveralOnlyWhenAllPassAndAreListed) {
  ListCase c;
  ASSERT_TRUE(c.loaded);
  SimulationState& st = c.s.simulation;
  KnowledgeBase& kb = c.s.kb;
  const std::int16_t d0 = c.frames[0], d1 = c.frames[1];
  // A passing frame gets exactly its threshold, so the test also holds the rule that reaching the
  // threshold is enough. A failing one gets 0.
  auto pass = [&](std::int16_t f, bool yes) { kb.setClosenessToTrue(f, yes ? treatmentThresholdOf(c.s, f) : 0.0f); };
  st.caseUnsolved = true;
  st.simulatedDisease = c.key(0);
  ASSERT_EQ(c.add(1), 1);
  ASSERT_EQ(c.add(0), 1);  // second on the list
  pass(d0, true);
  checkTreatmentThreshold(c.s);
  // The disease has passed its threshold but stands second, and a single disease must be on top to
  // count as solved.
  EXPECT_TRUE(st.caseUnsolved);
  ASSERT_TRUE(makeBestHypothesis(c.s, 1));  // runs the step, which checks
  EXPECT_FALSE(st.caseUnsolved);
  ASSERT_EQ(c.ui.congratulations.size(), 1u);

  // Two diseases: the first passing one gives message 2, both give message 1.
  c.ui.congratulations.clear();
  // Reopens the same session as a case with two diseases. Both are still on the working list from
  // the steps above, so what decides from here on is their closeness.
  st.caseUnsolved = true;
  st.simulatedDisease = {0, 2, 0};
  st.diseases = {{c.key(0), 0}, {c.key(1), 0}};
  pass(d1, false);
  checkTreatmentThreshold(c.s);
  ASSERT_EQ(c.ui.congratulations.size(), 1u);
  EXPECT_EQ(c.ui.congratulations[0], kCongratulations[2]);
  checkTreatmentThreshold(c.s);
  // Nothing changed since the last check, so the disease that had already been congratulated
  // brings no second message.
  EXPECT_EQ(c.ui.congratulations.size(), 1u);  // once per disease
  pass(d1, true);
  checkTreatmentThreshold(c.s);
  ASSERT_EQ(c.ui.congratulations.size(), 2u);
  EXPECT_EQ(c.ui.congratulations[1], kCongratulations[1]);
  EXPECT_FALSE(st.caseUnsolved);

  // A threshold below 0.1 counts as 0.8.
  EXPECT_EQ(treatmentThresholdOf(c.s, d0), kb.treatmentThreshold(d0) >= 0.1f ? kb.treatmentThreshold(d0) : 0.8f);
}

TEST(HypothesisScore, FollowsTheSquareRootOfTheClosenessOverTheTopProbability) {
  ListCase c;
  ASSERT_TRUE(c.loaded);
  SimulationState& st = c.s.simulation;
  KnowledgeBase& kb = c.s.kb;
  ASSERT_EQ(c.add(0), 1);
  const std::int16_t best = c.frames[0];
  // The top of the differential is whatever ranks first; the score compares with it.
  struct Case {
    // The pairs cover an ordinary closeness, a low one, zero, a value at the 0.9 limit, and one
    // that is nearly as strong against as for.
    float ctt, ctf;
  } cases[] = {{0.4f, 0.0f}, {0.1f, 0.0f}, {0.0f, 0.0f}, {0.9f, 0.1f}, {0.85f, 0.99f}};
  for (const Case& k : cases) {
    kb.setClosenessToTrue(best, k.ctt);
    kb.setClosenessToFalse(best, k.ctf);
    kb.setCodeValue(frameCode(c.s, best), k.ctt);
    // Ranked after the values are set, because g has to be the top probability that results from
    // them.
    rankFrames(c.s);
    const float g = frameListEntry(c.s, 0).probability;
    float e = k.ctt;
    // For a boolean frame, 0.85 for and 0.99 against gives a closeness of 0. At 0.9 the rule no
    // longer applies, and frames of other kinds keep their value.
    if (kb.frameKind(best) == framekind::boolean && k.ctt < 0.9f && k.ctf > 0.98f) e = 0;
    // With e = 0.1 and g = 0.4 the score is 100 * sqrt(0.25) = 50. The conditions keep the
    // division away from zero and give 0 when e is greater than g.
    const float expected = (e > 0 && g > 0 && e <= g) ? 100.0f * std::sqrt(e / g) : 0.0f;
    EXPECT_FLOAT_EQ(computeHypothesisScore(c.s), expected) << k.ctt;
    // The block keeps the closeness as a whole number of ten-thousandths, cut off and not rounded:
    // 0.4 is stored as 4000. It is the value after the boolean rule, not the score.
    EXPECT_EQ(st.scoreBlock.closeness(), static_cast<std::int32_t>(e * 10000.0f));
  }
}

TEST(ScoreBlock, AccumulatesRequestsByCategoryAndHypothesesWithTheirAverage) {
  ListCase c;
  ASSERT_TRUE(c.loaded);
  SimulationState& st = c.s.simulation;
  // The history code must exist in the sample knowledge base. The other may be missing, in which
  // case -1 skips its request and the expected total drops from 3 to 2.
  const std::int16_t history = codeOfBytes(c.s, {1, 10, 1}), test = codeOfBytes(c.s, {7});
  ASSERT_GE(history, 0);
  accumulateRequestScore(c.s, history, 0.5f);
  accumulateRequestScore(c.s, history, 0.7f);
  if (test >= 0) accumulateRequestScore(c.s, test, 0.1f);
  // The third request adds to the total but not to history, so history keeps 2 requests with an
  // average of (0.5 + 0.7) / 2 = 0.6.
  EXPECT_EQ(st.scoreBlock.count(ScoreSeries::history), 2);
  EXPECT_FLOAT_EQ(st.scoreBlock.average(ScoreSeries::history), 0.6f);
  EXPECT_EQ(st.scoreBlock.count(ScoreSeries::requests), test >= 0 ? 3 : 2);
  // The hypothesis average counts the current score twice, as the block always did.
  ASSERT_EQ(c.add(0), 1);
  st.hypothesisCount = 1;
  accumulateHypothesisScore(c.s);
  const float h = st.hypothesisScore;
  EXPECT_EQ(st.scoreBlock.count(ScoreSeries::hypothesis), 1);
  // For a first score the doubling cancels out: 40 gives (40 + 40) / 2 = 40.
  EXPECT_FLOAT_EQ(st.scoreBlock.average(ScoreSeries::hypothesis), (h + h) / 2.0f);
}

}  // namespace
}  // namespace zorad::test

namespace zorad::test {
namespace {

TEST(ScoreReport, ListsPreHypothesisRequestsThenNumberedScoredOnesAndTheCumulativeScores) {
  SampleSimulation sim;
  ASSERT_TRUE(sim.loaded);
  ASSERT_TRUE(sim.start("congestive heart failure", 7));
  Session& s = sim.s;
  const std::vector<std::int16_t> items = sim.items();
  // Counts the requests made before scoring and is at the same time the index of the next unused
  // item, so the scored batches below ask for findings that are new.
  int asked = 0;
  while (!s.simulation.scoringActive && asked < static_cast<int>(items.size())) requestData(s, -1, {items[static_cast<std::size_t>(asked++)]});
  ASSERT_TRUE(s.simulation.scoringActive);
  ASSERT_EQ(addHypothesis(s, frameCode(s, sim.disease)), 1);
  requestData(s, 0, {items[static_cast<std::size_t>(asked)]});
  requestData(s, 0, {items[static_cast<std::size_t>(asked + 1)], items[static_cast<std::size_t>(asked + 2)]});
  // Built after both scored batches, so the text has an unscored part, a top hypothesis and
  // numbered questions to list.
  const ScoreReport r = buildScoreReport(s);
  EXPECT_NE(r.text.find("Pre-hypothesis data requests.\r\n"), std::string::npos);
  EXPECT_NE(r.text.find(std::string(66, '_') + "\r\n SCORES               (r/c = redundant or confirmatory)"), std::string::npos);
  EXPECT_NE(r.text.find("New top hypothesis: (A) congestive heart failure."), std::string::npos);
  EXPECT_NE(r.text.find("-> Pursuing hypothesis: congestive heart failure."), std::string::npos);
  EXPECT_NE(r.text.find("1. "), std::string::npos);
  EXPECT_NE(r.text.find("    CUMULATIVE SCORES:\r\n"), std::string::npos);
  EXPECT_NE(r.text.find("    Cumulative charge for tests/procedures is $ "), std::string::npos);
  // The first scored question opens section A; the final point holds the hypothesis score.
  ASSERT_GE(r.points.size(), 2u);
  EXPECT_LT(r.points[0].hypothesis, 0);
  // The score is cut to a whole number before it is compared; a percentage up to 100 fits the
  // signed byte.
  EXPECT_EQ(r.points.back().hypothesis, static_cast<std::int8_t>(s.simulation.hypothesisScore));
  for (const std::string& l : {std::string("\r\n")}) EXPECT_EQ(r.text.substr(r.text.size() - 2), l);
}

}  // namespace
}  // namespace zorad::test

namespace zorad::test {
namespace {

// The score of the log's last hypothesis record.
int lastLoggedScore(Session& s) {
  int score = -1;
  for (const SimRecord& r : readLogRecords(s))
    if (r.type() == simrecord::hypothesis) score = static_cast<int>(HypothesisRecord::decode(r).hypothesisScore);
  return score;
}

// A prostatitis patient whose complaint leaves the program's differential below the threshold,
// with the student's hypothesis given before scoring starts.
struct EarlyHypothesis : SampleSimulation {
  bool begin() {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
      if (!start("acute bacterial prostatitis", seed)) return false;
      if (!s.simulation.scoringActive) break;
    }
    if (s.simulation.scoringActive) return false;
    return addHypothesis(s, frameCode(s, disease)) == 1;
  }
  // Asks the frame's findings one by one until scoring has begun; false when it never does.
  bool askUntilScoring() {
    for (std::int16_t c : items()) {
      if (s.simulation.scoringActive) return true;
      if (!s.kb.isFrameCode(c)) requestData(s, -1, {c});
    }
    return s.simulation.scoringActive;
  }
};

TEST(ScoreReport, AHypothesisGivenBeforeScoringIsLoggedWhenScoringStarts) {
  EarlyHypothesis e;
  ASSERT_TRUE(e.loaded);
  ASSERT_TRUE(e.begin());
  Session& s = e.s;
  EXPECT_EQ(lastLoggedScore(s), -1);  // nothing scored yet
  ASSERT_TRUE(e.askUntilScoring());
  EXPECT_GE(lastLoggedScore(s), 0);  // the switch logged the student's hypothesis
  // The first scored batch stands under it, numbered, with its points.
  std::int16_t next = -1;
  for (std::int16_t c : e.items())
    if (!s.kb.isFrameCode(c) && s.kb.codeStatus(c) >= 6) next = c;
  ASSERT_GE(next, 0);
  requestData(s, 0, {next});
  const ScoreReport r = buildScoreReport(s);
  const std::size_t top = r.text.find("New top hypothesis: (A) acute bacterial prostatitis.");
  ASSERT_NE(top, std::string::npos) << r.text;
  EXPECT_NE(r.text.find("1. ", top), std::string::npos) << r.text;
  ASSERT_GE(r.points.size(), 2u);
  EXPECT_LT(r.points[0].hypothesis, 0);  // section A opens at the first scored question
}

TEST(ScoreReport, TheFinalScoreIsTheLastLoggedOneWhateverTheLiveScore) {
  EarlyHypothesis e;
  ASSERT_TRUE(e.loaded);
  ASSERT_TRUE(e.begin());
  Session& s = e.s;
  ASSERT_TRUE(e.askUntilScoring());
  const TempDir dir;
  ASSERT_TRUE(saveSimulation(s, dir.path() / "t.SIM"));
  // A save recomputes the live score, which may then differ from the log's; the report and the
  // graph follow the log.
  s.simulation.hypothesisScore = static_cast<float>(lastLoggedScore(s) == 100 ? 0 : 100);
  const ScoreReport r = buildScoreReport(s);
  const int logged = lastLoggedScore(s);
  ASSERT_GE(logged, 0);
  EXPECT_NE(r.text.find("    Score of final top hypothesis: " + std::to_string(logged) + "%\r\n"), std::string::npos)
      << r.text;
  EXPECT_EQ(r.points.back().hypothesis, static_cast<std::int8_t>(logged));
}

TEST(RequestScores, FollowTheSquareRootOfTheRequestOverTheReferenceAndTheLeniency) {
  SampleSimulation sim;
  ASSERT_TRUE(sim.loaded);
  ASSERT_TRUE(sim.start("acute myocardial infarction", 11));
  Session& s = sim.s;
  ASSERT_TRUE(s.simulation.scoringActive);  // chest pain lifts the differential at once
  ASSERT_EQ(addHypothesis(s, frameCode(s, sim.disease)), 1);
  const std::vector<std::int16_t> asked = {codeOfBytes(s, {1, 11, 2}), codeOfBytes(s, {1, 10, 1, 3})};
  // Computed before the batch runs, while the requested findings are still unanswered; the same
  // list is sent to requestData afterwards.
  const RequestReferences refs = computeReferences(s, sim.disease, asked);
  const bool bayesian = s.kb.frameKind(sim.disease) == framekind::bayesian;
  for (const ScoredRequest& r : refs.scored) {
    // Bayesian frames are measured by the gain of a request and other kinds by its item score. The
    // reference it is divided by is chosen by category and by whether the answer is 2.
    const float mine = bayesian ? r.gainScore : r.itemScore;
    const float big = refs.category[requestCategory(s, r.codeIndex)][r.answer == 2 ? 1 : 0];
    // One is added on both sides before dividing: 3 against a reference of 15 gives sqrt(4 / 16) =
    // 0.5. A request stronger than its reference is held at 1, and a value of zero or less on
    // either side gives 0.
    const float expected = (big <= 0 || mine <= 0) ? 0.0f : std::min(1.0f, std::sqrt((mine + 1) / (big + 1)));
    EXPECT_FLOAT_EQ(requestPercent(s, sim.disease, refs, r.codeIndex).score, expected);
  }
  const BatchReport report = requestData(s, 0, asked);
  ASSERT_FALSE(report.entries.empty());
  for (const ResultEntry& e : report.entries) {
    const int raw = e.entry.scoreCategory, shown = e.entry.scoreValue;
    // Values above 100 are not percentages, so the leniency formula does not apply to them.
    if (raw > 100 || shown > 100) continue;
    // History: s + L (1 - s) with L from 0.45 to 0.549.
    const float s0 = raw / 100.0f, s1 = (raw + 1) / 100.0f;
    // The raw percentage has lost its fraction, so the true score lies between raw and raw + 1. A
    // raw 50 allows 71 to 77: the low end is 72.5 cut to 72, less one for rounding, and the high
    // end is 77.95 cut to 77.
    EXPECT_GE(shown, static_cast<int>(std::floor(100 * (s0 + 0.45f * (1 - s0)))) - 1) << raw;
    EXPECT_LE(shown, static_cast<int>(std::floor(100 * (s1 + 0.55f * (1 - s1))))) << raw;
  }
}

}  // namespace
}  // namespace zorad::test
