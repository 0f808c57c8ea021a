// The state of the one open case as the tables beside it see it: the patient, how the case is
// worked, the chief complaint, the finding list with its answers, the selected hypothesis, the
// test charge and the comments. The finding list lives in the 10,000-byte work block taken at
// start-up (500 entries of 20 bytes, the layout the case files, the selection buffer and the
// minimal differential's snapshots share). The operations on the case are in case/case_record.h.
#pragma once

#include <cstdint>
#include <string>

namespace zorad {

enum class AnswerClass : std::uint8_t {
  Yes = 0,
  No = 1,
  Unknown = 2,
  Neutral = 3,
  Value = 4,
  Removed = 100,
};

// One entry of a finding list, as it stands in its 20 bytes:
//   0 s16 codeIndex, 2 float value, 6 u8 entryFlag, 7 u8 answerClass, 8 char[10] valueText,
//   18 u8 scoreCategory, 19 u8 scoreValue.
struct FindingEntry {
  static constexpr int kSize = 20;
  static constexpr int kValueTextBytes = 10;

  std::int16_t codeIndex = 0;
  float value = 0.0f;
  std::uint8_t entryFlag = 0;
  std::uint8_t answerClass = 0;
  char valueText[kValueTextBytes] = {};
  std::uint8_t scoreCategory = 0;
  std::uint8_t scoreValue = 0;

  AnswerClass cls() const { return static_cast<AnswerClass>(answerClass); }
  void setClass(AnswerClass c) { answerClass = static_cast<std::uint8_t>(c); }
  // Copies at most 9 characters and the terminator.
  void setValueText(const std::string& text);

  static FindingEntry read(const std::uint8_t* bytes);
  void write(std::uint8_t* bytes) const;
};

// A list of finding entries over a block of 20-byte records (the case's finding list, the
// selection buffer, the set-aside findings).
struct FindingList {
  static constexpr int kCapacity = 500;

  std::uint8_t* block = nullptr;  // kCapacity * 20 bytes
  std::int16_t count = 0;

  bool usable() const { return block != nullptr; }
  FindingEntry at(int i) const { return FindingEntry::read(block + i * FindingEntry::kSize); }
  void put(int i, const FindingEntry& e) { e.write(block + i * FindingEntry::kSize); }
  // False (and nothing added) when the list is full or has no block.
  bool append(const FindingEntry& e);
  void clear() { count = 0; }

  // Direct field access without copying the whole entry.
  std::int16_t codeIndexAt(int i) const;
  AnswerClass classAt(int i) const { return static_cast<AnswerClass>(block[i * FindingEntry::kSize + 7]); }
  void setClassAt(int i, AnswerClass c) { block[i * FindingEntry::kSize + 7] = static_cast<std::uint8_t>(c); }
};

struct CaseRecord {
  static constexpr int kNameLength = 255;
  static constexpr int kChiefComplaintLength = 99;
  static constexpr int kCommentBytes = 2048;

  std::string patientName;
  std::int16_t age = 56;  // what the name/age/sex dialog proposes the first time
  std::int16_t sex = 'M';
  bool critique = false;
  bool simulation = false;
  std::string chiefComplaintText;  // empty: "unspecified"
  std::uint8_t selectedHypothesis[3] = {0, 0, 0};  // "{" and two code bytes; byte 0 zero: none
  float testCharge = 0.0f;
  FindingList findings;
  FindingList setAsideFindings;  // the minimal differential's findings set aside
  std::int16_t commentLength = 0;  // counts the terminating NUL; 0: no comments
  std::string fileName;
  bool modified = false;
  bool minimalDifferentialActive = false;
};

constexpr std::int16_t kMale = 'M';    // 77
constexpr std::int16_t kFemale = 'F';  // 70

struct KbContext;

// The case's finding list, bound to the start-up work block.
FindingList& caseFindings(KbContext& s);

// What a new case clears: the finding list, the set-aside findings, the test charge, the
// selected hypothesis and the chief complaint text.
void clearCaseRecord(KbContext& s);

// The class a bare value implies (simulation replay): numeric findings always Value; else 5.0
// Yes, -1.0 Unknown, anything else No.
AnswerClass answerClassForValue(float value, bool numeric);

// Position of the entry with that code index, or -1.
int findEntry(KbContext& s, std::int16_t codeIndex);
// Marks every entry of that code Removed that was not yet; true when there was one.
bool markRemoved(KbContext& s, std::int16_t codeIndex);
// Marks every entry whose code equals the 6 bytes Removed; returns how many.
int markRemovedByCode(KbContext& s, const std::uint8_t* code);
// Some entry sharing the code's first two bytes has a class other than Unknown.
bool hasAnsweredSibling(KbContext& s, std::int16_t codeIndex);

// The rebuild run whenever the patient data are refreshed: drops Removed entries, refreshes the
// others from their codes (not while a minimal differential is active) and sorts by code index.
void rebuildFindingList(KbContext& s);

// Brings the valueText of the five entries from start up to date (numeric findings only).
void refreshValueTexts(KbContext& s, int start);

}  // namespace zorad
