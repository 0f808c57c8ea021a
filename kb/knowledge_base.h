// The loaded knowledge-base tables and the accessors every other module reaches them through.
// Each file is one block of little-endian records addressed by index; the tables double as the
// run-time state of the case (finding statuses and values, item states, frame closeness).
// The loader checks every index the knowledge base holds, so accessors need not.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "kb/le_bytes.h"
#include "kb/records.h"

namespace zorad {

// One loaded file: a registered block of size + 1 bytes.
struct KbTable {
  std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
  bool loaded() const { return data != nullptr; }
};

// A code as the case files keep it: its six bytes, its valueKind and its codeDepth.
struct CodeRecord {
  std::uint8_t bytes[8];
};

using Code = std::array<std::uint8_t, kCodeSize>;

// Unsigned byte-wise comparison of the first length bytes: 0 when equal, else key - record at
// the first differing byte.
int compareKeyBytes(const std::uint8_t* key, const std::uint8_t* record, int length);

// The levels of a code: its bytes up to the first zero, at most six.
inline int codeLevels(const std::uint8_t* code) {
  int n = 0;
  while (n < kCodeSize && code[n] != 0) ++n;
  return n;
}

// Binary search over fixed-size records: the index of a record whose first keyLength bytes equal
// the key, else -(insertion point + 1).
std::int32_t searchRecords(const std::uint8_t* base, std::int32_t lowest, std::int32_t highest,
                           std::int32_t recordSize, const std::uint8_t* key, int keyLength);

// Number of significant bytes: the first i in 1..5 with byte i zero, else 6.
int codeLength(const std::uint8_t* code);

struct KnowledgeBase {
  // The sixteen start-up tables, in load order.
  KbTable dcode, dfcost, dvalue, dcaller, itemnum, itemindx, itemflag, itemsens, itemspec, pcode,
      ifinfo, bininfo, codetxt, framekey, dtrelkey, dtreltxt;

  std::int32_t codeCount = 0;
  std::int32_t slotCount = 0;
  std::int32_t frameCount = 0;
  std::int32_t relationKeyCount = 0;
  std::int32_t pcodeLastOffset = -1;

  // The fixed codes, negative when absent.
  std::int16_t ageCode = -1;
  std::int16_t sexCode = -1;
  std::int16_t maleCode = -1;
  std::int16_t femaleCode = -1;

  // The sixteen tables by load position.
  KbTable* table(int position);

  // --- searches ---
  std::int16_t findCode(const std::uint8_t* key, int keyLength) const;
  std::int16_t findFrame(const std::uint8_t* code) const;
  std::int16_t frameOfCode(std::int16_t codeIndex) const { return findFrame(codeBytes(codeIndex)); }
  std::int32_t findRelationKey(std::int16_t codeIndex) const;
  // The slot of frame whose itemNumber equals the number, or -1.
  std::int32_t slotOfItem(std::int16_t frame, std::uint8_t itemNumber) const;

  // --- dcode ---
  CodeRecord getCode(std::int16_t i) const {
    CodeRecord r;
    std::memcpy(r.bytes, dcode.data + i * rec::dcode, kCodeSize);
    r.bytes[6] = valueKind(i);
    r.bytes[7] = codeDepth(i);
    return r;
  }
  const std::uint8_t* codeBytes(std::int16_t i) const { return dcode.data + i * rec::dcode; }

  // --- dfcost ---
  std::uint8_t valueKind(std::int16_t i) const { return at(dfcost, i, rec::dfcost)[rec::dfcostValueKind]; }
  std::uint8_t codeDepth(std::int16_t i) const { return at(dfcost, i, rec::dfcost)[rec::dfcostCodeDepth]; }
  std::int16_t testCost(std::int16_t i) const { return le::s16(at(dfcost, i, rec::dfcost) + rec::dfcostTestCost); }
  void setTestCost(std::int16_t i, std::int16_t v) { le::putS16(at(dfcost, i, rec::dfcost) + rec::dfcostTestCost, v); }
  void setCodeDepth(std::int16_t i, std::uint8_t v) { at(dfcost, i, rec::dfcost)[rec::dfcostCodeDepth] = v; }

