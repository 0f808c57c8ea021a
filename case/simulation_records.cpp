#include "case/simulation_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <type_traits>
#include <variant>

#include "kb/le_bytes.h"

namespace zorad {
namespace {

SimRecord withType(std::uint8_t type) {
  SimRecord r;
  r.bytes[0] = type;
  return r;
}

// A byte field kept in a 16-bit word of the record.
template <class R>
struct WordOf {
  std::uint8_t R::*member;
};

// One field of a record type: its offset and the member it holds. Each type's table is read by
// both encode and decode, so that an offset is written once.
template <class R>
struct Field {
  int at;
  std::variant<std::uint8_t R::*, WordOf<R>, std::int16_t R::*, float R::*, FrameKey R::*, CodeRecord R::*> member;
};

void put(std::uint8_t* p, std::uint8_t v) { *p = v; }
void put(std::uint8_t* p, std::int16_t v) { le::putS16(p, v); }
void put(std::uint8_t* p, float v) { le::putF32(p, v); }
void put(std::uint8_t* p, const FrameKey& k) { std::memcpy(p, k.data(), k.size()); }
void put(std::uint8_t* p, const CodeRecord& c) { std::memcpy(p, c.bytes, sizeof c.bytes); }

void get(const std::uint8_t* p, std::uint8_t& v) { v = *p; }
void get(const std::uint8_t* p, std::int16_t& v) { v = le::s16(p); }
void get(const std::uint8_t* p, float& v) { v = le::f32(p); }
void get(const std::uint8_t* p, FrameKey& k) { std::memcpy(k.data(), p, k.size()); }
void get(const std::uint8_t* p, CodeRecord& c) { std::memcpy(c.bytes, p, sizeof c.bytes); }

// Writes the fields of value into the record's bytes from base on.
template <class R>
void encodeFields(SimRecord& r, int base, const R& value, std::type_identity_t<std::span<const Field<R>>> fields) {
  for (const Field<R>& f : fields) {
    std::uint8_t* p = r.bytes.data() + base + f.at;
    std::visit(
        [&](auto member) {
          if constexpr (std::is_same_v<decltype(member), WordOf<R>>)
            le::putU16(p, value.*(member.member));
          else
            put(p, value.*member);
        },
        f.member);
  }
}

template <class R>
void decodeFields(const SimRecord& r, int base, R& value, std::type_identity_t<std::span<const Field<R>>> fields) {
  for (const Field<R>& f : fields) {
    const std::uint8_t* p = r.bytes.data() + base + f.at;
    std::visit(
        [&](auto member) {
          if constexpr (std::is_same_v<decltype(member), WordOf<R>>)
            value.*(member.member) = static_cast<std::uint8_t>(le::u16(p));
          else
            get(p, value.*member);
        },
        f.member);
  }
}

// Bytes of the score block a trailer record carries: at `at` in the record, from `from` in the
// block.
struct BlockSpan {
  int at, from, n;
};

void blockToRecord(SimRecord& r, const std::uint8_t* block, std::span<const BlockSpan> spans) {
  for (const BlockSpan& s : spans) std::memcpy(r.bytes.data() + s.at, block + s.from, static_cast<std::size_t>(s.n));
}
void recordToBlock(const SimRecord& r, std::uint8_t* block, std::span<const BlockSpan> spans) {
  for (const BlockSpan& s : spans) std::memcpy(block + s.from, r.bytes.data() + s.at, static_cast<std::size_t>(s.n));
}

// --- the layouts ---

const Field<CaseStartRecord> kCaseStartFields[] = {
    {2, &CaseStartRecord::chiefComplaint},
    {10, &CaseStartRecord::age},
    {12, &CaseStartRecord::sex},
    {31, &CaseStartRecord::nameIndex},
};

const Field<RequestRecord> kRequestFields[] = {
    {1, &RequestRecord::hypothesis}, {4, &RequestRecord::scoreCategory}, {5, &RequestRecord::scoreValue},
    {8, &RequestRecord::finding},    {16, &RequestRecord::value},        {20, &RequestRecord::proposed},
    {28, &RequestRecord::proposedScore},
};

const Field<HypothesisRecord> kHypothesisFields[] = {
    {4, &HypothesisRecord::hypothesisScore}, {8, &HypothesisRecord::hypothesis},
    {16, &HypothesisRecord::closeness},      {20, &HypothesisRecord::topDisease},
    {28, &HypothesisRecord::topProbability},
};

// The type byte is the record's own.
const Field<GivenFindingRecord> kGivenFindingFields[] = {
    {0, &GivenFindingRecord::type},
    {4, &GivenFindingRecord::finding},
    {12, &GivenFindingRecord::value},
};

// The two finding slots of types 10 and 13, the first at byte 2 and the second one slot later.
constexpr int kFirstSlotAt = 2;
constexpr int kHiddenSlotBytes = 14;
constexpr int kShownSlotBytes = 12;
const Field<FindingSlot> kHiddenSlotFields[] = {
    {0, &FindingSlot::code},
    {8, WordOf<FindingSlot>{&FindingSlot::hiddenState}},
    {10, &FindingSlot::value},
};
const Field<FindingSlot> kShownSlotFields[] = {
    {0, &FindingSlot::code},
    {8, &FindingSlot::value},
};

// Type 12: the count at byte 1, then four bytes a disease from byte 2.
constexpr int kDiseaseCountAt = 1;
constexpr int kFirstDiseaseAt = 2;
constexpr int kDiseaseBytes = 4;
const Field<DiseasesRecord::Disease> kDiseaseFields[] = {
    {0, &DiseasesRecord::Disease::key},
    {3, &DiseasesRecord::Disease::passed},
};

const Field<SummaryRecord> kSummaryFields[] = {
    {1, &SummaryRecord::testCase},
    {2, &SummaryRecord::simulatedDisease},
    {28, &SummaryRecord::hypothesisScore},
};
const BlockSpan kSummaryBlock[] = {
    {8, 8, 2}, {10, 0, 4}, {14, 4, 4}, {18, 48, 2}, {20, 40, 4}, {24, 44, 4},
};

// Type 14: the test charge as a word at byte 2, then the totals.
constexpr int kTestChargeAt = 2;
const BlockSpan kTotalsBlock[] = {
    {4, 18, 2}, {6, 14, 4}, {10, 28, 2}, {12, 24, 4}, {16, 38, 2}, {18, 34, 4}, {22, 54, 4},
};

// Type 11: the comments length as a word at byte 2.
constexpr int kCommentsLengthAt = 2;

}  // namespace

SimRecord CaseStartRecord::encode() const {
  SimRecord r = withType(simrecord::caseStart);
  encodeFields(r, 0, *this, kCaseStartFields);
  return r;
}

CaseStartRecord CaseStartRecord::decode(const SimRecord& r) {
  CaseStartRecord c;
  decodeFields(r, 0, c, kCaseStartFields);
  return c;
}

SimRecord RequestRecord::encode() const {
  SimRecord r = withType(simrecord::request);
  encodeFields(r, 0, *this, kRequestFields);
  return r;
}

RequestRecord RequestRecord::decode(const SimRecord& r) {
  RequestRecord q;
  decodeFields(r, 0, q, kRequestFields);
  return q;
}

SimRecord HypothesisRecord::encode() const {
  SimRecord r = withType(simrecord::hypothesis);
  encodeFields(r, 0, *this, kHypothesisFields);
  return r;
}

HypothesisRecord HypothesisRecord::decode(const SimRecord& r) {
  HypothesisRecord h;
  decodeFields(r, 0, h, kHypothesisFields);
  return h;
}

SimRecord GivenFindingRecord::encode() const {
  SimRecord r;
  encodeFields(r, 0, *this, kGivenFindingFields);
  return r;
}

GivenFindingRecord GivenFindingRecord::decode(const SimRecord& r) {
  GivenFindingRecord g;
  decodeFields(r, 0, g, kGivenFindingFields);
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

namespace {

struct SlotLayout {
  int bytes;
  std::span<const Field<FindingSlot>> fields;
};

SlotLayout slotLayout(std::uint8_t type) {
  if (type == simrecord::hiddenPatient) return {kHiddenSlotBytes, kHiddenSlotFields};
  return {kShownSlotBytes, kShownSlotFields};
}

}  // namespace

SimRecord SlotPairRecord::encode() const {
  SimRecord r = withType(type);
  const SlotLayout layout = slotLayout(type);
  for (int s = 0; s < 2; ++s) {
    const FindingSlot& slot = s == 0 ? a : b;
    if (!slot.empty()) encodeFields(r, kFirstSlotAt + layout.bytes * s, slot, layout.fields);
  }
  return r;
}

SlotPairRecord SlotPairRecord::decode(const SimRecord& r) {
  SlotPairRecord p;
  p.type = r.type();
  const SlotLayout layout = slotLayout(p.type);
  for (int s = 0; s < 2; ++s) decodeFields(r, kFirstSlotAt + layout.bytes * s, s == 0 ? p.a : p.b, layout.fields);
  return p;
}

SimRecord DiseasesRecord::encode() const {
  SimRecord r = withType(simrecord::diseases);
  const int n = std::min<int>(static_cast<int>(diseases.size()), kMaxDiseases);
  r.bytes[kDiseaseCountAt] = static_cast<std::uint8_t>(n);
  for (int i = 0; i < n; ++i)
    encodeFields(r, kFirstDiseaseAt + kDiseaseBytes * i, diseases[static_cast<std::size_t>(i)], kDiseaseFields);
  return r;
}

DiseasesRecord DiseasesRecord::decode(const SimRecord& r) {
  DiseasesRecord d;
  // A count beyond what the record can hold reads as the seven it holds.
  const int n = std::min<int>(r.bytes[kDiseaseCountAt], kMaxDiseases);
  d.diseases.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    decodeFields(r, kFirstDiseaseAt + kDiseaseBytes * i, d.diseases[static_cast<std::size_t>(i)], kDiseaseFields);
  return d;
}

SimRecord SummaryRecord::encode(const std::uint8_t* block) const {
  SimRecord r = withType(simrecord::summary);
  encodeFields(r, 0, *this, kSummaryFields);
  blockToRecord(r, block, kSummaryBlock);
  return r;
}

SummaryRecord SummaryRecord::decode(const SimRecord& r, std::uint8_t* block) {
  SummaryRecord s;
  decodeFields(r, 0, s, kSummaryFields);
  recordToBlock(r, block, kSummaryBlock);
  return s;
}

SimRecord encodeTotalsRecord(float testCharge, const std::uint8_t* block) {
  SimRecord r = withType(simrecord::totals);
  // The charge as a word; a charge beyond its range keeps the largest word rather than wrapping.
  const float charge = std::isfinite(testCharge) ? std::clamp(testCharge, -32768.0f, 32767.0f) : 0.0f;
  le::putS16(r.bytes.data() + kTestChargeAt, static_cast<std::int16_t>(charge));
  blockToRecord(r, block, kTotalsBlock);
  return r;
}

std::int16_t decodeTotalsRecord(const SimRecord& r, std::uint8_t* block) {
  recordToBlock(r, block, kTotalsBlock);
  // The averages: total / count, 0 when the total is 0 (or, in a damaged file, the count).
  for (int average : {10, 20, 30}) {
    const float total = le::f32(block + average + 4);
    const std::uint16_t count = le::u16(block + average + 8);
    le::putF32(block + average, total == 0.0f || count == 0 ? 0.0f : total / count);
  }
  return le::s16(r.bytes.data() + kTestChargeAt);
}

SimRecord encodeCommentsRecord(std::int16_t length) {
  SimRecord r = withType(simrecord::comments);
  le::putS16(r.bytes.data() + kCommentsLengthAt, length);
  return r;
}

std::int16_t commentsLength(const SimRecord& r) { return le::s16(r.bytes.data() + kCommentsLengthAt); }

}  // namespace zorad
