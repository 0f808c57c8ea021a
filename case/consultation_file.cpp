#include "case/consultation_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "case/case_file_io.h"
#include "case/case_record.h"
#include "case/code_update.h"
#include "case/differential.h"
#include "inference/propagation.h"
#include "kb/descriptions.h"
#include "kb/format.h"
#include "kb/le_bytes.h"
#include "case/case_context.h"

namespace zorad {
namespace {

constexpr int kNameField = 40;
constexpr int kComplaintField = 100;
constexpr int kAgeField = 4;

void putText(std::uint8_t* at, const std::string& text, int field) {
  std::memcpy(at, text.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(field - 1)));
}

// The text of a NUL-terminated field; false when the field holds no NUL.
bool getText(const std::uint8_t* at, int field, std::string& out) {
  const void* nul = std::memchr(at, 0, static_cast<std::size_t>(field));
  if (!nul) return false;
  out.assign(reinterpret_cast<const char*>(at), static_cast<const std::uint8_t*>(nul) - at);
  return true;
}

bool validClass(std::uint8_t c) { return c <= static_cast<std::uint8_t>(AnswerClass::Value) || c == 100; }

}  // namespace

std::vector<std::uint8_t> encodeConsultationFile(const ConsultationFile& f) {
  const std::size_t n = f.findings.size();
  const std::size_t comments = f.comments.size();
  std::vector<std::uint8_t> b(kConsultationHeaderBytes + kConsultationFindingBytes * n +
                                  kConsultationDifferentialBytes + 2 + comments,
                              0);
  putText(b.data(), f.patientName, kNameField);
  putText(b.data() + 40, f.chiefComplaint, kComplaintField);
  putText(b.data() + 140, f.ageText, kAgeField);
  le::putS16(b.data() + 144, f.sex);
  le::putS16(b.data() + 146, static_cast<std::int16_t>(n));
  le::putU16(b.data() + 148, f.hypothesis[0]);
  le::putU16(b.data() + 150, f.hypothesis[1]);
  std::uint8_t* p = b.data() + kConsultationHeaderBytes;
  for (const ConsultationFinding& r : f.findings) {
    std::memcpy(p, r.code.bytes, 8);
    le::putF32(p + 8, r.value);
    le::putS32(p + 12, r.descriptionOffset);
    p[16] = r.entryFlag;
    p[17] = r.answerClass;
    p += kConsultationFindingBytes;
  }
  for (int i = 0; i < kDifferentialSlots; ++i) {
    std::memcpy(p + 8 * i, f.topFrames[static_cast<std::size_t>(i)].bytes, 8);
    le::putF32(p + 40 + 4 * i, f.topProbabilities[static_cast<std::size_t>(i)]);
  }
  p += kConsultationDifferentialBytes;
  le::putS16(p, static_cast<std::int16_t>(comments));
  if (comments) std::memcpy(p + 2, f.comments.data(), comments);
  return b;
}

bool decodeConsultationFile(const std::vector<std::uint8_t>& b, ConsultationFile& out, std::string& problem) {
  const std::size_t size = b.size();
  if (size < kConsultationHeaderBytes + kConsultationDifferentialBytes + 2) {
    problem = "the file is shorter than the header of a consultation case";
    return false;
  }
  ConsultationFile f;
  const std::int16_t n = le::s16(b.data() + 146);
  if (n < 0 || n > FindingList::kCapacity) {
    problem = "it claims " + std::to_string(n) + " findings, where a case holds at most 500";
    return false;
  }
  const std::size_t tail = kConsultationHeaderBytes + kConsultationFindingBytes * static_cast<std::size_t>(n) +
                           kConsultationDifferentialBytes;
  if (size < tail + 2) {
    problem = "the file ends before its " + std::to_string(n) + " findings and the differential";
    return false;
  }
  const std::int16_t length = le::s16(b.data() + tail);
  if (length < 0 || length > static_cast<int>(kCommentBytes)) {
    problem = "its comments length " + std::to_string(length) + " is beyond the 2048 bytes a case keeps";
    return false;
  }
  const std::size_t expected = tail + 2 + static_cast<std::size_t>(length);
  if (size < expected) {
    problem = "the file ends inside its comments";
    return false;
  }
  if (size > expected) {
    problem = "the file holds " + std::to_string(size - expected) + " bytes more than its counts say";
    return false;
  }
  // The name and the age end in a NUL at their last byte whatever their length.
  if (b[kNameField - 1] != 0 || !getText(b.data(), kNameField, f.patientName)) {
    problem = "the patient's name is not terminated";
    return false;
  }
  if (!getText(b.data() + 40, kComplaintField, f.chiefComplaint)) {
    problem = "the chief complaint is not terminated";
    return false;
  }
  if (b[140 + kAgeField - 1] != 0 || !getText(b.data() + 140, kAgeField, f.ageText) ||
      f.ageText.find_first_not_of("0123456789") != std::string::npos) {
    problem = "the age is not a number of at most three digits";
    return false;
  }
  f.sex = le::s16(b.data() + 144);
  if (f.sex != kMale && f.sex != kFemale) {
    problem = "the sex is neither male nor female";
    return false;
  }
  const std::uint16_t h1 = le::u16(b.data() + 148), h2 = le::u16(b.data() + 150);
  if (h1 > 255 || h2 > 255) {
    problem = "the selected hypothesis is not a frame's code";
    return false;
  }
  f.hypothesis[0] = static_cast<std::uint8_t>(h1);
  f.hypothesis[1] = static_cast<std::uint8_t>(h2);
  const std::uint8_t* p = b.data() + kConsultationHeaderBytes;
  for (int i = 0; i < n; ++i, p += kConsultationFindingBytes) {
    ConsultationFinding r;
    std::memcpy(r.code.bytes, p, 8);
    r.value = le::f32(p + 8);
    r.descriptionOffset = le::s32(p + 12);
    r.entryFlag = p[16];
    r.answerClass = p[17];
    if (!validClass(r.answerClass) || !std::isfinite(r.value)) {
      problem = "finding " + std::to_string(i + 1) + " holds no valid answer";
      return false;
    }
    f.findings.push_back(r);
  }
  for (int i = 0; i < kDifferentialSlots; ++i) {
    std::memcpy(f.topFrames[static_cast<std::size_t>(i)].bytes, p + 8 * i, 8);
    f.topProbabilities[static_cast<std::size_t>(i)] = le::f32(p + 40 + 4 * i);
  }
  if (length > 0) {
    if (b[expected - 1] != 0) {
      problem = "its comments are not terminated";
      return false;
    }
    f.comments.assign(reinterpret_cast<const char*>(b.data() + tail + 2), static_cast<std::size_t>(length));
  }
  out = std::move(f);
  return true;
}