  // --- dvalue ---
  std::uint8_t codeStatus(std::int16_t i) const { return at(dvalue, i, rec::dvalue)[rec::dvalueStatus]; }
  std::uint8_t codeFlags(std::int16_t i) const { return at(dvalue, i, rec::dvalue)[rec::dvalueFlags]; }
  float codeValue(std::int16_t i) const { return le::f32(at(dvalue, i, rec::dvalue) + rec::dvalueValue); }
  void setCodeStatus(std::int16_t i, std::uint8_t v) { at(dvalue, i, rec::dvalue)[rec::dvalueStatus] = v; }
  void setCodeFlags(std::int16_t i, std::uint8_t v) { at(dvalue, i, rec::dvalue)[rec::dvalueFlags] = v; }
  void setCodeValue(std::int16_t i, float v) { le::putF32(at(dvalue, i, rec::dvalue) + rec::dvalueValue, v); }

  // --- dcaller / codetxt ---
  std::int16_t callerCount(std::int16_t i) const { return le::s16(at(dcaller, i, rec::dcaller) + rec::dcallerCount); }
  std::int32_t callerListOffset(std::int16_t i) const { return le::s32(at(dcaller, i, rec::dcaller) + rec::dcallerOffset); }
  const std::uint8_t* codeTextAt(std::int32_t offset) const { return codetxt.data + offset; }
  // The n-th item reference of a code's caller list.
  const std::uint8_t* callerEntry(std::int16_t i, int n) const {
    return codetxt.data + callerListOffset(i) + n * rec::callerEntry;
  }

  // --- itemnum / itemindx ---
  std::uint8_t itemNumber(std::int32_t s) const { return at(itemnum, s, rec::itemnum)[rec::itemnumNumber]; }
  std::uint8_t itemGroupSize(std::int32_t s) const { return at(itemnum, s, rec::itemnum)[rec::itemnumGroupSize]; }
  std::int16_t itemDetailIndex(std::int32_t s) const { return le::s16(at(itemnum, s, rec::itemnum) + rec::itemnumDetail); }
  std::int16_t itemCodeIndex(std::int32_t s) const { return le::s16(at(itemindx, s, rec::itemindx)); }

  // --- itemflag ---
  std::uint8_t itemState(std::int32_t s) const { return at(itemflag, s, rec::itemflag)[rec::itemflagState]; }
  std::uint8_t itemGroupLink(std::int32_t s) const { return at(itemflag, s, rec::itemflag)[rec::itemflagGroupLink]; }
  std::uint8_t itemOnceFlag(std::int32_t s) const { return at(itemflag, s, rec::itemflag)[rec::itemflagOnce]; }
  void setItemState(std::int32_t s, std::uint8_t v) { at(itemflag, s, rec::itemflag)[rec::itemflagState] = v; }
  void setItemGroupLink(std::int32_t s, std::uint8_t v) { at(itemflag, s, rec::itemflag)[rec::itemflagGroupLink] = v; }
  void setItemOnceFlag(std::int32_t s, std::uint8_t v) { at(itemflag, s, rec::itemflag)[rec::itemflagOnce] = v; }

  // --- itemsens / itemspec ---
  float itemTPR(std::int32_t s) const { return le::f32(at(itemsens, s, rec::itemsens)); }
  float itemFPR(std::int32_t s) const { return le::f32(at(itemspec, s, rec::itemspec)); }
  void setItemTPR(std::int32_t s, float v) { le::putF32(at(itemsens, s, rec::itemsens), v); }
  void setItemFPR(std::int32_t s, float v) { le::putF32(at(itemspec, s, rec::itemspec), v); }

  // --- ifinfo ---
  std::uint8_t condOperator(std::int32_t c) const { return at(ifinfo, c, rec::ifinfo)[rec::ifinfoOperator]; }
  std::uint8_t condOperator2(std::int32_t c) const { return at(ifinfo, c, rec::ifinfo)[rec::ifinfoOperator2]; }
  float condValue(std::int32_t c) const { return le::f32(at(ifinfo, c, rec::ifinfo) + rec::ifinfoValue); }
  float condValue2(std::int32_t c) const { return le::f32(at(ifinfo, c, rec::ifinfo) + rec::ifinfoValue2); }
  std::int32_t conditionCount() const { return static_cast<std::int32_t>(ifinfo.size / rec::ifinfo); }

  // --- bininfo ---
  float binLowerBound(std::int32_t b) const { return le::f32(at(bininfo, b, rec::bininfo) + rec::bininfoLower); }
  float binTPR(std::int32_t b) const { return le::f32(at(bininfo, b, rec::bininfo) + rec::bininfoTPR); }
  float binFPR(std::int32_t b) const { return le::f32(at(bininfo, b, rec::bininfo) + rec::bininfoFPR); }
  std::int32_t binCount() const { return static_cast<std::int32_t>(bininfo.size / rec::bininfo); }

