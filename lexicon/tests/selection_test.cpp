// The answer lists of the selection dialogs: which candidates a keyword hit adds, the lines
// SELECTDATA opens with, answering with the keys (ancestors marked, children reset and
// collapsed), the value field, and how answered lines are recorded.
#include <gtest/gtest.h>

#include "inference/tests/consult_fixture.h"
#include "lexicon/selection.h"

namespace zorad::test {
namespace {

// The tests follow a dialog from keyword hit to recorded answer: offer() fills the session's
// selection buffer, openSelectionLines turns it into lines, and keys or values then change those
// lines. Answering can insert and remove lines, so a line is looked up by its code through row()
// before each key.
class Selection : public testing::Test {
protected:
  void SetUp() override {
    KbFixture f;
    // The codes nest by their parts: 2.1 holds cough and fever, and cough leads down two more
    // levels to bloody sputum. Fever has nothing below it, and 3.1.1 is the one finding that takes
    // a number.
    f.finding("2.1", "respiratory")
        .finding("2.1.1", "cough")
        .finding("2.1.1.1", "productive cough")
        .finding("2.1.1.1.1", "bloody sputum")
        .finding("2.1.2", "fever")
        .finding("3.1", "chemistry")
        .numeric("3.1.1", "serum potassium === (3.5-5.0)");
    // Both cough and fever bear on this frame, so answering one of them moves its posterior.
    f.bayes("{1.1", "pneumonia", 0.01f, {item("2.1.1", 0.8f, 0.1f), item("2.1.2", 0.7f, 0.2f)});
    c.build(f);
  }
  std::int16_t code(const char* text) { return c.code(text); }
  std::vector<std::int16_t> bufferCodes() {
    std::vector<std::int16_t> v;
    for (int i = 0; i < selectionBuffer(c.s).count; ++i) v.push_back(selectionBuffer(c.s).codeIndexAt(i));
    return v;
  }
  void offer(std::initializer_list<const char*> codes) {
    // The buffer belongs to the session and keeps its candidates, so a second offer in the same
    // test must start from an empty one.
    selectionBuffer(c.s).clear();
    for (const char* x : codes) addCandidates(c.s, code(x));
    sortSelectionBuffer(c.s);
  }
  int row(const SelectionLines& lines, const char* codeText) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].codeIndex == code(codeText)) return static_cast<int>(i);
    // The failure is recorded but the test goes on, so the result must still be a usable index: 0,
    // the first line.
    ADD_FAILURE() << "no line for " << codeText;
    return 0;
  }
  ConsultSession c;
};

TEST_F(Selection, AHitOnAGroupOffersItsNearestOpenFindings) {
  offer({"2.1"});
  // The group itself is not offered, and productive cough stays out while cough above it is still
  // open.
  EXPECT_EQ(bufferCodes(), (std::vector<std::int16_t>{code("2.1.1"), code("2.1.2")}));
  // An answered finding hands on to its open children.
  c.kb.setCodeStatus(code("2.1.1"), 1);
  offer({"2.1.1"});
  EXPECT_EQ(bufferCodes(), (std::vector<std::int16_t>{code("2.1.1.1")}));
  // Everything answered: nothing is offered.
  for (const char* x : {"2.1.1.1", "2.1.1.1.1"}) c.kb.setCodeStatus(code(x), 2);
  offer({"2.1.1"});
  // Fever is still open here, but the hit was on cough, and the search for open findings goes down
  // from the hit, not sideways.
  EXPECT_TRUE(bufferCodes().empty());
}

TEST_F(Selection, OneGroupOpensExpandedUnderItsHeading) {
  offer({"2.1.1", "2.1.2"});
  SelectionLines lines = openSelectionLines(c.s, SelectMode::select);
  // Two candidates give three lines, because the heading 2.1 is added above them.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].codeIndex, code("2.1"));
  EXPECT_EQ(lines[0].state, linestate::heading);
  EXPECT_TRUE(lines[0].expanded);
  EXPECT_EQ(lines[1].text, "cough");
  EXPECT_EQ(lines[1].state, linestate::open);
  EXPECT_TRUE(lines[1].expandable);
  EXPECT_EQ(lines[2].text, "fever");
  // Two groups stay collapsed headings.
  offer({"2.1.1", "3.1.1"});
  lines = openSelectionLines(c.s, SelectMode::select);
  // Only the headings 2.1 and 3.1 are listed; the candidates stay hidden until their group is
  // expanded.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_FALSE(lines[0].expanded);
  EXPECT_TRUE(lines[1].expandable);
}

TEST_F(Selection, YesMarksTheLinesAboveAndNoClearsAndCollapsesTheLinesBelow) {
  offer({"2.1.1"});
  SelectionLines lines = openSelectionLines(c.s, SelectMode::select);
  // Yes on cough opens its kinds, then yes on them opens theirs.
  ASSERT_TRUE(answerLineKey(c.s, lines, row(lines, "2.1.1"), LineKey::yes));
  ASSERT_TRUE(answerLineKey(c.s, lines, row(lines, "2.1.1.1"), LineKey::yes));
  // The heading, cough, productive cough and bloody sputum: each yes has added one line.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3].codeIndex, code("2.1.1.1.1"));
  // Back to open, then yes on the grandchild marks its parent and grandparent.
  answerLineKey(c.s, lines, row(lines, "2.1.1"), LineKey::blank);
  // Blank on cough has reset its answer without removing the lines below, or this lookup would
  // fail.
  answerLineKey(c.s, lines, row(lines, "2.1.1.1"), LineKey::blank);
  ASSERT_TRUE(answerLineKey(c.s, lines, row(lines, "2.1.1.1.1"), LineKey::yes));
  EXPECT_EQ(lines[static_cast<std::size_t>(row(lines, "2.1.1"))].state, linestate::yes);
  EXPECT_EQ(lines[static_cast<std::size_t>(row(lines, "2.1.1.1"))].state, linestate::yes);
  // No on cough clears its answered children to open and collapses it.
  ASSERT_TRUE(answerLineKey(c.s, lines, row(lines, "2.1.1"), LineKey::no));
  // The two lines below cough are gone, leaving the heading and cough itself, which can be
  // expanded again.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].state, linestate::no);
  EXPECT_TRUE(lines[1].expandable);
}

