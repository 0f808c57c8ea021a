#include "case/simulation_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "case/case_file_io.h"
#include "case/consultation_file.h"
#include "kb/le_bytes.h"
#include "case/case_context.h"
#include "platform/replace_file.h"

namespace zorad {
namespace {

constexpr std::uint32_t kBufferBytes = kInteractionRecords * kSimRecordBytes;

std::filesystem::path logPath(CaseContext& s) { return s.paths.installPath(kLogFileName); }

bool appendToLog(CaseContext& s, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(logPath(s).c_str(), "ab");
  if (!f) return false;
  const bool written = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && written;
}

}  // namespace

bool createLogFile(CaseContext& s) {
  const std::filesystem::path path = logPath(s);
  if (!replaceFile(path, std::vector<std::uint8_t>{})) {
    s.messenger.showInfo(kLogCreateFailed);
    return false;
  }
  if (s.work.logPath) {
    const std::string text = path.string().substr(0, kLogPathBytes - 1);
    std::memcpy(s.work.logPath, text.c_str(), text.size() + 1);
  }
  SimulationLog& log = s.simulationLog;
  if (!log.buffer) log.buffer = s.registry.allocBlock(kBufferBytes);
  log.pending = 0;
  if (!log.buffer) {
    s.messenger.showInfo(kNoInteractionsBuffer);
    return false;
  }
  return true;
}

bool appendLogRecord(CaseContext& s, const SimRecord& record) {
  SimulationLog& log = s.simulationLog;
  if (!log.buffer) return false;
  if (log.pending == kInteractionRecords && !flushLog(s)) return false;
  std::memcpy(log.buffer + log.pending * kSimRecordBytes, record.bytes.data(), kSimRecordBytes);
  ++log.pending;
  return log.pending < kInteractionRecords || flushLog(s);
}

bool flushLog(CaseContext& s) {
  SimulationLog& log = s.simulationLog;
  if (!log.buffer || log.pending == 0) return true;
  if (!appendToLog(s, log.buffer, static_cast<std::size_t>(log.pending) * kSimRecordBytes)) return false;
  log.pending = 0;
  return true;
}

std::vector<SimRecord> readLogRecords(CaseContext& s) {
  flushLog(s);
  std::vector<SimRecord> records;
  std::FILE* f = std::fopen(logPath(s).c_str(), "rb");
  if (!f) return records;
  SimRecord r;
  while (std::fread(r.bytes.data(), 1, kSimRecordBytes, f) == kSimRecordBytes) records.push_back(r);
  std::fclose(f);
  return records;
}

void releaseLog(CaseContext& s) {
  SimulationLog& log = s.simulationLog;
  if (log.buffer) s.registry.disposeBlock(log.buffer);
  log.buffer = nullptr;
  log.pending = 0;
}

namespace {

// The record types some writer of simulation files produces (15 belongs to the trailer of
// older files and is read past).
bool knownType(std::uint8_t t) { return t == 1 || t == 2 || (t >= 6 && t <= 15); }

// Where each type keeps its floats: values, scores and probabilities, all written from finite
// numbers.
const std::vector<int>& floatOffsets(std::uint8_t type) {
  static const std::vector<int> none, request{16, 28}, hypothesis{4, 16, 28}, given{12},
      summary{10, 14, 20, 24, 28}, pair{12, 26}, initial{10, 22}, totals{6, 12, 18};
  switch (type) {
    case simrecord::request: return request;
    case simrecord::hypothesis: return hypothesis;
    case simrecord::hintFromCase:
    case simrecord::scoringHint: return given;
    case simrecord::summary: return summary;
    case simrecord::hiddenPatient: return pair;
    case simrecord::initialFindings: return initial;
    case simrecord::totals: return totals;
    default: return none;
  }
}

// What no writer produces and a saved consultation could not hold: refused, so that a file the
// program writes from it always opens again. Empty when the record is sound.
std::string recordFault(const SimRecord& r, std::size_t number) {
  const std::string which = "record " + std::to_string(number);
  for (int at : floatOffsets(r.type()))
    if (!std::isfinite(le::f32(r.bytes.data() + at))) return which + " holds a number that is not finite";
  if (r.type() == simrecord::caseStart) {
    const std::int16_t age = CaseStartRecord::decode(r).age;
    if (age < 0 || age > kMaxAge) return "the patient's age " + std::to_string(age) + " is not one of 0 to 999";
  } else if (r.type() == simrecord::hiddenPatient) {
    const SlotPairRecord p = SlotPairRecord::decode(r);
    for (const FindingSlot* slot : {&p.a, &p.b})
      if (!slot->empty() && (slot->hiddenState < status::hiddenYes || slot->hiddenState > status::hiddenValue))
        return which + " holds a hidden answer of no known kind";
  } else if (r.type() == simrecord::diseases && r.bytes[1] > DiseasesRecord::kMaxDiseases) {
    return which + " names more than seven simulated diseases";
  }
  return {};
}

}  // namespace

bool readSimulationStream(CaseContext& s, const std::filesystem::path& path, SimulationStream& out) {
  std::vector<std::uint8_t> bytes;
  if (!readCaseFile(s, path, bytes)) return false;
  SimulationStream stream;
  std::size_t at = 0;
  std::string problem;
  std::vector<std::string> dropped;  // what was left out, told to the user
  bool summary = false, commentsRead = false;
  while (problem.empty() && bytes.size() - at >= kSimRecordBytes) {
    SimRecord r;
    std::memcpy(r.bytes.data(), bytes.data() + at, kSimRecordBytes);
    if (stream.records.empty() && r.type() != simrecord::caseStart) {
      problem = "the file does not begin with the record of a case start";
      break;
    }
    // A record no writer produces (zeros, say) begins what is no simulation: the rest is left out.
    if (!knownType(r.type())) {
      dropped.push_back(std::to_string(bytes.size() - at) + " bytes from record " +
                        std::to_string(stream.records.size() + 1) + " on, which hold no records of a simulation");
      at = bytes.size();
      break;
    }
    problem = recordFault(r, stream.records.size() + 1);
    if (!problem.empty()) break;
    at += kSimRecordBytes;
    stream.records.push_back(r);
    summary = summary || r.type() == simrecord::summary;
    if (r.type() == simrecord::comments) {
      // The comments end the file.
      const std::int16_t length = commentsLength(r);
      if (length < 0 || length > static_cast<int>(kCommentBytes))
        problem = "its comments are longer than the 2048 bytes a case keeps";
      else if (static_cast<std::size_t>(length) > bytes.size() - at)
        problem = "the file ends inside its comments";
      else if (length > 0 && bytes[at + static_cast<std::size_t>(length) - 1] != 0)
        problem = "its comments are not terminated";
      else
        stream.comments.assign(reinterpret_cast<const char*>(bytes.data() + at), static_cast<std::size_t>(length));
      at += static_cast<std::size_t>(std::max<std::int16_t>(length, 0));
      commentsRead = true;
      break;
    }
  }
  if (problem.empty() && stream.records.empty()) problem = "the file holds no whole record";
  if (!problem.empty()) {
    reportDamagedCaseFile(s, path, kUnreadableSimulation, problem);
    return false;
  }
  if (at < bytes.size())
    dropped.push_back(commentsRead ? std::to_string(bytes.size() - at) + " bytes after its comments"
                                   : "its last " + std::to_string(bytes.size() - at) + " bytes, a record cut short");
  if (!summary)
    dropped.push_back("its trailer: the file ends before the scoring summary and the hidden patient");
  if (!dropped.empty()) {
    std::string text = std::string(kSimulationPartsLeftOut) + "\n" + path.string() + ":";
    for (const std::string& d : dropped) text += "\n- " + d;
    s.messenger.showInfo(text);
  }
  out = std::move(stream);
  return true;
}

std::vector<SimRecord> hiddenPatientRecords(CaseContext& s, const HiddenValues& values) {
  const KnowledgeBase& kb = s.kb;
  std::vector<SimRecord> records;
  SlotPairRecord pair;
  bool half = false;
  for (std::int32_t i = 0; i < kb.codeCount; ++i) {
    const auto c = static_cast<std::int16_t>(i);
    const std::uint8_t state = kb.codeStatus(c);
    if (state < status::hiddenYes || state > status::hiddenValue) continue;
    FindingSlot slot;
    slot.code = kb.getCode(c);
    slot.hiddenState = state;
    if (state == status::hiddenValue) {
      slot.value = kb.codeValue(c);
      for (const auto& [code, value] : values)
        if (code == c) slot.value = value;
    }
    if (!half) {
      pair = SlotPairRecord{};
      pair.a = slot;
    } else {
      pair.b = slot;
      records.push_back(pair.encode());
    }
    half = !half;
  }
  if (half) records.push_back(pair.encode());
  return records;
}

std::vector<SimRecord> trailerRecords(CaseContext& s, const SimulationTrailer& trailer) {
  std::uint8_t empty[kScoreBlockSize] = {};
  const std::uint8_t* block = s.work.scoreBlock ? s.work.scoreBlock : empty;
  std::vector<SimRecord> records;
  SummaryRecord summary;
  summary.testCase = trailer.testCase;
  summary.simulatedDisease = trailer.simulatedDisease;
  summary.hypothesisScore = trailer.hypothesisScore;
  records.push_back(summary.encode(block));
  records.push_back(encodeTotalsRecord(s.caseRecord.testCharge, block));
  if (trailer.diseases.size() > 1) records.push_back(DiseasesRecord{trailer.diseases}.encode());
  const std::vector<SimRecord> hidden = hiddenPatientRecords(s, trailer.hiddenValues);
  records.insert(records.end(), hidden.begin(), hidden.end());
  return records;
}

bool writeSimulationRecords(CaseContext& s, const std::filesystem::path& path, const std::vector<SimRecord>& records,
                            bool withComments) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve((records.size() + 1) * kSimRecordBytes + kCommentBytes);
  auto put = [&](const SimRecord& r) { bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end()); };
  for (const SimRecord& r : records) put(r);
  const std::int16_t length = s.caseRecord.commentLength;
  if (withComments && length > 0 && s.work.comment) {
    const auto n = static_cast<std::size_t>(std::min<int>(length, static_cast<int>(kCommentBytes)));
    put(encodeCommentsRecord(static_cast<std::int16_t>(n)));
    bytes.insert(bytes.end(), s.work.comment, s.work.comment + n);
    bytes.back() = 0;
  }
  return writeCaseFile(s, path, bytes);
}

bool writeSimulationFile(CaseContext& s, const std::filesystem::path& path, const SimulationTrailer& trailer) {
  if (!flushLog(s)) {
    s.messenger.showInfo("The simulation's log could not be written, so the case was not saved.");
    return false;
  }
  std::vector<SimRecord> records = readLogRecords(s);
  const std::vector<SimRecord> tail = trailerRecords(s, trailer);
  records.insert(records.end(), tail.begin(), tail.end());
  if (!writeSimulationRecords(s, path, records, true)) return false;
  s.caseRecord.modified = false;
  return true;
}

}  // namespace zorad
