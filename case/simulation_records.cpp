#include "case/simulation_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kb/le_bytes.h"

namespace zorad {
namespace {

SimRecord withType(std::uint8_t type) {
  SimRecord r;
  r.bytes[0] = type;
  return r;
}

void putCode(SimRecord& r, int at, const CodeRecord& c) { std::memcpy(r.bytes.data() + at, c.bytes, 8); }
CodeRecord getCode(const SimRecord& r, int at) {
  CodeRecord c;
  std::memcpy(c.bytes, r.bytes.data() + at, 8);
  return c;
}
void putKey(SimRecord& r, int at, const FrameKey& k) { std::memcpy(r.bytes.data() + at, k.data(), 3); }
FrameKey getKey(const SimRecord& r, int at) {
  FrameKey k;
  std::memcpy(k.data(), r.bytes.data() + at, 3);
  return k;
}
void putF(SimRecord& r, int at, float v) { le::putF32(r.bytes.data() + at, v); }
float getF(const SimRecord& r, int at) { return le::f32(r.bytes.data() + at); }

// Copies n bytes between the record and the score block.
void toRecord(SimRecord& r, int at, const std::uint8_t* block, int from, int n) {
  std::memcpy(r.bytes.data() + at, block + from, static_cast<std::size_t>(n));
}
void toBlock(const SimRecord& r, int at, std::uint8_t* block, int to, int n) {
  std::memcpy(block + to, r.bytes.data() + at, static_cast<std::size_t>(n));
}

}  // namespace

SimRecord CaseStartRecord::encode() const {
  SimRecord r = withType(simrecord::caseStart);
  putCode(r, 2, chiefComplaint);
  le::putS16(r.bytes.data() + 10, age);
  le::putS16(r.bytes.data() + 12, sex);
  r.bytes[31] = nameIndex;
  return r;
}

CaseStartRecord CaseStartRecord::decode(const SimRecord& r) {
  CaseStartRecord c;
  c.chiefComplaint = getCode(r, 2);
  c.age = le::s16(r.bytes.data() + 10);
  c.sex = le::s16(r.bytes.data() + 12);
  c.nameIndex = r.bytes[31];
  return c;
}

SimRecord RequestRecord::encode() const {
  SimRecord r = withType(simrecord::request);
  putKey(r, 1, hypothesis);
  r.bytes[4] = scoreCategory;
  r.bytes[5] = scoreValue;
  putCode(r, 8, finding);
  putF(r, 16, value);
  putCode(r, 20, proposed);
  putF(r, 28, proposedScore);
  return r;
}

RequestRecord RequestRecord::decode(const SimRecord& r) {
  RequestRecord q;
  q.hypothesis = getKey(r, 1);
  q.scoreCategory = r.bytes[4];
  q.scoreValue = r.bytes[5];
  q.finding = getCode(r, 8);
  q.value = getF(r, 16);
  q.proposed = getCode(r, 20);
  q.proposedScore = getF(r, 28);
  return q;
}

SimRecord HypothesisRecord::encode() const {
  SimRecord r = withType(simrecord::hypothesis);
  putF(r, 4, hypothesisScore);
  putKey(r, 8, hypothesis);
  putF(r, 16, closeness);
  putKey(r, 20, topDisease);
  putF(r, 28, topProbability);
  return r;
}

HypothesisRecord HypothesisRecord::decode(const SimRecord& r) {
  HypothesisRecord h;
  h.hypothesisScore = getF(r, 4);
  h.hypothesis = getKey(r, 8);
  h.closeness = getF(r, 16);
  h.topDisease = getKey(r, 20);
  h.topProbability = getF(r, 28);
  return h;
}

SimRecord GivenFindingRecord::encode() const {
  SimRecord r = withType(type);
  putCode(r, 4, finding);
  putF(r, 12, value);
  return r;
}

GivenFindingRecord GivenFindingRecord::decode(const SimRecord& r) {
  GivenFindingRecord g;
  g.type = r.type();
  g.finding = getCode(r, 4);
  g.value = getF(r, 12);
  return g;
}

bool FindingSlot::empty() const {
  for (int i = 0; i < kCodeSize; ++i)
    if (code.bytes[i]) return false;
  return true;
}

bool FindingSlot::operator==(const FindingSlot& o) const {
  return std::memcmp(code.bytes, o.code.bytes, 8) == 0 && hiddenState == o.hiddenState &&
         std::memcmp(&value, &o.value, sizeof value) == 0;
}

SimRecord SlotPairRecord::encode() const {
  SimRecord r = withType(type);
  if (type == simrecord::hiddenPatient) {
    // code at 2, state word at 10, value at 12; slot B 14 bytes later.
    for (int s = 0; s < 2; ++s) {
      const FindingSlot& slot = s == 0 ? a : b;
      const int at = 2 + 14 * s;
      if (slot.empty()) continue;
      putCode(r, at, slot.code);
      le::putU16(r.bytes.data() + at + 8, slot.hiddenState);
      putF(r, at + 10, slot.value);
    }
  } else {
    // code at 2, value at 10; slot B 12 bytes later.
    for (int s = 0; s < 2; ++s) {
      const FindingSlot& slot = s == 0 ? a : b;
      const int at = 2 + 12 * s;
      if (slot.empty()) continue;
      putCode(r, at, slot.code);
      putF(r, at + 8, slot.value);
    }
  }
  return r;
}

SlotPairRecord SlotPairRecord::decode(const SimRecord& r) {
  SlotPairRecord p;
  p.type = r.type();
  const bool hidden = p.type == simrecord::hiddenPatient;
  for (int s = 0; s < 2; ++s) {
    FindingSlot& slot = s == 0 ? p.a : p.b;
    const int at = 2 + (hidden ? 14 : 12) * s;
    slot.code = getCode(r, at);
    if (hidden) {
      slot.hiddenState = static_cast<std::uint8_t>(le::u16(r.bytes.data() + at + 8));
      slot.value = getF(r, at + 10);
    } else {
      slot.value = getF(r, at + 8);
    }
  }
  return p;
}

SimRecord DiseasesRecord::encode() const {
  SimRecord r = withType(simrecord::diseases);
  const int n = std::min<int>(static_cast<int>(diseases.size()), kMaxDiseases);
  r.bytes[1] = static_cast<std::uint8_t>(n);
  for (int i = 0; i < n; ++i) {
    putKey(r, 2 + 4 * i, diseases[static_cast<std::size_t>(i)].key);
    r.bytes[static_cast<std::size_t>(5 + 4 * i)] = diseases[static_cast<std::size_t>(i)].passed;
  }
  return r;
}

DiseasesRecord DiseasesRecord::decode(const SimRecord& r) {
  DiseasesRecord d;
  // A count beyond what the record can hold reads as the seven it holds.
  const int n = std::min<int>(r.bytes[1], kMaxDiseases);
  for (int i = 0; i < n; ++i)
    d.diseases.push_back({getKey(r, 2 + 4 * i), r.bytes[static_cast<std::size_t>(5 + 4 * i)]});
  return d;
}

SimRecord SummaryRecord::encode(const std::uint8_t* block) const {
  SimRecord r = withType(simrecord::summary);
  r.bytes[1] = testCase;
  putKey(r, 2, simulatedDisease);
  toRecord(r, 8, block, 8, 2);
  toRecord(r, 10, block, 0, 4);
  toRecord(r, 14, block, 4, 4);
  toRecord(r, 18, block, 48, 2);
  toRecord(r, 20, block, 40, 4);
  toRecord(r, 24, block, 44, 4);
  putF(r, 28, hypothesisScore);
  return r;
}

SummaryRecord SummaryRecord::decode(const SimRecord& r, std::uint8_t* block) {
  SummaryRecord s;
  s.testCase = r.bytes[1];
  s.simulatedDisease = getKey(r, 2);
  s.hypothesisScore = getF(r, 28);
  toBlock(r, 8, block, 8, 2);
  toBlock(r, 10, block, 0, 4);
  toBlock(r, 14, block, 4, 4);
  toBlock(r, 18, block, 48, 2);
  toBlock(r, 20, block, 40, 4);
  toBlock(r, 24, block, 44, 4);
  return s;
}

SimRecord encodeTotalsRecord(float testCharge, const std::uint8_t* block) {
  SimRecord r = withType(simrecord::totals);
  // The charge as a word; a charge beyond its range keeps the largest word rather than wrapping.
  const float charge = std::isfinite(testCharge) ? std::clamp(testCharge, -32768.0f, 32767.0f) : 0.0f;
  le::putS16(r.bytes.data() + 2, static_cast<std::int16_t>(charge));
  toRecord(r, 4, block, 18, 2);
  toRecord(r, 6, block, 14, 4);
  toRecord(r, 10, block, 28, 2);
  toRecord(r, 12, block, 24, 4);
  toRecord(r, 16, block, 38, 2);
  toRecord(r, 18, block, 34, 4);
  toRecord(r, 22, block, 54, 4);
  return r;
}

std::int16_t decodeTotalsRecord(const SimRecord& r, std::uint8_t* block) {
  toBlock(r, 4, block, 18, 2);
  toBlock(r, 6, block, 14, 4);
  toBlock(r, 10, block, 28, 2);
  toBlock(r, 12, block, 24, 4);
  toBlock(r, 16, block, 38, 2);
  toBlock(r, 18, block, 34, 4);
  toBlock(r, 22, block, 54, 4);
  // The averages: total / count, 0 when the total is 0 (or, in a damaged file, the count).
  for (int average : {10, 20, 30}) {
    const float total = le::f32(block + average + 4);
    const std::uint16_t count = le::u16(block + average + 8);
    le::putF32(block + average, total == 0.0f || count == 0 ? 0.0f : total / count);
  }
  return le::s16(r.bytes.data() + 2);
}

SimRecord encodeCommentsRecord(std::int16_t length) {
  SimRecord r = withType(simrecord::comments);
  le::putS16(r.bytes.data() + 2, length);
  return r;
}

std::int16_t commentsLength(const SimRecord& r) { return le::s16(r.bytes.data() + 2); }

}  // namespace zorad