TEST_F(Selection, CollapsingKeepsAnsweredLinesAndHeadingsTakeNoAnswer) {
  offer({"2.1.1", "2.1.2"});
  SelectionLines lines = openSelectionLines(c.s, SelectMode::select);
  // Unknown counts as an answer: it is what keeps this line when the group is collapsed.
  answerLineKey(c.s, lines, row(lines, "2.1.2"), LineKey::unknown);
  EXPECT_FALSE(answerLineKey(c.s, lines, 0, LineKey::yes));
  ASSERT_TRUE(answerLineKey(c.s, lines, 0, LineKey::left));
  // The open cough line goes and the answered fever line stays, so three lines become two.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].codeIndex, code("2.1.2"));
  EXPECT_EQ(lines[1].state, linestate::unknown);
  // Expanding again shows the open line once more, after the kept one.
  ASSERT_TRUE(answerLineKey(c.s, lines, 0, LineKey::right));
  // Three and not four: fever, which was never removed, is not added a second time.
  EXPECT_EQ(lines.size(), 3u);
}

TEST_F(Selection, ANumericLineTakesOnlyANumber) {
  offer({"3.1.1"});
  SelectionLines lines = openSelectionLines(c.s, SelectMode::select);
  const int r = row(lines, "3.1.1");
  ASSERT_EQ(lines[static_cast<std::size_t>(r)].state, linestate::noValue);
  struct Case {
    const char* typed;
    bool taken;
    std::uint8_t state;
    float value;
  };
  // The cases share one line and run in order: each refused text must leave the 2.5 of the case
  // before it, and the empty text then clears it to no value. 7 and 2.5 lie outside the range in
  // the finding's text and are taken all the same.
  for (const Case& k : {Case{"7", true, linestate::value, 7.0f}, Case{" 2.5 ", true, linestate::value, 2.5f},
                        Case{"abc", false, linestate::value, 2.5f}, Case{"1.2.3", false, linestate::value, 2.5f},
                        Case{"-3", false, linestate::value, 2.5f}, Case{".", false, linestate::value, 2.5f},
                        Case{"", true, linestate::noValue, 0.0f}}) {
    SCOPED_TRACE(k.typed);
    EXPECT_EQ(setLineValue(lines, r, k.typed), k.taken);
    EXPECT_EQ(lines[static_cast<std::size_t>(r)].state, k.state);
    EXPECT_EQ(lines[static_cast<std::size_t>(r)].value, k.value);
  }
}

TEST_F(Selection, RecordingUpdatesOneEntryPerCodeAndProcessPropagates) {
  offer({"2.1.1", "2.1.2"});
  SelectionLines lines = openSelectionLines(c.s, SelectMode::select);
  const int fever = row(lines, "2.1.2");
  // The state is set directly, so no line is inserted and the index `fever` stays valid through
  // the test.
  lines[static_cast<std::size_t>(fever)].state = linestate::yes;
  recordAnswers(c.s, lines);
  // The heading and the open cough line record nothing.
  ASSERT_EQ(c.list().count, 1);
  EXPECT_EQ(c.list().at(0).cls(), AnswerClass::Yes);
  lines[static_cast<std::size_t>(fever)].state = linestate::no;
  recordAnswers(c.s, lines);
  ASSERT_EQ(c.list().count, 1);
  EXPECT_EQ(c.list().at(0).cls(), AnswerClass::No);
  // The no has replaced the queued yes too, so propagation would see one value for the code.
  ASSERT_EQ(queueCount(c.s), 1);
  EXPECT_EQ(queueEntry(c.s, 0).value, codevalue::no);
  lines[static_cast<std::size_t>(fever)].state = linestate::open;
  recordAnswers(c.s, lines);
  // Setting the line back to open withdraws the answer from both the list and the queue.
  EXPECT_EQ(c.list().count, 0);
  EXPECT_EQ(queueCount(c.s), 0);

  lines[static_cast<std::size_t>(fever)].state = linestate::yes;
  const float before = c.posterior("{1.1");
  // The yes was only set on the line: processing records it, propagates it and leaves the queue
  // empty.
  ASSERT_TRUE(processSelection(c.s, lines));
  EXPECT_EQ(queueCount(c.s), 0);
  EXPECT_EQ(c.status("2.1.2"), 1);
  EXPECT_GT(c.posterior("{1.1"), before);
  EXPECT_EQ(bufferCodes(), (std::vector<std::int16_t>{code("2.1.2")}));
  // Answered now, the finding is shown fixed the next time.
  offer({"2.1"});
  EXPECT_EQ(bufferCodes(), (std::vector<std::int16_t>{code("2.1.1")}));
}

}  // namespace
}  // namespace zorad::test
