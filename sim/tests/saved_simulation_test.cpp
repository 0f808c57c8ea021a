// A simulation saved and reopened goes on where it stopped with the same scores; a damaged file
// is refused and leaves the open case as it was.
#include "sim/saved_simulation.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "case/consultation_file.h"
#include "kb/le_bytes.h"

#include "case/differential.h"
#include "case/simulation_file.h"
#include "sim/case_generation.h"
#include "sim/simulation_flow.h"
#include "sim/tests/sim_test_support.h"
#include "sim/request_scoring.h"
#include "sim/working_hypotheses.h"

namespace zorad::test {
namespace {

std::int16_t diseaseNamed(Session& s, const std::string& name) {
  for (std::int16_t f = 0; f < s.kb.frameCount; ++f)
    if (frameName(s, f) == name) return f;
  return -1;
}

std::vector<std::int16_t> itemsOf(const Session& s, std::int16_t frame) {
  std::vector<std::int16_t> out;
  const std::int32_t first = s.kb.frameFirstSlot(frame);
  for (int i = 0; i < s.kb.frameItemCount(frame); ++i) out.push_back(s.kb.itemCodeIndex(first + i));
  return out;
}

std::vector<std::uint8_t> statuses(const Session& s) {
  std::vector<std::uint8_t> t;
  for (std::int16_t c = 0; c < s.kb.codeCount; ++c) t.push_back(s.kb.codeStatus(c));
  return t;
}

// A simulation of pneumonia with scoring begun, a hypothesis and two scored batches.
struct Worked : SampleSession {
  std::int16_t disease = -1;
  std::vector<std::int16_t> items;
  bool work() {
    disease = diseaseNamed(s, "community-acquired pneumonia");
    s.random.reseed(21);
    if (!startSimulation(s, generationmode::chosen, disease)) return false;
    items = itemsOf(s, disease);
    while (!s.simulation.scoringActive && !items.empty()) {
      requestData(s, -1, {items.back()});
      items.pop_back();
    }
    if (!s.simulation.scoringActive) return false;
    addHypothesis(s, s.kb.frameCodeIndex(disease));
    requestData(s, 0, {items[0]});
    requestData(s, 0, {items[1], items[2]});
    return true;
  }
  // Works the case and saves it as file; its bytes in out.
  bool workAndSave(const std::filesystem::path& file, Bytes& out) {
    if (!loaded || !work() || !saveSimulation(s, file)) return false;
    out = readBytes(file);
    return true;
  }
};

TEST(SavedSimulation, AReopenedSimulationGoesOnWithTheSameScores) {
  Worked a;
  ASSERT_TRUE(a.loaded);
  ASSERT_TRUE(a.work());
  const auto file = a.dir.path() / "case1.SIM";
  ASSERT_TRUE(saveSimulation(a.s, file));

  SampleSession b;
  ASSERT_TRUE(b.loaded);
  ASSERT_EQ(openSimulationFile(b.s, file), 1);
  const SimulationState& x = a.s.simulation;
  const SimulationState& y = b.s.simulation;
  // Everything but the closeness, which the next step computes again.
  auto saved = [](const ScoreBlock& b) {
    std::vector<std::uint8_t> v(b.bytes.begin(), b.bytes.begin() + 50);
    v.insert(v.end(), b.bytes.begin() + 54, b.bytes.end());
    return v;
  };
  EXPECT_EQ(saved(x.scoreBlock), saved(y.scoreBlock));
  EXPECT_EQ(x.simulatedDisease, y.simulatedDisease);
  EXPECT_TRUE(y.scoringActive);
  EXPECT_EQ(y.bestHypothesis().key, x.bestHypothesis().key);
  EXPECT_EQ(b.s.caseRecord.sex, a.s.caseRecord.sex);
  EXPECT_EQ(b.s.caseRecord.age, a.s.caseRecord.age);
  EXPECT_FLOAT_EQ(b.s.kb.closenessToTrue(a.disease), a.s.kb.closenessToTrue(a.disease));
  // The hidden numbers not yet asked for come back with the hidden patient.
  int numbers = 0;
  for (const SimulatedValue& v : x.simulatedValues) {
    if (a.s.kb.codeStatus(v.codeIndex) != status::hiddenValue) continue;
    ++numbers;
    const SimulatedValue* w = y.valueOf(v.codeIndex);
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->value, v.value);
  }
  EXPECT_GT(numbers, 0);

  // The same next batch scores the same in both.
  a.s.random.reseed(5);
  b.s.random.reseed(5);
  a.s.simulation.savedSinceLastBatch = b.s.simulation.savedSinceLastBatch = true;
  const BatchReport ra = requestData(a.s, 0, {a.items[3]});
  const BatchReport rb = requestData(b.s, 0, {a.items[3]});
  ASSERT_EQ(ra.entries.size(), rb.entries.size());
  for (std::size_t i = 0; i < ra.entries.size(); ++i) {
    EXPECT_EQ(ra.entries[i].entry.codeIndex, rb.entries[i].entry.codeIndex);
    EXPECT_EQ(ra.entries[i].entry.scoreValue, rb.entries[i].entry.scoreValue);
  }
  EXPECT_EQ(a.s.simulation.scoreBlock.bytes, b.s.simulation.scoreBlock.bytes);

