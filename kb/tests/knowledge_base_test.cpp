// Searches over the code, frame and relation tables, and the record accessors.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "kb/kb_loader.h"
#include "app/session.h"
#include "tests/support/fake_ui.h"
#include "tests/support/kb_files.h"

namespace zorad {
namespace {

using test::FakeUi;
using test::KbFiles;
using test::TempDir;
namespace skb = test::smallkb;

class LoadedKb : public ::testing::Test {
protected:
  void SetUp() override {
    KbFiles::small().write(dir.path());
    session = std::make_unique<Session>(ui, dir.path());
    ASSERT_TRUE(startUp(*session)) << ::testing::PrintToString(ui.texts());
  }
  KnowledgeBase& kb() { return session->kb; }

  TempDir dir;
  FakeUi ui;
  std::unique_ptr<Session> session;
};

TEST(SearchRecords, InsertionPointsFollowTheHalvingRule) {
  // Records of 2 bytes: 10, 20, 30, 40.
  const std::uint8_t table[] = {10, 0, 20, 0, 30, 0, 40, 0};
  struct Case {
    std::uint8_t key;
    std::int32_t expected;
  } cases[] = {
      {10, 0}, {20, 1}, {30, 2}, {40, 3},  // hits
      {5, -1},                             // below the first
      {15, -2}, {25, -3}, {35, -4},        // between: -(index of the next + 1)
      {45, -5},                            // above the last: -(count + 1)
  };
  for (const auto& c : cases) {
    const std::uint8_t key[1] = {c.key};
    EXPECT_EQ(searchRecords(table, 0, 3, 2, key, 1), c.expected) << int(c.key);
  }
  const std::uint8_t key[1] = {10};
  EXPECT_EQ(searchRecords(table, 0, -1, 2, key, 1), -1) << "an empty table reads no record";
}

TEST(SearchRecords, ComparesUnsignedBytes) {
  const std::uint8_t table[] = {0x10, 0x7B, 0xF0};
  const std::uint8_t high[1] = {0xF0};
  EXPECT_EQ(searchRecords(table, 0, 2, 1, high, 1), 2);
  const std::uint8_t a[2] = {1, 0xFF}, b[2] = {1, 0x01};
  EXPECT_GT(compareKeyBytes(a, b, 2), 0);
  EXPECT_EQ(compareKeyBytes(a, b, 1), 0);
}

TEST(CodeLength, CountsSignificantBytes) {
  const std::uint8_t one[6] = {7, 0, 0, 0, 0, 0};
  const std::uint8_t three[6] = {0x7B, 1, 2, 0, 0, 0};
  const std::uint8_t six[6] = {1, 2, 3, 4, 5, 6};
  const std::uint8_t zeroFirst[6] = {0, 3, 0, 0, 0, 0};
  EXPECT_EQ(codeLength(one), 1);
  EXPECT_EQ(codeLength(three), 3);
  EXPECT_EQ(codeLength(six), 6);
  EXPECT_EQ(codeLength(zeroFirst), 2) << "byte 0 is never tested";
}

TEST(CodeStatus, DeterminedStatusesReduceModuloTen) {
  EXPECT_EQ(status::reduced(34), 4);
  EXPECT_EQ(status::reduced(31), 1);
  EXPECT_EQ(status::reduced(11), 11);
  EXPECT_EQ(status::reduced(24), 24);
}

TEST_F(LoadedKb, FindCodeAndFrame) {
  const std::uint8_t fever[6] = {2, 1, 0, 0, 0, 0};
  EXPECT_EQ(kb().findCode(fever, 6), skb::fever);
  const std::uint8_t between[6] = {2, 1, 5, 0, 0, 0};
  EXPECT_EQ(kb().findCode(between, 6), -(skb::cough + 1));
  const std::uint8_t above[6] = {0xFF, 0, 0, 0, 0, 0};
  EXPECT_EQ(kb().findCode(above, 6), -(skb::codeCount + 1));
  const std::uint8_t below[6] = {0, 0, 0, 0, 0, 0};
  EXPECT_EQ(kb().findCode(below, 6), -1);
  const std::uint8_t brace[3] = {0x7B, 0, 0};
  EXPECT_EQ(kb().findCode(brace, 3), -(skb::pneumonia + 1));

  const std::uint8_t frame[6] = {0x7B, 1, 2, 0, 0, 0};
  EXPECT_EQ(kb().findFrame(frame), 1);
  EXPECT_LT(kb().findFrame(fever), 0) << "a finding code is no frame";
  EXPECT_EQ(kb().frameOfCode(skb::pneumonia), 0);
}

TEST_F(LoadedKb, GetCodeGivesTheCodeWithItsKindAndDepth) {
  const CodeRecord age = kb().getCode(skb::age);
  const CodeRecord female = kb().getCode(skb::female);
  EXPECT_EQ(std::memcmp(age.bytes, kb().codeBytes(skb::age), kCodeSize), 0);
  EXPECT_EQ(age.bytes[6], 1) << "valueKind";
  EXPECT_EQ(age.bytes[7], kb().codeDepth(skb::age)) << "a record held is not overwritten by the next";
  EXPECT_EQ(female.bytes[3], 2);
  EXPECT_EQ(female.bytes[7], 2) << "codeDepth";
}

TEST_F(LoadedKb, FieldsReadAndWriteInPlace) {
  EXPECT_EQ(kb().codeDepth(skb::fever), 0) << "0xFF depth normalised at load";
  EXPECT_EQ(kb().testCost(skb::xray), 40);
  kb().setCodeValue(skb::fever, codevalue::yes);
  kb().setCodeStatus(skb::fever, status::yes);
  EXPECT_EQ(kb().codeValue(skb::fever), 5.0f);
  EXPECT_EQ(kb().codeStatus(skb::fever), status::yes);
  EXPECT_FLOAT_EQ(kb().framePrior(0), 0.01f);
  EXPECT_EQ(kb().framePcodeOffset(1), 0);
  kb().setClosenessToTrue(0, 0.25f);
  EXPECT_EQ(kb().closenessToTrue(0), 0.25f);
  EXPECT_EQ(kb().closenessToFalse(0), 0.0f) << "neighbouring field untouched";
  EXPECT_EQ(kb().slotOfItem(0, 3), 2);
  EXPECT_EQ(kb().slotOfItem(0, 9), -1);
  EXPECT_EQ(kb().callerCount(skb::cough), 2);
  EXPECT_EQ(kb().callerEntry(skb::cough, 1)[2], 2);
}

TEST_F(LoadedKb, FixedCodes) {
  EXPECT_EQ(kb().ageCode, skb::age);
  EXPECT_EQ(kb().sexCode, skb::sex);
  EXPECT_EQ(kb().maleCode, skb::male);
  EXPECT_EQ(kb().femaleCode, skb::female);
}

// Relation keys as a table of s16 keys, for the search alone.
class RelationSearch : public ::testing::Test {
protected:
  std::int32_t find(const std::vector<std::int16_t>& keys, std::int16_t key) {
    bytes.assign(keys.size() * 6 + 1, 0);
    for (std::size_t i = 0; i < keys.size(); ++i) le::putS16(bytes.data() + i * 6, keys[i]);
    kb.dtrelkey = {bytes.data(), static_cast<std::uint32_t>(keys.size() * 6)};
    kb.relationKeyCount = static_cast<std::int32_t>(keys.size());
    return kb.findRelationKey(key);
  }
  KnowledgeBase kb;
  std::vector<std::uint8_t> bytes;
};

TEST_F(RelationSearch, ReturnsTheFirstRecordOfARun) {
  const std::vector<std::int16_t> keys = {2, 4, 4, 4, 7, 9, 9, 12};
  EXPECT_EQ(find(keys, 4), 1);
  EXPECT_EQ(find(keys, 9), 5);
  EXPECT_EQ(find(keys, 2), 0);
  EXPECT_EQ(find(keys, 12), 7);
  EXPECT_EQ(find(keys, 7), 4);
  for (std::int16_t absent : {1, 3, 8, 13}) EXPECT_EQ(find(keys, absent), -1) << absent;
  EXPECT_EQ(find({}, 4), -1);
  EXPECT_EQ(find({5}, 5), 0);
  EXPECT_EQ(find({5}, 6), -1);
}

TEST_F(RelationSearch, FindsTheUpperOfTwoRecords) {
  // The halving stops at record 0 here without having looked at record 1.
  EXPECT_EQ(find({3, 8}, 8), 1);
  EXPECT_EQ(find({3, 8}, 3), 0);
  EXPECT_EQ(find({3, 8}, 5), -1);
}

}  // namespace
}  // namespace zorad
