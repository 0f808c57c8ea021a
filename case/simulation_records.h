// The 32-byte records of a simulation file and of the running log: how the case began, what the
// student asked and proposed, what was given as hints, the scoring summary, the hidden patient
// and the comments. Each record type has a plain struct with encode() and decode(); byte 0 is
// the type and every byte a type does not name is 0.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kb/knowledge_base.h"

namespace zorad {

constexpr int kSimRecordBytes = 32;
constexpr int kScoreBlockSize = 58;

namespace simrecord {
constexpr std::uint8_t request = 1;          // a finding the student asked for
constexpr std::uint8_t hypothesis = 2;       // the student's best hypothesis changed
constexpr std::uint8_t hintFromCase = 6;     // the Cheat menu's hint
constexpr std::uint8_t scoringHint = 7;      // the hint of the scoring replies
constexpr std::uint8_t caseStart = 8;        // always the first record
constexpr std::uint8_t summary = 9;          // trailer: scoring summary and case type
constexpr std::uint8_t hiddenPatient = 10;   // trailer: two hidden findings per record
constexpr std::uint8_t comments = 11;        // trailer: the comments text follows the record
constexpr std::uint8_t diseases = 12;        // trailer: the diseases of a multi-disease case
constexpr std::uint8_t initialFindings = 13; // findings shown at the start (made from a consultation)
constexpr std::uint8_t totals = 14;          // trailer: data-request totals
}  // namespace simrecord

using FrameKey = std::array<std::uint8_t, 3>;  // "{" and the frame's two key bytes

struct SimRecord {
  std::array<std::uint8_t, kSimRecordBytes> bytes{};
  std::uint8_t type() const { return bytes[0]; }
  bool operator==(const SimRecord&) const = default;
};

// Type 8.
struct CaseStartRecord {
  CodeRecord chiefComplaint{};
  std::int16_t age = 0;
  std::int16_t sex = 0;
  std::uint8_t nameIndex = 0;  // above 3: the reader draws a new one
  SimRecord encode() const;
  static CaseStartRecord decode(const SimRecord& r);
};

// Type 1.
struct RequestRecord {
  FrameKey hypothesis{};  // while scoring is active; else all 0
  std::uint8_t scoreCategory = 0;
  std::uint8_t scoreValue = 0;
  CodeRecord finding{};
  float value = 0.0f;
  CodeRecord proposed{};    // what best information proposed at that moment
  float proposedScore = 0;  // the larger of the two scores kept for its category
  SimRecord encode() const;
  static RequestRecord decode(const SimRecord& r);
};

// Type 2.
struct HypothesisRecord {
  float hypothesisScore = 0;
  FrameKey hypothesis{};
  float closeness = 0;  // score block integer at 50 / 10000
  FrameKey topDisease{};
  float topProbability = 0;
  SimRecord encode() const;
  static HypothesisRecord decode(const SimRecord& r);
};

// Types 6 and 7.
struct GivenFindingRecord {
  std::uint8_t type = simrecord::hintFromCase;
  CodeRecord finding{};
  float value = 0;
  SimRecord encode() const;
  static GivenFindingRecord decode(const SimRecord& r);
};

// One slot of a type-10 or type-13 record; a zero code marks an empty slot.
struct FindingSlot {
  CodeRecord code{};
  std::uint8_t hiddenState = 0;  // type 10 only: 11 yes, 12 no, 13 unknown, 14 value
  float value = 0;
  bool empty() const;
  bool operator==(const FindingSlot& o) const;
};

// Types 10 and 13: two slots each.
struct SlotPairRecord {
  std::uint8_t type = simrecord::hiddenPatient;
  FindingSlot a, b;
  SimRecord encode() const;
  static SlotPairRecord decode(const SimRecord& r);
};

// Type 12.
struct DiseasesRecord {
  static constexpr int kMaxDiseases = 7;
  struct Disease {
    FrameKey key{};
    std::uint8_t passed = 0;
  };
  std::vector<Disease> diseases;  // at most 7
  SimRecord encode() const;
  static DiseasesRecord decode(const SimRecord& r);
};

// Type 9: the case type, the simulated disease(s) and the scoring fields it carries of the
// 58-byte score block.
struct SummaryRecord {
  std::uint8_t testCase = 0;
  FrameKey simulatedDisease{};  // several diseases: 0 followed by their count
  float hypothesisScore = 0;
  // Writes the record with the block's fields; reading copies them back into the block.
  SimRecord encode(const std::uint8_t* scoreBlock) const;
  static SummaryRecord decode(const SimRecord& r, std::uint8_t* scoreBlock);
};

// Type 14: the data-request totals. Reading copies them into the block and recomputes the three
// category averages (0 when the total is 0); it returns the test charge.
SimRecord encodeTotalsRecord(float testCharge, const std::uint8_t* scoreBlock);
std::int16_t decodeTotalsRecord(const SimRecord& r, std::uint8_t* scoreBlock);

// Type 11: the comments length (counting the NUL); the text follows the record.
SimRecord encodeCommentsRecord(std::int16_t length);
std::int16_t commentsLength(const SimRecord& r);

}  // namespace zorad