  // Saving the reopened one again gives the same log.
  const auto again = b.dir.path() / "case2.SIM";
  ASSERT_TRUE(saveSimulation(b.s, again));
  SimulationStream first, second;
  ASSERT_TRUE(readSimulationStream(b.s, file, first));
  ASSERT_TRUE(readSimulationStream(b.s, again, second));
  std::size_t logged = 0;
  while (logged < first.records.size() && first.records[logged].type() != simrecord::summary) ++logged;
  ASSERT_GE(second.records.size(), logged);
  for (std::size_t i = 0; i < logged; ++i) EXPECT_EQ(first.records[i], second.records[i]) << "record " << i;
}

TEST(SavedSimulation, ADamagedFileIsRefusedAndTheOpenCaseStays) {
  Worked a;
  ASSERT_TRUE(a.loaded);
  ASSERT_TRUE(a.work());
  const auto good = a.dir.path() / "good.SIM";
  ASSERT_TRUE(saveSimulation(a.s, good));
  Bytes bytes = readBytes(good);
  ASSERT_GT(bytes.size(), 64u);

  const std::vector<std::uint8_t> before = statuses(a.s);
  const int listed = caseFindings(a.s).count;
  struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
  } damages[] = {
      {"first record not a case start", [](Bytes& b) { b[0] = simrecord::request; }},
      {"a hidden state out of range",
       [](Bytes& b) {
         for (std::size_t r = 0; r + 32 <= b.size(); r += 32)
           if (b[r] == simrecord::hiddenPatient) {
             b[r + 10] = 77;
             break;
           }
       }},
      {"cut inside the first record", [](Bytes& b) { b.resize(20); }},
  };
  for (const Damage& d : damages) {
    Bytes damaged = bytes;
    d.apply(damaged);
    const auto path = a.dir.path() / "bad.SIM";
    writeBytes(path, damaged);
    a.ui.clear();
    EXPECT_EQ(openSimulationFile(a.s, path), 0) << d.what;
    EXPECT_FALSE(a.ui.messages.empty()) << d.what;
    EXPECT_EQ(statuses(a.s), before) << d.what;
    EXPECT_EQ(caseFindings(a.s).count, listed) << d.what;
  }
}

// The first record of the type at or after from, or the file's size.
std::size_t recordOfType(const Bytes& b, std::uint8_t type, std::size_t from = 0) {
  for (std::size_t r = from; r + 32 <= b.size(); r += 32)
    if (b[r] == type) return r;
  return b.size();
}

// A simulation holding what a consultation file cannot hold (an age beyond three digits, a
// number that is not finite) is refused on either side; what it can hold goes through a saved
// consultation and opens again.
TEST(SavedSimulation, WhatASavedConsultationCouldNotHoldIsRefused) {
  Worked a;
  const auto good = a.dir.path() / "good.SIM";
  Bytes bytes;
  ASSERT_TRUE(a.workAndSave(good, bytes));
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
    const char* fault;
  } damages[] = {
      {"age -1", [](Bytes& b) { le::putS16(b.data() + 10, -1); }, "the patient's age -1 is not one of 0 to 999"},
      {"age 1000", [](Bytes& b) { le::putS16(b.data() + 10, 1000); }, "the patient's age 1000 is not one of 0 to 999"},
      {"a request's value NaN", [&](Bytes& b) { le::putF32(b.data() + recordOfType(b, simrecord::request) + 16, nan); },
       "holds a number that is not finite"},
      {"a hidden value infinite",
       [&](Bytes& b) { le::putF32(b.data() + recordOfType(b, simrecord::hiddenPatient) + 12, inf); },
       "holds a number that is not finite"},
      {"a score NaN", [&](Bytes& b) { le::putF32(b.data() + recordOfType(b, simrecord::summary) + 28, nan); },
       "holds a number that is not finite"},
  };
  const auto bad = a.dir.path() / "bad.SIM";
  for (const Damage& d : damages) {
    Bytes damaged = bytes;
    d.apply(damaged);
    writeBytes(bad, damaged);
    for (bool asConsultation : {true, false}) {
      SampleSession b;
      ASSERT_TRUE(b.loaded);
      EXPECT_EQ(asConsultation ? replaySimulationAsConsultation(b.s, bad) : openSimulationFile(b.s, bad), 0) << d.what;
      ASSERT_EQ(b.ui.texts().size(), 1u) << d.what;
      const std::string text = b.ui.texts()[0];
      EXPECT_EQ(text.rfind(kUnreadableSimulation, 0), 0u) << text;
      EXPECT_NE(text.find(bad.string()), std::string::npos) << text;
      EXPECT_NE(text.find(d.fault), std::string::npos) << text;
    }
  }
  // The oldest patient the field holds, and the file as saved, go through a consultation file.
  Bytes oldest = bytes;
  le::putS16(oldest.data() + 10, 999);
  writeBytes(bad, oldest);
  for (const auto& file : {good, bad}) {
    SampleSession b;
    ASSERT_TRUE(b.loaded);
    ASSERT_EQ(replaySimulationAsConsultation(b.s, file), 1) << file;
    const std::int16_t age = b.s.caseRecord.age;
    const auto saved = b.dir.path() / "saved.CON";
    ASSERT_TRUE(writeConsultationFile(b.s, saved));
    SampleSession c;
    ASSERT_TRUE(c.loaded);
    EXPECT_EQ(readConsultationFile(c.s, saved), 1) << ::testing::PrintToString(c.ui.texts());
    EXPECT_EQ(c.s.caseRecord.age, age);
  }
}