ConsultationFile consultationOfCase(CaseContext& s) {
  const CaseRecord& r = s.caseRecord;
  KnowledgeBase& kb = s.kb;
  ConsultationFile f;
  f.patientName = r.patientName.substr(0, kConsultationNameLength);
  f.chiefComplaint = r.chiefComplaintText.substr(0, CaseRecord::kChiefComplaintLength);
  // The field keeps the first three digits; no reader gives a negative age, and none may
  // reach the file, which would not open again.
  f.ageText = std::to_string(std::max<int>(r.age, 0)).substr(0, 3);
  f.sex = r.sex;
  if (r.selectedHypothesis[0] != 0) {
    f.hypothesis[0] = r.selectedHypothesis[1];
    f.hypothesis[1] = r.selectedHypothesis[2];
  }
  const FindingList& list = caseFindings(s);
  for (int i = 0; list.usable() && i < list.count; ++i) {
    const FindingEntry e = list.at(i);
    ConsultationFinding c;
    c.code = kb.getCode(e.codeIndex);
    c.value = e.value;
    c.descriptionOffset = descriptionOffset(s, e.codeIndex);
    c.entryFlag = e.entryFlag;
    c.answerClass = e.answerClass;
    f.findings.push_back(c);
  }
  rankFrames(s);
  for (int i = 0; i < kDifferentialSlots && i < frameListCount(s); ++i) {
    const RankEntry e = frameListEntry(s, i);
    const std::int16_t code = kb.findCode(kb.frameKey(e.frameIndex), 3);
    if (code >= 0) f.topFrames[static_cast<std::size_t>(i)] = kb.getCode(code);
    f.topProbabilities[static_cast<std::size_t>(i)] = e.probability;
  }
  const int length = std::min<int>(r.commentLength, static_cast<int>(kCommentBytes));
  if (length > 0 && s.work.comment) {
    f.comments.assign(reinterpret_cast<const char*>(s.work.comment), static_cast<std::size_t>(length));
    f.comments.back() = '\0';
  }
  return f;
}

bool writeConsultationFile(CaseContext& s, const std::filesystem::path& path) {
  // The list as the patient windows show it (rebuilt, in code order), whoever saves: the windows
  // have rebuilt it already, zorad-cli has not, and the same case gives the same file.
  rebuildFindingList(s);
  if (!writeCaseFile(s, path, encodeConsultationFile(consultationOfCase(s)))) return false;
  s.caseRecord.modified = false;
  return true;
}

int readConsultationFile(CaseContext& s, const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes;
  if (!readCaseFile(s, path, bytes)) return 0;
  ConsultationFile f;
  std::string problem;
  if (!decodeConsultationFile(bytes, f, problem)) {
    reportDamagedCaseFile(s, path, kCaseNotPresent, problem);
    return 0;
  }

  // From here on the file is sound: the case is begun anew with it.
  if (!resetCase(s, true)) return -1;
  CaseRecord& r = s.caseRecord;
  r.simulation = false;
  r.fileName.clear();
  enterNewCaseDemographics(s, f.patientName, ageFromText(f.ageText), f.sex, false);
  r.chiefComplaintText = f.chiefComplaint;
  std::memset(r.selectedHypothesis, 0, sizeof r.selectedHypothesis);
  if (f.hypothesis[0] != 0) {
    r.selectedHypothesis[0] = kFrameCodeByte;
    r.selectedHypothesis[1] = f.hypothesis[0];
    r.selectedHypothesis[2] = f.hypothesis[1];
  }
  r.testCharge = 0.0f;
  r.commentLength = 0;
  if (!f.comments.empty() && s.work.comment) {
    std::memcpy(s.work.comment, f.comments.data(), f.comments.size());
    r.commentLength = static_cast<std::int16_t>(f.comments.size());
  }

  FindingList& list = caseFindings(s);
  for (const ConsultationFinding& c : f.findings) {
    const std::int16_t code = resolveCode(s, c.code.bytes);
    if (code < 0) continue;
    FindingEntry e;
    e.codeIndex = code;
    e.value = c.value;
    e.entryFlag = c.entryFlag;
    e.answerClass = c.answerClass;
    e.setValueText(formatTrimmed(c.value, 9));
    list.append(e);
  }
  if (!replayFindingListWithCursor(s)) {
    s.messenger.showInfo(kCaseProblem);
    r.modified = false;
    return -1;
  }
  r.fileName = path.string();
  r.modified = false;
  return 1;
}

}  // namespace zorad