  // --- pcode ---
  const std::uint8_t* pcodeAt(std::int32_t offset) const { return pcode.data + offset; }

  // --- framekey ---
  const std::uint8_t* frameKey(std::int16_t f) const { return at(framekey, f, rec::framekey) + rec::framekeyKey; }
  std::uint8_t frameKind(std::int16_t f) const { return at(framekey, f, rec::framekey)[rec::framekeyKind]; }
  std::uint8_t frameUserSetting(std::int16_t f) const { return at(framekey, f, rec::framekey)[rec::framekeyUserSetting]; }
  std::uint8_t frameItemCount(std::int16_t f) const { return at(framekey, f, rec::framekey)[rec::framekeyItemCount]; }
  std::uint16_t frameFirstSlot(std::int16_t f) const { return le::u16(at(framekey, f, rec::framekey) + rec::framekeyFirstSlot); }
  float treatmentThreshold(std::int16_t f) const { return le::f32(at(framekey, f, rec::framekey) + rec::framekeyThreshold); }
  float framePrior(std::int16_t f) const { return le::f32(at(framekey, f, rec::framekey) + rec::framekeyPriorOrPcode); }
  std::int32_t framePcodeOffset(std::int16_t f) const { return le::s32(at(framekey, f, rec::framekey) + rec::framekeyPriorOrPcode); }
  std::int16_t frameCodeIndex(std::int16_t f) const { return le::s16(at(framekey, f, rec::framekey) + rec::framekeyCodeIndex); }
  float closenessToTrue(std::int16_t f) const { return le::f32(at(framekey, f, rec::framekey) + rec::framekeyCTT); }
  float closenessToFalse(std::int16_t f) const { return le::f32(at(framekey, f, rec::framekey) + rec::framekeyCTF); }
  float previousClosenessToTrue(std::int16_t f) const { return le::f32(at(framekey, f, rec::framekey) + rec::framekeyPrevCTT); }
  float previousClosenessToFalse(std::int16_t f) const { return le::f32(at(framekey, f, rec::framekey) + rec::framekeyPrevCTF); }
  void setFrameUserSetting(std::int16_t f, std::uint8_t v) { at(framekey, f, rec::framekey)[rec::framekeyUserSetting] = v; }
  void setFramePrior(std::int16_t f, float v) { le::putF32(at(framekey, f, rec::framekey) + rec::framekeyPriorOrPcode, v); }
  void setClosenessToTrue(std::int16_t f, float v) { le::putF32(at(framekey, f, rec::framekey) + rec::framekeyCTT, v); }
  void setClosenessToFalse(std::int16_t f, float v) { le::putF32(at(framekey, f, rec::framekey) + rec::framekeyCTF, v); }
  void setPreviousClosenessToTrue(std::int16_t f, float v) { le::putF32(at(framekey, f, rec::framekey) + rec::framekeyPrevCTT, v); }
  void setPreviousClosenessToFalse(std::int16_t f, float v) { le::putF32(at(framekey, f, rec::framekey) + rec::framekeyPrevCTF, v); }

  // --- dtrelkey / dtreltxt ---
  std::int16_t relationKey(std::int32_t r) const { return le::s16(at(dtrelkey, r, rec::dtrelkey) + rec::dtrelkeyKey); }
  std::uint8_t relationType(std::int32_t r) const { return at(dtrelkey, r, rec::dtrelkey)[rec::dtrelkeyType]; }
  std::uint8_t relationCount(std::int32_t r) const { return at(dtrelkey, r, rec::dtrelkey)[rec::dtrelkeyCount]; }
  std::int16_t relationFirst(std::int32_t r) const { return le::s16(at(dtrelkey, r, rec::dtrelkey) + rec::dtrelkeyFirst); }
  std::int16_t relatedCode(std::int32_t position) const { return le::s16(at(dtreltxt, position, rec::dtreltxt)); }

  // A frame is top level when its code's flags lack the nested bit.
  bool isTopLevelFrame(std::int16_t f) const {
    return !(codeFlags(frameCodeIndex(f)) & codeflag::nestedFrame);
  }
  bool isFrameCode(std::int16_t i) const { return codeBytes(i)[0] == kFrameCodeByte; }

  // Replaces every codeDepth of 0xFF by 0.
  void normalizeCodeDepths();
  // Sets the four fixed code indexes.
  void lookUpFixedCodes();

private:
  static std::uint8_t* at(const KbTable& t, std::int32_t index, int size) { return t.data + index * size; }
};

}  // namespace zorad
