// The print job: no printer set up, pagination, the cut of a wide line with its warning, the
// wrapping of long texts, and the patient record's lines.
#include <gtest/gtest.h>

#include "case/case_record.h"
#include "case/print_job.h"
#include "tests/support/kb_fixture.h"

namespace zorad {
namespace {

// Each test gets a fresh session over one frame with two findings and reads what was printed or
// shown from fs_.ui.
class PrintJobTest : public ::testing::Test {
protected:
  void SetUp() override {
    kb_.finding("1.1", "fever").finding("1.2", "cough");
    kb_.bayes("{1.1", "pneumonia", 0.05f, {test::item("1.1", 0.8f, 0.2f), test::item("1.2", 0.6f, 0.3f)});
    kb_.build(fs_.s);
    kb_.writeDescriptions(fs_.dir.path());
  }
  // Reads the document printed last. At least one must exist, as back() on an empty list is
  // undefined; a page that does not exist throws from at() and fails the test.
  std::vector<std::string> pageTexts(std::size_t page) const {
    std::vector<std::string> out;
    for (const auto& t : fs_.ui.printed.back().pages.at(page)) out.push_back(t.text);
    return out;
  }
  test::KbFixture kb_;
  test::FixtureSession fs_;
};

TEST_F(PrintJobTest, WithoutAPrinterNothingIsPrinted) {
  fs_.ui.printerSetUp = false;
  printTextLines(fs_.s, {"a line"});
  EXPECT_TRUE(fs_.ui.saw("Please set up your Windows printer options."));
  EXPECT_TRUE(fs_.ui.printed.empty());
}

TEST_F(PrintJobTest, LongTextsContinueOnTheNextPageFromTheTop) {
  // 1000 units high with 20-unit lines: lines at 20 .. 960, then a new page from 0.
  std::vector<std::string> lines;
  for (int i = 0; i < 60; ++i) lines.push_back("line " + std::to_string(i));
  printTextLines(fs_.s, lines);
  ASSERT_EQ(fs_.ui.printed.size(), 1u);
  const test::PrintedDocument& doc = fs_.ui.printed.back();
  EXPECT_EQ(doc.name, "Text");
  EXPECT_TRUE(doc.finished);
  // The first page takes (960 - 20) / 20 + 1 = 48 lines, numbered 0 to 47, which leaves 12 for the
  // second. With fewer pages the test must stop here, before pages[1] is read.
  ASSERT_EQ(doc.pages.size(), 2u);
  EXPECT_EQ(doc.pages[0].size(), 48u);
  EXPECT_EQ(doc.pages[0].front().y, 20);
  EXPECT_EQ(doc.pages[0].back().y, 960);
  EXPECT_EQ(doc.pages[1].front().y, 0);
  EXPECT_EQ(doc.pages[1].front().text, "line 48");
  EXPECT_EQ(doc.pages[0].front().x, 10) << "one average character in";
  EXPECT_FALSE(fs_.ui.saw("If the text is cut off"));
}

TEST_F(PrintJobTest, AWideLineIsCutAndTheTextPrintWarns) {
  // 800 wide, 10 per character: at most 74 characters fit (800 - 6 x 10).
  printTextLines(fs_.s, {std::string(100, 'x'), "short"});
  EXPECT_EQ(pageTexts(0)[0], std::string(74, 'x'));
  // The 26 characters cut off are dropped, not carried over: the next printed line is already the
  // second text.
  EXPECT_EQ(pageTexts(0)[1], "short");
  ASSERT_FALSE(fs_.ui.messages.empty());
  EXPECT_EQ(fs_.ui.messages.back().caption, "Warning!");
  EXPECT_EQ(fs_.ui.messages.back().text,
            "If the text is cut off, try decreasing the width of the window and printing again...");
}

TEST_F(PrintJobTest, WrappingCutsAtABlankButKeepsTenCharacters) {
  auto job = openPrinter(fs_.s, kPrintBrowse);
  ASSERT_TRUE(job);
  newPrintLine(*job);
  // 20 characters per line.
  EXPECT_EQ(printWrapped(*job, "the quick brown fox jumps over the lazy dog", 200, 10, 20), 3);
  // The caller begins a line for each text; printWrapped makes the further ones itself and returns
  // how many lines the text took.
  newPrintLine(*job);
  EXPECT_EQ(printWrapped(*job, "abcdefghijklmnopqrstuvwxyz", 200, 10, 20), 2) << "no blank: a hard cut";
  closePrinter(fs_.s, *job, false);
  const auto texts = pageTexts(0);
  // Three lines and two. In the first text both cuts fall right after a blank at 20 characters,
  // and the blank stays at the end of its line; the 26 letters split into 20 and 6.
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0], "the quick brown fox ");
  EXPECT_EQ(texts[1], "jumps over the lazy ");
  EXPECT_EQ(texts[2], "dog");
  EXPECT_EQ(texts[3], "abcdefghijklmnopqrst");
  EXPECT_EQ(fs_.ui.printed.back().pages[0][1].x, 20) << "further lines at their own position";
}

TEST_F(PrintJobTest, PatientRecordListsThePatientAndTheFindings) {
  enterNewCaseDemographics(fs_.s, "Ann Smith", 47, kFemale, false);
  printPatientRecord(fs_.s, "cough for a week");
  const auto texts = pageTexts(0);
  // A lower bound, since lines for the findings may follow the six compared here. The complaint is
  // printed with a blank before it.
  ASSERT_GE(texts.size(), 6u);
  EXPECT_EQ(texts[0], "Name: Ann Smith");
  EXPECT_EQ(texts[1], "Age: 47");
  EXPECT_EQ(texts[2], "Sex: Female");
  EXPECT_EQ(texts[3], "Patient presents with:");
  EXPECT_EQ(texts[4], " cough for a week");
  EXPECT_EQ(texts[5], "Patient has the following findings:");
  EXPECT_EQ(fs_.ui.printed.back().name, "Patient Record");
}

}  // namespace
}  // namespace zorad
