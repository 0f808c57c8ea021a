// The case record: the 20-byte finding entry, the finding list's limit and rebuild, the entry
// lookups, the age field, the demographic findings and caller lists, the value texts and what
// a new case clears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case/case_record.h"
#include "inference/tests/consult_fixture.h"
#include "kb/format.h"
#include "app/session.h"

namespace zorad {
namespace {

using test::ConsultSession;
using test::item;
using test::KbFixture;

KbFixture recordKb(bool withFemale = true) {
  KbFixture f;
  f.numeric("1.1.2", "age (years)").finding("1.1.8", "sex").finding("1.1.8.1", "male");
  if (withFemale) f.finding("1.1.8.2", "female");
  f.finding("2.1.1", "fever")
      .finding("2.1.2", "cough")
      .finding("2.2.1", "rash")
      .numeric("3.1.1", "serum potassium === mEq/L (3.5-5.0)")
      .numeric("3.1.2", "serum sodium")
      .numeric("3.1.3", "lasting === days")
      .finding("6.1.1", "goitre");
  f.bayes("{1.1", "pneumonia", 0.02f, {item("2.1.1", 0.8f, 0.2f), item("1.1.2", 0.6f, 0.3f).above(60.0f)});
  return f;
}

FindingEntry entry(std::int16_t code, float value, AnswerClass cls) {
  FindingEntry e;
  e.codeIndex = code;
  e.value = value;
  e.setClass(cls);
  return e;
}

TEST(FindingEntry, HoldsItsTwentyByteLayout) {
  FindingEntry e = entry(0x1234, 5.0f, AnswerClass::Value);
  e.entryFlag = 7;
  e.setValueText("12.5");
  e.scoreCategory = 3;
  e.scoreValue = 250;
  std::uint8_t bytes[FindingEntry::kSize];
  std::memset(bytes, 0xEE, sizeof bytes);
  e.write(bytes);
  const std::uint8_t expected[FindingEntry::kSize] = {0x34, 0x12, 0x00, 0x00, 0xA0, 0x40, 7,   4,   '1', '2',
                                                      '.',  '5',  0,    0,    0,    0,    0,   0,   3,   250};
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
  const FindingEntry back = FindingEntry::read(bytes);
  EXPECT_EQ(back.codeIndex, 0x1234);
  EXPECT_EQ(back.value, 5.0f);
  EXPECT_EQ(back.cls(), AnswerClass::Value);
  EXPECT_STREQ(back.valueText, "12.5");
  EXPECT_EQ(back.scoreValue, 250);

  // A value text is cut to nine characters and its terminator.
  e.setValueText("1234567890123");
  EXPECT_STREQ(e.valueText, "123456789");
}

TEST(FindingList, TakesAtMostFiveHundredEntries) {
  std::vector<std::uint8_t> block(FindingList::kCapacity * FindingEntry::kSize);
  FindingList list;
  EXPECT_FALSE(list.append(entry(1, 5.0f, AnswerClass::Yes))) << "no block, no entry";
  list.block = block.data();
  for (int i = 0; i < FindingList::kCapacity; ++i) ASSERT_TRUE(list.append(entry(static_cast<std::int16_t>(i), 5.0f, AnswerClass::Yes)));
  EXPECT_FALSE(list.append(entry(9, 5.0f, AnswerClass::Yes)));
  EXPECT_EQ(list.count, FindingList::kCapacity);
  EXPECT_EQ(list.codeIndexAt(499), 499);
}

struct CaseRecordTest : ::testing::Test {
  ConsultSession c;
  void SetUp() override { c.build(recordKb()); }
  void add(const char* code, float value, AnswerClass cls) { ASSERT_TRUE(c.list().append(entry(c.code(code), value, cls))); }
  std::vector<std::uint8_t> listBytes() {
    FindingList& l = c.list();
    return std::vector<std::uint8_t>(l.block, l.block + l.count * FindingEntry::kSize);
  }
};

TEST_F(CaseRecordTest, RebuildDropsRemovedRefreshesFromTheTablesAndSorts) {
  add("6.1.1", 5.0f, AnswerClass::Yes);
  add("3.1.1", 4.0f, AnswerClass::Value);
  add("2.2.1", 5.0f, AnswerClass::Yes);
  add("2.1.2", 0.0f, AnswerClass::Neutral);
  add("2.1.1", 1.0f, AnswerClass::No);
  c.list().setClassAt(2, AnswerClass::Removed);
  c.kb.setCodeStatus(c.code("2.1.1"), status::yes);
  c.kb.setCodeStatus(c.code("3.1.1"), status::value);
  c.kb.setCodeValue(c.code("3.1.1"), 6.5f);
  c.kb.setCodeStatus(c.code("2.1.2"), status::unknown);
  c.kb.setCodeStatus(c.code("6.1.1"), status::notApplicable);  // left as the entry has it

  rebuildFindingList(c.s);
  FindingList& l = c.list();
  ASSERT_EQ(l.count, 4);
  const char* order[] = {"2.1.1", "2.1.2", "3.1.1", "6.1.1"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(l.codeIndexAt(i), c.code(order[i])) << i;
  EXPECT_EQ(l.at(0).cls(), AnswerClass::Yes);
  EXPECT_EQ(l.at(0).value, 5.0f);
  EXPECT_EQ(l.at(1).cls(), AnswerClass::Unknown);
  EXPECT_EQ(l.at(1).value, -1.0f);
  EXPECT_EQ(l.at(2).cls(), AnswerClass::Value);
  EXPECT_EQ(l.at(2).value, 6.5f);
  EXPECT_EQ(l.at(3).cls(), AnswerClass::Yes);

  const auto once = listBytes();
  rebuildFindingList(c.s);
  EXPECT_EQ(listBytes(), once) << "a second rebuild changes nothing";

  // During a minimal differential the entries keep their own answers.
  c.s.caseRecord.minimalDifferentialActive = true;
  c.kb.setCodeStatus(c.code("2.1.1"), status::no);
  rebuildFindingList(c.s);
  EXPECT_EQ(l.at(0).cls(), AnswerClass::Yes);
}

TEST_F(CaseRecordTest, EntryLookups) {
  add("2.1.1", 5.0f, AnswerClass::Yes);
  add("2.2.1", -1.0f, AnswerClass::Unknown);
  add("3.1.1", 4.0f, AnswerClass::Value);
  add("2.1.1", 1.0f, AnswerClass::No);
  EXPECT_EQ(findEntry(c.s, c.code("3.1.1")), 2);
  EXPECT_EQ(findEntry(c.s, c.code("6.1.1")), -1);
  EXPECT_FALSE(markRemoved(c.s, c.code("6.1.1")));
  EXPECT_TRUE(markRemoved(c.s, c.code("3.1.1")));
  EXPECT_EQ(c.list().classAt(2), AnswerClass::Removed);
  EXPECT_EQ(markRemovedByCode(c.s, c.kb.codeBytes(c.code("2.1.1"))), 2);
  EXPECT_EQ(c.list().classAt(3), AnswerClass::Removed);

  // Siblings share the first two code bytes; an unknown one does not count as answered.
  EXPECT_FALSE(hasAnsweredSibling(c.s, c.code("2.2.1")));
  EXPECT_TRUE(hasAnsweredSibling(c.s, c.code("2.1.2")));
  EXPECT_FALSE(hasAnsweredSibling(c.s, c.code("6.1.1")));
}

TEST(CaseRecord, AgeFieldConversion) {
  const std::pair<const char*, int> cases[] = {
      {"56", 56}, {"abc", 0}, {"12ab", 12}, {"", 0}, {"1000", 1000}, {"123456789", 32767}, {"007", 7},
  };
  for (const auto& [text, age] : cases) EXPECT_EQ(ageFromText(text), age) << text;
  EXPECT_EQ(answerClassForValue(5.0f, false), AnswerClass::Yes);
  EXPECT_EQ(answerClassForValue(-1.0f, false), AnswerClass::Unknown);
  EXPECT_EQ(answerClassForValue(0.0f, false), AnswerClass::No);
  EXPECT_EQ(answerClassForValue(5.0f, true), AnswerClass::Value);
}

TEST_F(CaseRecordTest, DemographicFindingsFollowAgeAndSex) {
  enterNewCaseDemographics(c.s, std::string(300, 'n'), 72, kFemale, true);
  EXPECT_EQ(c.s.caseRecord.patientName.size(), 255u);
  EXPECT_TRUE(c.s.caseRecord.critique);
  EXPECT_EQ(c.status("1.1.2"), status::value);
  EXPECT_EQ(c.posterior("1.1.2"), 72.0f);
  EXPECT_EQ(c.status("1.1.8"), status::notApplicable);
  EXPECT_EQ(c.status("1.1.8.1"), status::no);
  EXPECT_EQ(c.status("1.1.8.2"), status::yes);
  EXPECT_EQ(c.s.propagation.ageCallers.total, 1);
  EXPECT_EQ(c.s.propagation.ageCallers.value, 72.0f);
  EXPECT_EQ(c.s.propagation.sexCallers.value, static_cast<float>('F'));
  EXPECT_TRUE(c.ui.messages.empty());
}

TEST(CaseRecord, AMissingFixedCodeIsReported) {
  ConsultSession c;
  c.build(recordKb(false));
  enterNewCaseDemographics(c.s, "A", 40, kMale, false);
  ASSERT_EQ(c.ui.messages.size(), 1u);
  EXPECT_EQ(c.ui.messages[0].text,
            "Zorad is skipping an item it is unable to find in the current knowledge base. (The undefined code is: "
            "1.1.8.2.0.0.0.0).");
  EXPECT_EQ(c.status("1.1.8.1"), status::yes);
}

TEST(CaseRecord, DemographicCallerListsKeepAtMostThreeHundred) {
  KbFixture f = recordKb();
  for (int i = 1; i <= 301; ++i)
    f.bayes("{" + std::to_string(2 + i / 200) + "." + std::to_string(i % 200 + 1), "frame", 0.1f,
            {item("1.1.2", 0.6f, 0.3f).above(50.0f), item("1.1.8.1", 0.5f, 0.4f)});
  ConsultSession c;
  c.build(f);
  enterNewCaseDemographics(c.s, "A", 40, kMale, false);
  EXPECT_EQ(c.s.propagation.ageCallers.total, 300);
  EXPECT_EQ(c.s.propagation.ageCallers.pending, 300);
  EXPECT_EQ(c.s.propagation.sexCallers.total, 300);
  ASSERT_EQ(c.ui.messages.size(), 2u) << "one message per list";
  EXPECT_EQ(c.ui.messages[0].text, "Zorad is nearly out of memory. Please quit.");
  EXPECT_EQ(c.ui.messages[0].caption, "Zorad Application");
}

TEST_F(CaseRecordTest, ValueTextsOfFiveEntries) {
  add("3.1.1", 4.25f, AnswerClass::Value);
  add("3.1.2", 140.0f, AnswerClass::Value);
  add("3.1.1", -1.0f, AnswerClass::Value);
  add("2.1.1", 5.0f, AnswerClass::Yes);
  add("3.1.3", 3.7f, AnswerClass::Value);
  add("3.1.1", 4.5f, AnswerClass::Value);  // the sixth: not touched
  refreshValueTexts(c.s, 0);
  FindingList& l = c.list();
  EXPECT_EQ(std::string(l.at(0).valueText), formatSignificant(4.25f, 1)) << "one decimal, as the range has";
  EXPECT_EQ(std::string(l.at(1).valueText), formatSignificant(140.0f, 8)) << "no placeholder: eight decimals";
  EXPECT_STREQ(l.at(2).valueText, "UNKN");
  EXPECT_STREQ(l.at(3).valueText, "");
  EXPECT_EQ(std::string(l.at(4).valueText), formatSignificant(3.7f, 1)) << "a duration only in a simulation";
  EXPECT_EQ(l.at(4).value, 3.7f);
  EXPECT_STREQ(l.at(5).valueText, "");

  c.s.caseRecord.simulation = true;
  refreshValueTexts(c.s, 4);
  EXPECT_EQ(std::string(l.at(4).valueText), formatSignificant(3.7f, 0));
  EXPECT_EQ(l.at(4).value, 3.0f) << "durations are whole numbers";
  EXPECT_EQ(std::string(l.at(5).valueText), formatSignificant(4.5f, 1));
}

TEST_F(CaseRecordTest, ANewCaseClearsTheRecord) {
  add("2.1.1", 5.0f, AnswerClass::Yes);
  CaseRecord& r = c.s.caseRecord;
  r.setAsideFindings.count = 3;
  r.testCharge = 120.0f;
  r.selectedHypothesis[0] = kFrameCodeByte;
  r.selectedHypothesis[1] = 1;
  r.chiefComplaintText = "chest pain";
  r.patientName = "kept";
  clearCaseRecord(c.s);
  EXPECT_EQ(c.list().count, 0);
  EXPECT_EQ(r.setAsideFindings.count, 0);
  EXPECT_EQ(r.testCharge, 0.0f);
  EXPECT_EQ(r.selectedHypothesis[0], 0);
  EXPECT_TRUE(r.chiefComplaintText.empty());
  EXPECT_EQ(r.patientName, "kept");
}

}  // namespace
}  // namespace zorad
