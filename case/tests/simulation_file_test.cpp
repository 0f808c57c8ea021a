// The simulation's record stream: every record type at its bytes, the running log with its
// buffer of sixteen, a saved simulation (log, trailer, comments) read back record for record,
// and files that are not simulations refused naming them.
#include <gtest/gtest.h>

#include <cstring>

#include "case/case_file_io.h"
#include "case/simulation_file.h"
#include "case/tests/sample_home.h"
#include "kb/le_bytes.h"

namespace zorad {
namespace {

using test::Bytes;

CodeRecord code(std::initializer_list<std::uint8_t> bytes) {
  CodeRecord c{};
  std::copy(bytes.begin(), bytes.end(), c.bytes);
  return c;
}

float f32At(const SimRecord& r, int at) { return le::f32(r.bytes.data() + at); }

TEST(SimulationRecords, EachTypeLiesAtItsBytesAndReadsBack) {
  CaseStartRecord start{code({1, 10, 1, 0, 0, 0, 0, 1}), 62, kMale, 2};
  SimRecord r = start.encode();
  EXPECT_EQ(r.type(), 8);
  EXPECT_EQ(r.bytes[4], 1);
  EXPECT_EQ(r.bytes[9], 1) << "the code record's depth byte";
  EXPECT_EQ(le::s16(r.bytes.data() + 10), 62);
  EXPECT_EQ(le::s16(r.bytes.data() + 12), 'M');
  EXPECT_EQ(r.bytes[31], 2);
  EXPECT_EQ(CaseStartRecord::decode(r).encode(), r);

  RequestRecord q{{kFrameCodeByte, 1, 1}, 40, 55, code({7, 4, 1, 0, 0, 0, 1, 1}), 2.5f, code({11, 1, 1}), 0.75f};
  r = q.encode();
  EXPECT_EQ(r.type(), 1);
  EXPECT_EQ(r.bytes[1], kFrameCodeByte);
  EXPECT_EQ(r.bytes[4], 40);
  EXPECT_EQ(r.bytes[5], 55);
  EXPECT_EQ(r.bytes[8], 7);
  EXPECT_EQ(f32At(r, 16), 2.5f);
  EXPECT_EQ(r.bytes[20], 11);
  EXPECT_EQ(f32At(r, 28), 0.75f);
  EXPECT_EQ(RequestRecord::decode(r).encode(), r);

  HypothesisRecord h{42.5f, {kFrameCodeByte, 3, 1}, 0.6f, {kFrameCodeByte, 1, 1}, 0.9f};
  r = h.encode();
  EXPECT_EQ(f32At(r, 4), 42.5f);
  EXPECT_EQ(r.bytes[9], 3);
  EXPECT_EQ(f32At(r, 16), 0.6f);
  EXPECT_EQ(r.bytes[21], 1);
  EXPECT_EQ(f32At(r, 28), 0.9f);
  EXPECT_EQ(HypothesisRecord::decode(r).encode(), r);

  GivenFindingRecord g{simrecord::scoringHint, code({6, 10, 1}), 1.0f};
  r = g.encode();
  EXPECT_EQ(r.type(), 7);
  EXPECT_EQ(r.bytes[4], 6);
  EXPECT_EQ(f32At(r, 12), 1.0f);
  EXPECT_EQ(GivenFindingRecord::decode(r).encode(), r);

  SlotPairRecord hidden{simrecord::hiddenPatient, {code({6, 1, 2}), 14, 104.0f}, {}};
  r = hidden.encode();
  EXPECT_EQ(r.bytes[2], 6);
  EXPECT_EQ(le::u16(r.bytes.data() + 10), 14);
  EXPECT_EQ(f32At(r, 12), 104.0f);
  EXPECT_TRUE(std::all_of(r.bytes.begin() + 16, r.bytes.end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(SlotPairRecord::decode(r).b.empty()) << "an empty slot B reads as one finding";
  SlotPairRecord shown{simrecord::initialFindings, {code({1, 10, 1}), 0, 5.0f}, {code({6, 1, 1}), 0, 38.5f}};
  r = shown.encode();
  EXPECT_EQ(r.bytes[14], 6);
  EXPECT_EQ(f32At(r, 10), 5.0f);
  EXPECT_EQ(f32At(r, 22), 38.5f);
  EXPECT_EQ(SlotPairRecord::decode(r).encode(), r);

  DiseasesRecord d{{{{kFrameCodeByte, 1, 1}, 1}, {{kFrameCodeByte, 3, 2}, 0}}};
  r = d.encode();
  EXPECT_EQ(r.bytes[1], 2);
  EXPECT_EQ(r.bytes[5], 1);
  EXPECT_EQ(r.bytes[8], 2);
  EXPECT_EQ(DiseasesRecord::decode(r).encode(), r);

  EXPECT_EQ(commentsLength(encodeCommentsRecord(17)), 17);
}

TEST(SimulationRecords, TheTrailerCarriesTheScoreBlockAndTheAveragesAreRecomputed) {
  std::uint8_t block[kScoreBlockSize];
  for (int i = 0; i < kScoreBlockSize; ++i) block[i] = static_cast<std::uint8_t>(i + 1);
  le::putF32(block + 14, 90.0f);  // history total over 3 requests
  le::putU16(block + 18, 3);
  le::putF32(block + 24, 0.0f);   // physical exam: nothing scored
  le::putU16(block + 28, 2);
  le::putF32(block + 34, 50.0f);
  le::putU16(block + 38, 4);

  SummaryRecord summary{1, {kFrameCodeByte, 1, 1}, 66.0f};
  const SimRecord nine = summary.encode(block);
  const SimRecord fourteen = encodeTotalsRecord(125.9f, block);
  EXPECT_EQ(le::s16(fourteen.bytes.data() + 2), 125) << "the charge truncated";

  std::uint8_t back[kScoreBlockSize] = {};
  const SummaryRecord read = SummaryRecord::decode(nine, back);
  EXPECT_EQ(read.testCase, 1);
  EXPECT_EQ(read.simulatedDisease[2], 1);
  EXPECT_EQ(read.hypothesisScore, 66.0f);
  EXPECT_EQ(decodeTotalsRecord(fourteen, back), 125);
  for (int at : {0, 4, 8, 9, 14, 18, 24, 28, 34, 38, 40, 44, 48, 49, 54, 55, 56, 57})
    EXPECT_EQ(back[at], block[at]) << "score block byte " << at;
  EXPECT_EQ(le::f32(back + 10), 30.0f);
  EXPECT_EQ(le::f32(back + 20), 0.0f) << "0 when the total is 0";
  EXPECT_EQ(le::f32(back + 30), 12.5f);
}

class SimulationFile : public test::SampleHomeTest {
protected:
  SimRecord request(std::uint8_t n) {
    RequestRecord q;
    q.finding = code({6, 1, n});
    q.value = n;
    return q.encode();
  }
};

TEST_F(SimulationFile, TheLogKeepsEveryRecordInOrderSixteenAtATime) {
  ASSERT_TRUE(createLogFile(s()));
  const auto log = dir.path() / kLogFileName;
  ASSERT_TRUE(std::filesystem::exists(log));
  for (std::uint8_t n = 1; n <= 20; ++n) ASSERT_TRUE(appendLogRecord(s(), request(n)));
  EXPECT_EQ(std::filesystem::file_size(log), 16u * 32) << "a full buffer is appended";
  const std::vector<SimRecord> records = readLogRecords(s());
  ASSERT_EQ(records.size(), 20u);
  for (std::uint8_t n = 1; n <= 20; ++n) EXPECT_EQ(records[n - 1u], request(n));
  EXPECT_EQ(std::filesystem::file_size(log), 20u * 32);

  ASSERT_TRUE(createLogFile(s()));
  EXPECT_TRUE(readLogRecords(s()).empty()) << "a new simulation empties the log";
  releaseLog(s());
  EXPECT_FALSE(appendLogRecord(s(), request(1)));
}

TEST_F(SimulationFile, ASavedSimulationReadsBackRecordForRecord) {
  KnowledgeBase& kb = s().kb;
  ASSERT_TRUE(resetCase(s(), true));
  // The hidden patient: three findings, one of them a value.
  const std::int16_t fever = test::codeIndex(kb, "1.11.1"), cough = test::codeIndex(kb, "1.10.3"),
                     heart = test::codeIndex(kb, "6.1.2");
  kb.setCodeStatus(fever, status::hiddenYes);
  kb.setCodeStatus(cough, status::hiddenNo);
  kb.setCodeStatus(heart, status::hiddenValue);
  kb.setCodeValue(heart, 112.0f);
  s().caseRecord.testCharge = 80.0f;
  std::memcpy(s().work.comment, "fine work", 10);
  s().caseRecord.commentLength = 10;
  s().caseRecord.modified = true;

  ASSERT_TRUE(createLogFile(s()));
  ASSERT_TRUE(appendLogRecord(s(), CaseStartRecord{kb.getCode(test::codeIndex(kb, "1.10.1")), 62, kMale, 1}.encode()));
  ASSERT_TRUE(appendLogRecord(s(), request(2)));
  SimulationTrailer trailer;
  trailer.simulatedDisease = {0, 2, 0};
  trailer.diseases = {{{kFrameCodeByte, 1, 1}, 1}, {{kFrameCodeByte, 3, 1}, 0}};
  trailer.hypothesisScore = 50.0f;
  const auto path = dir.path() / "CASE.SIM";
  ASSERT_TRUE(writeSimulationFile(s(), path, trailer));
  EXPECT_FALSE(s().caseRecord.modified);

  SimulationStream stream;
  ASSERT_TRUE(readSimulationStream(s(), path, stream));
  std::vector<std::uint8_t> types;
  for (const SimRecord& r : stream.records) types.push_back(r.type());
  EXPECT_EQ(types, (std::vector<std::uint8_t>{8, 1, 9, 14, 12, 10, 10, 11}));
  EXPECT_EQ(stream.comments, std::string("fine work") + '\0');
  const SlotPairRecord first = SlotPairRecord::decode(stream.records[5]);
  const SlotPairRecord last = SlotPairRecord::decode(stream.records[6]);
  EXPECT_EQ(std::memcmp(first.a.code.bytes, kb.codeBytes(cough), 6), 0) << "in code order";
  EXPECT_EQ(first.a.hiddenState, status::hiddenNo);
  EXPECT_EQ(first.b.hiddenState, status::hiddenYes);
  EXPECT_EQ(first.b.value, 0.0f);
  EXPECT_EQ(last.a.hiddenState, status::hiddenValue);
  EXPECT_EQ(last.a.value, 112.0f);
  EXPECT_TRUE(last.b.empty());
  EXPECT_EQ(le::s16(stream.records[3].bytes.data() + 2), 80);

  // Saved again from the same state, the file is the same byte for byte.
  const Bytes saved = test::readBytes(path);
  ASSERT_TRUE(writeSimulationFile(s(), path, trailer));
  EXPECT_EQ(test::readBytes(path), saved);
}

TEST_F(SimulationFile, AFileThatIsNotASimulationIsRefusedNamingIt) {
  ASSERT_TRUE(createLogFile(s()));
  ASSERT_TRUE(appendLogRecord(s(), CaseStartRecord{}.encode()));
  std::memcpy(s().work.comment, "abc", 4);
  s().caseRecord.commentLength = 4;
  const auto good = dir.path() / "GOOD.SIM";
  ASSERT_TRUE(writeSimulationFile(s(), good, {}));
  const Bytes bytes = test::readBytes(good);

  const auto bad = dir.path() / "BAD.SIM";
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"less than one record", Bytes(bytes.begin(), bytes.begin() + 31)},
      {"not beginning with a case start", [&] { Bytes b = bytes; b[0] = 1; return b; }()},
      {"cut in the comments", Bytes(bytes.begin(), bytes.end() - 1)},
      {"comments unterminated", [&] { Bytes b = bytes; b.back() = 'x'; return b; }()},
      {"comments too long", [&] {
         Bytes b = bytes;
         le::putS16(b.data() + b.size() - 4 - 32 + 2, 3000);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    test::writeBytes(bad, c.bytes);
    a->ui.clear();
    SimulationStream stream;
    EXPECT_FALSE(readSimulationStream(s(), bad, stream)) << c.what;
    ASSERT_EQ(a->ui.messages.size(), 1u) << c.what;
    EXPECT_EQ(a->ui.messages[0].text.rfind(kUnreadableSimulation, 0), 0u) << c.what;
    EXPECT_NE(a->ui.messages[0].text.find(bad.string()), std::string::npos) << c.what;
  }
  a->ui.clear();
  SimulationStream stream;
  EXPECT_FALSE(readSimulationStream(s(), dir.path() / "NONE.SIM", stream));
  EXPECT_EQ(a->ui.texts(), std::vector<std::string>{std::string(kCaseNotPresent) + "\n" +
                                                    (dir.path() / "NONE.SIM").string()});
  // A record cut short at the end is not part of the file.
  Bytes longer(bytes.begin(), bytes.end() - 4 - 32);  // without the comments
  longer.insert(longer.end(), 20, 1);
  test::writeBytes(bad, longer);
  ASSERT_TRUE(readSimulationStream(s(), bad, stream));
  EXPECT_EQ(stream.records.size(), bytes.size() / 32 - 1);
}

}  // namespace
}  // namespace zorad