// A file cut short, or padded with records no writer produces, opens with what it holds and
// says what was left out; the padding reaches neither the log nor the next save.
TEST(SavedSimulation, ACutOrPaddedFileOpensSayingWhatWasLeftOut) {
  Worked a;
  Bytes bytes;
  ASSERT_TRUE(a.workAndSave(a.dir.path() / "good.SIM", bytes));
  const std::size_t trailer = recordOfType(bytes, simrecord::summary);
  ASSERT_LT(trailer, bytes.size());

  Bytes padded = bytes;
  padded.resize(bytes.size() + 3000 * 32, 0);
  struct Case {
    const char* what;
    Bytes bytes;
    std::vector<std::string> told;  // empty: nothing is said
  } cases[] = {
      {"whole", bytes, {}},
      {"cut inside a request", Bytes(bytes.begin(), bytes.begin() + trailer - 32 + 7),
       {"its last 7 bytes, a record cut short", "its trailer"}},
      {"cut before the trailer", Bytes(bytes.begin(), bytes.begin() + trailer), {"its trailer"}},
      {"padded with zero records",
       padded,
       {std::to_string(3000 * 32) + " bytes from record " + std::to_string(bytes.size() / 32 + 1) + " on"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = a.dir.path() / "case.SIM";
    writeBytes(path, c.bytes);
    SampleSession b;
    ASSERT_TRUE(b.loaded);
    ASSERT_EQ(openSimulationFile(b.s, path), 1);
    if (c.told.empty()) {
      EXPECT_TRUE(b.ui.texts().empty()) << ::testing::PrintToString(b.ui.texts());
    } else {
      ASSERT_FALSE(b.ui.texts().empty());
      const std::string text = b.ui.texts()[0];
      EXPECT_EQ(text.rfind(kSimulationPartsLeftOut, 0), 0u) << text;
      EXPECT_NE(text.find(path.string()), std::string::npos) << text;
      for (const std::string& t : c.told) EXPECT_NE(text.find(t), std::string::npos) << text;
    }
    for (const SimRecord& r : readLogRecords(b.s)) EXPECT_NE(r.type(), 0) << "no padding in the log";
    const auto again = b.dir.path() / "again.SIM";
    ASSERT_TRUE(saveSimulation(b.s, again));
    const Bytes saved = readBytes(again);
    EXPECT_EQ(recordOfType(saved, 0), saved.size()) << "no padding in the next save";
    if (c.bytes.size() >= bytes.size()) {
      // The log as it was; the trailer is built again from the reopened case.
      ASSERT_GE(saved.size(), trailer);
      EXPECT_EQ(Bytes(saved.begin(), saved.begin() + trailer), Bytes(bytes.begin(), bytes.begin() + trailer));
      EXPECT_EQ(recordOfType(saved, simrecord::summary), trailer);
    }
  }
}

}  // namespace
}  // namespace zorad::test

namespace zorad::test {
namespace {

TEST(SavedSimulation, AGeneratedCaseOpenedForEditingBecomesAConsultation) {
  SampleSession a;
  ASSERT_TRUE(a.loaded);
  a.s.random.reseed(3);
  a.ui.methodChoice = {102, true};
  ASSERT_EQ(chooseSimulationMethod(a.s), 1);
  EXPECT_FALSE(a.s.caseRecord.simulation);
  EXPECT_FALSE(a.s.caseRecord.chiefComplaintText.empty());
  EXPECT_GT(caseFindings(a.s).count, 1);
  // Every entry is an answered finding now, none hidden.
  for (int i = 0; i < caseFindings(a.s).count; ++i) {
    const std::uint8_t st = a.s.kb.codeStatus(caseFindings(a.s).codeIndexAt(i));
    EXPECT_TRUE(st < 6 || st > 29) << int(st);
  }
  const std::int16_t d = frameOfKey(a.s, a.s.simulation.simulatedDisease.data());
  ASSERT_GE(d, 0);
  rankFrames(a.s);
  bool listed = false;
  for (int i = 0; i < std::min(5, frameListCount(a.s)); ++i) listed |= frameListEntry(a.s, i).frameIndex == d;
  EXPECT_TRUE(listed) << frameName(a.s, d);
}

}  // namespace
}  // namespace zorad::test
