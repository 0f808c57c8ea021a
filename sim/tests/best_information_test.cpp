// Best information on small knowledge bases worked out by hand: which hypotheses a pass weighs
// and which wins, the widened offer, the dialog through the scripted port with its header, the
// pursuit of a dropped hypothesis, the messages when nothing is left, value frames offered whole,
// and hypothesis-based data entry with its follow-up frames.
#include "sim/best_information.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session.h"
#include "inference/tests/consult_fixture.h"

namespace zorad {
namespace {

using test::ConsultSession;
using test::item;
using test::KbFixture;
using test::Pcode;

// H1 and H2 each hold one strong finding and its sibling answer; H1's finding is worth more
// alone (gain 0.2308 against 0.0909), but the weighting by closeness decides between them.
KbFixture twoHypotheses() {
  KbFixture f;
  f.finding("1.10", "cough").finding("1.10.1", "dry cough").finding("1.10.2", "wet cough");
  f.finding("1.12.1", "fever").finding("7.1", "chest film").finding("7.1.1", "infiltrate").finding("7.1.2", "effusion");
  f.bayes("{1.1", "pneumonia", 0.1f, {item("1.10.1", 0.5f, 0.125f), item("1.10.2", 0.25f, 0.25f), item("7.1.2", 0.3f, 0.2f)});
  f.bayes("{1.2", "bronchitis", 0.1f, {item("1.12.1", 0.5f, 0.25f), item("7.1.1", 0.25f, 0.2f)});
  return f;
}

void highlight(ConsultSession& c, std::vector<std::int16_t> frames) {
  c.s.differential.windowOpen = true;
  c.s.differential.selected[0] = std::move(frames);
}

std::vector<std::int16_t> searched(const BestInfoPass& pass) {
  std::vector<std::int16_t> out;
  for (const auto& h : pass.hypotheses) out.push_back(h.frame);
  return out;
}

TEST(BestInformation, TheWeightedWorthChoosesTheHypothesisAndTheGoalFollowsItsCloseness) {
  ConsultSession c;
  c.build(twoHypotheses());
  const std::int16_t h1 = c.frame("{1.1"), h2 = c.frame("{1.2");
  c.kb.setClosenessToTrue(h1, 0.2f);
  c.kb.setClosenessToTrue(h2, 0.9f);
  BestInfoPass pass = weighHypotheses(c.s, {h1, h2}, InfoCategory::any);
  ASSERT_EQ(pass.hypotheses.size(), 2u);
  EXPECT_EQ(pass.hypotheses[0].goal, SearchGoal::confirm);  // below 0.3
  EXPECT_EQ(pass.hypotheses[1].goal, SearchGoal::either);
  EXPECT_NEAR(pass.hypotheses[0].worth(), 0.2f * (0.4 / 1.3 - 0.1) / 0.9, 1e-6);
  EXPECT_NEAR(pass.hypotheses[1].worth(), 0.9f * (0.2 / 1.1 - 0.1) / 0.9, 1e-6);
  EXPECT_EQ(pass.winner, 1);
  // The test of ratio 1.25 is nearly as useful as the fever's 2, at the same cost.
  EXPECT_EQ(pass.findings, (std::vector<std::int16_t>{c.code("1.12.1"), c.code("7.1.1")}));

  // At 0.3 and above both ways; equal worth keeps the earlier hypothesis.
  c.kb.setClosenessToTrue(h1, 0.3f);
  EXPECT_EQ(goalFor(c.s, h1), SearchGoal::either);
  pass = weighHypotheses(c.s, {h1, h1}, InfoCategory::any);
  EXPECT_EQ(pass.winner, 0);
}

TEST(BestInformation, ARatioWithoutGainIsOfferedButLosesToAPositiveWorth) {
  ConsultSession c;
  KbFixture f;
  f.bayes("{1.1", "flat", 0.1f, {item("1.10.1", 0.5f, 0.5f)});  // gainScore 1, itemScore 0
  f.bayes("{1.2", "moving", 0.1f, {item("1.12.1", 0.5f, 0.25f)});
  c.build(f);
  const std::int16_t flat = c.frame("{1.1"), moving = c.frame("{1.2");
  c.kb.setClosenessToTrue(flat, 0.5f);
  c.kb.setClosenessToTrue(moving, 0.5f);
  BestInfoPass alone = weighHypotheses(c.s, {flat}, InfoCategory::any);
  EXPECT_EQ(alone.findings, std::vector<std::int16_t>{c.code("1.10.1")});
  BestInfoPass both = weighHypotheses(c.s, {flat, moving}, InfoCategory::any);
  EXPECT_EQ(both.winner, 1);
}

TEST(BestInformation, TheDifferentialWalkSearchesThreeNotCountingCertainOnes) {
  ConsultSession c;
  KbFixture f;
  // D1 becomes certain; D2..D5 follow in order of their finding's strength.
  const float strength[] = {0.0f, 0.9999f, 0.8f, 0.6f, 0.5f, 0.4f};
  for (int i = 1; i <= 5; ++i) {
    const std::string n = std::to_string(i);
    const float fpr = i == 1 ? 0.0001f : 0.1f;
    f.bayes("{1." + n, "D" + n, 0.5f, {item("1.10." + n, strength[i], fpr), item("1.12." + n, 0.5f, 0.25f)});
  }
  c.build(f);
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(c.yes("1.10." + std::to_string(i)));
  ASSERT_GT(c.ctt("{1.1"), 0.99f);
  const BestInfoPass pass = weighDifferential(c.s, InfoCategory::any);
  ASSERT_LT(c.ctt("{1.2"), 0.99f);
  EXPECT_EQ(searched(pass), (std::vector<std::int16_t>{c.frame("{1.1"), c.frame("{1.2"), c.frame("{1.3"), c.frame("{1.4")}));
  // Weighted by the differential probability.
  EXPECT_FLOAT_EQ(pass.hypotheses[1].weight, c.ctt("{1.2"));
}

TEST(BestInformation, FramesAreRelatedWhenOneHoldsTheOther) {
  ConsultSession c;
  KbFixture f;
  f.bayes("{1.1", "outer", 0.1f, {item("{1.2"), item("1.10.1")});
  f.bayes("{1.2", "inner", 0.1f, {item("1.10.2")});
  f.bayes("{1.3", "apart", 0.1f, {item("1.10.2")});
  c.build(f);
  EXPECT_TRUE(framesRelated(c.s, c.frame("{1.1"), c.frame("{1.2")));
  EXPECT_TRUE(framesRelated(c.s, c.frame("{1.2"), c.frame("{1.1")));
  EXPECT_FALSE(framesRelated(c.s, c.frame("{1.2"), c.frame("{1.3")));
}

TEST(BestInformation, TheOfferIsWidenedBySiblingAnswersAndFindingsOfTheSameTest) {
  ConsultSession c;
  c.build(twoHypotheses());
  const std::int16_t h1 = c.frame("{1.1");
  // The other answer of the same history question comes along; a test of another order does not.
  EXPECT_EQ(widenFindings(c.s, {c.code("1.10.1")}, h1), (std::vector<std::int16_t>{c.code("1.10.1"), c.code("1.10.2")}));
  EXPECT_EQ(widenFindings(c.s, {c.code("7.1.1")}, h1), (std::vector<std::int16_t>{c.code("7.1.1"), c.code("7.1.2")}));
  // An answered sibling is not offered; a question is offered as its open answers.
  ASSERT_TRUE(c.no("1.10.2"));
  EXPECT_EQ(widenFindings(c.s, {c.code("1.10.1")}, h1), std::vector<std::int16_t>{c.code("1.10.1")});
  EXPECT_EQ(selectionFor(c.s, {c.code("1.10")}), std::vector<std::int16_t>{c.code("1.10.1")});
}

TEST(BestInformation, HeaderShowsThePercentageOfABayesianFrameAndThePathBack) {
  ConsultSession c;
  KbFixture f;
  f.bayes("{1.1", "outer disease", 0.1f, {item("{1.2")});
  f.boolean("{1.2", "inner_rule", Pcode().isYes(1).end(), {item("1.10.1")});
  c.build(f);
  const std::int16_t outer = c.frame("{1.1"), inner = c.frame("{1.2");
  struct Case {
    float closeness;
    const char* shown;
  } cases[] = {{0.457f, "(45%) "}, {0.05f, "( 5%) "}, {0.004f, "(<1%) "}, {1.0f, "(99%) "}};
  BestInfoHeader header;
  header.frame = outer;
  for (const Case& k : cases) {
    c.kb.setClosenessToTrue(outer, k.closeness);
    EXPECT_EQ(hypothesisHeader(c.s, header), std::string("Hypothesis under consideration: ") + k.shown + "outer disease");
  }
  header.frame = inner;
  header.depthIndex = 1;
  header.path.frames[0] = outer;
  header.path.frames[1] = inner;
  EXPECT_EQ(hypothesisHeader(c.s, header), "Hypothesis under consideration: inner rule  -> from: outer disease");
}

TEST(BestInformation, TheCommandOffersAnswersPropagatesAndEndsOnExit) {
  ConsultSession c;
  c.build(twoHypotheses());
  const std::int16_t h1 = c.frame("{1.1");
  c.kb.setClosenessToTrue(h1, 0.5f);
  highlight(c, {h1});
  int round = 0;
  c.ui.onOffer = [&](const FindingOffer& offer, std::vector<OfferedAnswer>& answers) {
    if (++round > 1) return false;  // Exit the second time
    EXPECT_EQ(offer.caption, "Most Useful Information");
    EXPECT_EQ(offer.header, "Hypothesis under consideration: (50%) pneumonia");
    answers.push_back({offer.lines.at(0).codeIndex, OfferedAnswerKind::yes, 0.0f});
    return true;
  };
  // The windows are refreshed after each pass, the answers already in the case.
  std::vector<bool> answeredAtRefresh;
  runMostUsefulInformation(c.s, InfoCategory::any,
                           [&] { answeredAtRefresh.push_back(findEntry(c.s, c.code("1.10.1")) >= 0); });
  EXPECT_EQ(answeredAtRefresh, (std::vector<bool>{true, true}));
  ASSERT_EQ(c.ui.offers.size(), 2u);
  ASSERT_EQ(c.ui.offers[0].lines.size(), 2u);
  EXPECT_EQ(c.ui.offers[0].lines[0].text, "dry cough");
  EXPECT_EQ(c.ui.offers[0].lines[1].text, "wet cough");
  // Dry cough answered yes and propagated: the next offer is what is left.
  EXPECT_EQ(c.status("1.10.1"), status::yes);
  EXPECT_GE(findEntry(c.s, c.code("1.10.1")), 0);
  EXPECT_GT(c.posterior("{1.1"), 0.1f);
  EXPECT_NE(c.ui.offers[1].lines.at(0).codeIndex, c.code("1.10.1"));
  EXPECT_TRUE(c.s.bestInfo.stopRequested);
  EXPECT_EQ(c.s.bestInfo.pursuitState, pursuit::none);
}

TEST(BestInformation, NothingLeftToAskEndsTheCommandWithTheCategorysMessage) {
  struct Case {
    InfoCategory category;
    const char* text;
  } cases[] = {{InfoCategory::any, "No more questions."},
               {InfoCategory::history, "No more history questions."},
               {InfoCategory::physicalExam, "No more physical exam questions."},
               {InfoCategory::test, "No more test questions."}};
  for (const Case& k : cases) {
    ConsultSession c;
    KbFixture f;
    f.bayes("{1.1", "d", 0.1f, {item("1.10.1", 0.5f, 0.25f)});
    c.build(f);
    ASSERT_TRUE(c.yes("1.10.1"));
    runMostUsefulInformation(c.s, k.category);
    EXPECT_TRUE(c.ui.saw(k.text)) << k.text;
    EXPECT_TRUE(c.ui.offers.empty());
    EXPECT_TRUE(c.s.bestInfo.stopRequested);
  }
}

TEST(BestInformation, ADroppedHypothesisIsPursuedOnlyWhenTheUserSaysSo) {
  for (Answer answer : {Answer::yes, Answer::no}) {
    ConsultSession c;
    c.build(twoHypotheses());
    const std::int16_t h1 = c.frame("{1.1");
    c.kb.setClosenessToTrue(h1, 0.5f);
    highlight(c, {h1});
    c.ui.onOffer = [&](const FindingOffer&, std::vector<OfferedAnswer>&) { return true; };  // Process, nothing answered
    findMostUsefulInformation(c.s, InfoCategory::any);
    EXPECT_EQ(c.s.bestInfo.pursuitState, pursuit::highlighted);
    highlight(c, {});
    c.ui.answers.push_back(answer);
    c.ui.onOffer = nullptr;
    findMostUsefulInformation(c.s, InfoCategory::any);
    EXPECT_TRUE(c.ui.saw("has dropped from the differential"));
    EXPECT_TRUE(c.s.bestInfo.stopRequested);
    EXPECT_EQ(c.s.bestInfo.pursuitState, pursuit::none);
    EXPECT_FALSE(c.ui.saw("No more"));
    // Yes: the pursued hypothesis alone is offered again (and the offer left with Exit).
    EXPECT_EQ(c.ui.offers.size(), answer == Answer::yes ? 2u : 1u);
    if (answer == Answer::yes) {
      EXPECT_EQ(c.ui.offers[1].header, c.ui.offers[0].header);
    }
  }
}

// H holds only the value frame V, which holds the nested boolean frame N and a history and a
// test finding; V's cost is its dearest open finding (the test at charge 16: cost 4).
KbFixture valueFrameKb() {
  KbFixture f;
  f.finding("1.10.1", "smoker").finding("7.1.1", "spirometry").finding("6.1.1", "wheeze");
  f.bayes("{1.1", "copd", 0.1f, {item("{1.3", 0.9f, 0.1f)});
  f.value("{1.3", "obstruction",
          Pcode().isYes(1).isYes(2).andOp().isYes(3).andOp().then().yes().endExpression(5).elseMark().no().endExpression(5).finishValue(),
          {item("{1.4"), item("1.10.1"), item("7.1.1")});
  f.boolean("{1.4", "airway sign", Pcode().isYes(1).end(), {item("6.1.1")});
  return f;
}

TEST(BestInformation, AValueFrameWinsWithAllItsOpenFindingsNestedFramesFirst) {
  ConsultSession c;
  c.build(valueFrameKb());
  c.kb.setTestCost(c.code("7.1.1"), 16);
  const std::int16_t h = c.frame("{1.1"), v = c.frame("{1.3"), n = c.frame("{1.4");
  c.kb.setClosenessToTrue(h, 0.5f);
  const BestInfoPass pass = weighHypotheses(c.s, {h}, InfoCategory::test);
  ASSERT_NE(pass.best(), nullptr);
  ASSERT_EQ(pass.best()->results.count, 1);
  const ItemCandidate& winner = pass.best()->results.first();
  EXPECT_EQ(winner.frame, v);
  EXPECT_EQ(winner.cost, 4.0f);
  EXPECT_FLOAT_EQ(winner.gainScore, 9.0f / 4.0f);
  EXPECT_EQ(pass.depthIndex, 1);

  const std::vector<DialogOffer> offers = offeredFindings(c.s, pass);
  ASSERT_EQ(offers.size(), 2u);
  EXPECT_EQ(offers[0].header.frame, n);
  EXPECT_EQ(offers[0].selection, std::vector<std::int16_t>{c.code("6.1.1")});
  EXPECT_EQ(hypothesisHeader(c.s, offers[0].header),
            "Hypothesis under consideration: airway sign  -> from: obstruction  -> from: copd");
  EXPECT_EQ(offers[1].header.frame, v);
  // Whatever the category asked for, the value frame's history finding comes along.
  EXPECT_EQ(offers[1].selection, (std::vector<std::int16_t>{c.code("1.10.1"), c.code("7.1.1")}));

  // The command opens them in that order; Exit in the first stops the second.
  findMostUsefulInformation(c.s, InfoCategory::test);
  ASSERT_EQ(c.ui.offers.size(), 1u);
  EXPECT_EQ(c.ui.offers[0].lines.at(0).text, "wheeze");
}

TEST(BestInformation, HypothesisBasedEntryListsTheFrameAndDocumentsChosenFrames) {
  ConsultSession c;
  KbFixture f;
  f.bayes("{1.1", "copd", 0.1f, {item("7.1.1"), item("{1.4"), item("1.10.1"), item("6.2.1")});
  f.boolean("{1.4", "airway sign", Pcode().isYes(1).end(), {item("6.1.1")});
  f.finding("7.1.1", "spirometry").finding("1.10.1", "smoker").finding("6.2.1", "barrel chest").finding("6.1.1", "wheeze");
  c.build(f);
  const std::int16_t h = c.frame("{1.1");
  // History and examination first, then frames, then tests.
  EXPECT_EQ(frameDataSelection(c.s, h, {}),
            (std::vector<std::int16_t>{c.code("1.10.1"), c.code("6.2.1"), c.code("{1.4"), c.code("7.1.1")}));
  EXPECT_EQ(frameDataSelection(c.s, h, {c.code("{1.4")}).size(), 3u);

  int round = 0;
  c.ui.onOffer = [&](const FindingOffer& offer, std::vector<OfferedAnswer>& answers) {
    ++round;
    EXPECT_EQ(offer.caption, "Hypothesis-based Data Entry");
    if (round == 1) {
      answers.push_back({c.code("1.10.1"), OfferedAnswerKind::yes, 0.0f});
      answers.push_back({c.code("{1.4"), OfferedAnswerKind::yes, 0.0f});  // document it
      answers.push_back({c.code("7.1.1"), OfferedAnswerKind::unknown, 0.0f});
    } else {
      EXPECT_EQ(offer.header, "Hypothesis under consideration: airway sign");
      answers.push_back({c.code("6.1.1"), OfferedAnswerKind::no, 0.0f});
    }
    return true;
  };
  c.ui.answers.push_back(Answer::yes);
  collectDataFor(c.s, c.code("{1.1"), true);
  EXPECT_EQ(round, 2);
  EXPECT_TRUE(c.ui.saw("Do you wish to document this frame?"));
  EXPECT_EQ(c.status("1.10.1"), status::yes);
  EXPECT_EQ(c.status("7.1.1"), status::unknown);
  EXPECT_EQ(c.status("6.1.1"), status::no);
  EXPECT_LT(findEntry(c.s, c.code("{1.4")), 0);  // documented, not answered
  EXPECT_EQ(c.s.caseRecord.selectedHypothesis[1], 1);
  EXPECT_FALSE(c.s.selection.followUpActive);
  EXPECT_FALSE(c.ui.saw("Data collection is complete"));

  // Everything answered: the message, and no dialog.
  ASSERT_TRUE(c.no("6.2.1"));
  c.ui.offers.clear();
  collectDataFor(c.s, c.code("{1.1"), false);
  EXPECT_TRUE(c.ui.offers.empty());
  EXPECT_TRUE(c.ui.saw("Data collection is complete for <copd>"));
}

}  // namespace
}  // namespace zorad
