#include "inference/apriori.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "kb/kb_loader.h"
#include "kb/format.h"
#include "kb/le_bytes.h"
#include "inference/inference_context.h"
#include "platform/replace_file.h"

namespace zorad {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kOutOfMemory = "Out of memory! (SiteApriori)";

std::optional<Bytes> readHostFile(const fs::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  Bytes bytes;
  std::uint8_t chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return std::nullopt;
  return bytes;
}

// Creates or replaces the file, beside its old version; true only when every byte reached it.
// A file the user marked read-only is left alone, as writing into it would have been refused.
bool writeHostFile(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  return !isWriteProtected(path) && replaceFile(path, data, size);
}

// Only a bayesian frame holds a prior in those four bytes; the others hold their logic's offset,
// which an exchange would turn into a read outside the pcode area.
bool holdsPrior(const KnowledgeBase& kb, std::int16_t frame) {
  return frame >= 0 && kb.frameKind(frame) == framekind::bayesian;
}

// Calling this twice on the same record and frame puts both priors back, which reloadFrameTable
// relies on. With 0.02 in the record and 0.01 in the frame, one call leaves 0.01 in the record and
// 0.02 in the frame.
void exchangeRecordPrior(InferenceContext& s, std::int32_t i, std::int16_t frame) {
  std::uint8_t* rec = s.apriori.records + i * kAprioriRecordBytes;
  const float site = le::f32(rec + 4);
  le::putF32(rec + 4, s.kb.framePrior(frame));
  s.kb.setFramePrior(frame, site);
}

void freeSiteApriori(InferenceContext& s) {
  AprioriState& a = s.apriori;
  if (a.records) s.registry.disposeBlock(a.records);
  a.records = nullptr;
  a.count = 0;
  a.residentTable = -1;
}

fs::path tablePath(const InferenceContext& s, int n) { return s.paths.aprioriPath(aprioriTableFileName(n)); }

}  // namespace

float AprioriState::recordPrior(std::int32_t i) const { return le::f32(recordKey(i) + 4); }

std::int32_t AprioriState::findRecord(const std::uint8_t* key) const {
  // Read as an insertion point, -1 means 0, which is where setSitePrior puts the first record.
  if (!records || count <= 0) return -1;
  return searchRecords(records, 0, count - 1, kAprioriRecordBytes, key, 3);
}

std::string aprioriTableFileName(int n) { return formatMessage("TABLE%.3d.APR", n); }

long priorPerMillion(float prior) {
  // Truncation alone would show some priors one too low: 0.0025 is stored as a float slightly
  // below that and would give 2499. The added 1e-07 is a tenth of a unit, more than the rounding
  // error of a float below 1, and makes it 2500.
  return truncatedWithin((static_cast<double>(prior) + 1e-07) * 1000000.0, 0, 1000000);
}

float priorFromPerMillion(long perMillion) { return static_cast<float>(perMillion / 1000000.0); }

int currentAprioriTable(InferenceContext& s) {
  auto bytes = readHostFile(s.paths.aprioriPath(kCurrentAprioriFile));
  // A file too short to hold the number names no table.
  if (!bytes || bytes->size() < 2) return -1;
  return le::s16(bytes->data());
}

bool setCurrentAprioriTable(InferenceContext& s, int n) {
  std::uint8_t bytes[2];
  le::putS16(bytes, static_cast<std::int16_t>(n));
  return writeHostFile(s.paths.aprioriPath(kCurrentAprioriFile), bytes, 2);
}

// Returns true with no table in force when n is negative or the table's file cannot be read: the
// priors in the frame table simply stay.
bool applyAprioriTable(InferenceContext& s, int n) {
  freeSiteApriori(s);
  if (n < 0) return true;
  auto bytes = readHostFile(tablePath(s, n));
  if (!bytes) return true;

  AprioriState& a = s.apriori;
  // A file shorter than the header counts as having no records, where a plain unsigned subtraction
  // would wrap. A partial record at the end is dropped: 52 bytes leave 20 after the header, which
  // give 2 records and 4 bytes ignored.
  const std::size_t recordBytes = bytes->size() > kAprioriHeaderBytes ? bytes->size() - kAprioriHeaderBytes : 0;
  const auto count = static_cast<std::int32_t>(recordBytes / kAprioriRecordBytes);
  if (count > 0) {
    a.records = s.registry.allocBlock(static_cast<std::uint32_t>(count) * kAprioriRecordBytes);
    if (!a.records) {
      s.messenger.showInfo(kOutOfMemory);
      return false;
    }
    std::memcpy(a.records, bytes->data() + kAprioriHeaderBytes, static_cast<std::size_t>(count) * kAprioriRecordBytes);
    a.count = count;
  }
  a.residentTable = n;

  KnowledgeBase& kb = s.kb;
  // A damaged prior (not a number, 0, 1 or beyond) refuses the whole table before any is taken:
  // the compiled priors stay.
  for (std::int32_t i = 0; i < a.count; ++i) {
    const float p = a.recordPrior(i);
    // The range test is negated so that NaN, for which both comparisons are false, is refused too.
    // Records that match no bayesian frame are not checked, as the loop below does not exchange
    // them.
    if (holdsPrior(kb, kb.findFrame(a.recordKey(i))) && !(p > 0.0f && p < 1.0f)) {
      s.messenger.showInfo(formatMessage("The knowledge base is damaged: %s, record %ld: a prior out of its range. "
                                         "The table is not applied.",
                                         aprioriTableFileName(n).c_str(), static_cast<long>(i)));
      freeSiteApriori(s);
      return false;
    }
  }
  for (std::int32_t i = 0; i < a.count; ++i) {
    const std::uint8_t* key = a.recordKey(i);
    const std::int16_t frame = kb.findFrame(key);
    if (s.ui.altHeld()) s.messenger.showInfo(formatMessage("%d.%d.%d=%d", key[0], key[1], key[2], frame));
    if (holdsPrior(kb, frame)) exchangeRecordPrior(s, i, frame);
  }
  return true;
}

bool reloadFrameTable(InferenceContext& s, int n) {
  KnowledgeBase& kb = s.kb;
  const auto expected = static_cast<std::uint32_t>(kb.frameCount) * rec::framekey;
  const bool reread = kb.framekey.loaded() && reloadKbFile(s, kbfile::framekey, kb.framekey, expected);
  if (!reread) {
    // Freeing the records would lose the compiled priors they hold: put them back first.
    for (std::int32_t i = 0; i < s.apriori.count; ++i) {
      const std::int16_t frame = kb.findFrame(s.apriori.recordKey(i));
      if (holdsPrior(kb, frame)) exchangeRecordPrior(s, i, frame);
    }
  }
  // The compiled priors are back in the frame table by either route, so the old records can be
  // dropped. Table n is applied even after a failed re-read, though the result is then false.
  const bool applied = applyAprioriTable(s, n);
  return reread && applied;
}

bool readTableName(InferenceContext& s, int n, std::string& name) {
  auto bytes = readHostFile(tablePath(s, n));
  if (!bytes) return false;
  const std::size_t limit = std::min<std::size_t>(bytes->size(), kAprioriHeaderBytes);
  std::size_t end = 0;
  while (end < limit && (*bytes)[end] != 0) ++end;
  name.assign(reinterpret_cast<const char*>(bytes->data()), end);
  return true;
}

std::vector<std::string> aprioriTableNames(InferenceContext& s) {
  std::vector<std::string> names;
  std::string name;
  // A name's position in the list is its table number, because the loop starts at 0 and stops at
  // the first gap.
  for (int n = 0; n < kAprioriTableLimit && readTableName(s, n, name); ++n) names.push_back(name);
  return names;
}

int createAprioriTable(InferenceContext& s, std::string_view name, int base) {
  int n = 0;
  std::error_code ec;
  while (n < kAprioriTableLimit && fs::exists(tablePath(s, n), ec)) ++n;
  if (n == kAprioriTableLimit) return -1;

  Bytes content(kAprioriHeaderBytes, 0);
  // At most 31 characters go into the 32 zeroed bytes, so the name keeps its terminating zero.
  std::memcpy(content.data(), name.data(), std::min<std::size_t>(name.size(), kAprioriNameChars));
  if (base >= 0) {
    auto from = readHostFile(tablePath(s, base));
    if (from && from->size() > kAprioriHeaderBytes)
      content.insert(content.end(), from->begin() + kAprioriHeaderBytes, from->end());
  }
  if (!writeHostFile(tablePath(s, n), content.data(), content.size())) return -1;
  return n;
}

bool writeAprioriTable(InferenceContext& s, int n) {
  const AprioriState& a = s.apriori;
  const KnowledgeBase& kb = s.kb;
  Bytes out;
  for (std::int32_t i = 0; i < a.count; ++i) {
    const std::uint8_t* key = a.recordKey(i);
    const std::int16_t frame = kb.findFrame(key);
    if (!holdsPrior(kb, frame)) continue;
    std::uint8_t rec[kAprioriRecordBytes];
    std::memcpy(rec, key, 4);
    le::putF32(rec + 4, kb.framePrior(frame));
    out.insert(out.end(), rec, rec + kAprioriRecordBytes);
  }

  // The table's name stays as the file has it; the records are the loaded ones.
  const fs::path path = tablePath(s, n);
  auto old = readHostFile(path);
  if (!old || old->size() < kAprioriHeaderBytes) return false;
  Bytes content(old->begin(), old->begin() + kAprioriHeaderBytes);
  content.insert(content.end(), out.begin(), out.end());
  return writeHostFile(path, content.data(), content.size());
}

bool setSitePrior(InferenceContext& s, const std::uint8_t* key, long perMillion, std::int16_t frame) {
  // A prior of 0 or of a million per million is no prior: the frame would leave the
  // differential or be certain, and the table written would be refused at its next load.
  if (perMillion < 1 || perMillion > kMaxPerMillion) return false;
  AprioriState& a = s.apriori;
  KnowledgeBase& kb = s.kb;
  const std::int32_t found = a.findRecord(key);
  if (found < 0) {
    // Undoes findRecord's encoding: -1 gives 0 and -4 gives 3. Inserting there keeps the records
    // sorted, as findRecord needs.
    const std::int32_t at = -(found + 1);
    std::uint8_t* grown = s.registry.allocBlock(static_cast<std::uint32_t>(a.count + 1) * kAprioriRecordBytes);
    if (!grown) {
      s.messenger.showInfo(kOutOfMemory);
      return false;
    }
    const std::size_t before = static_cast<std::size_t>(at) * kAprioriRecordBytes;
    const std::size_t after = static_cast<std::size_t>(a.count - at) * kAprioriRecordBytes;
    // With 4 records and at 1, 8 bytes go before the new record and 24 after it. Both copies are
    // skipped when there are no records yet and the old block is null.
    if (before) std::memcpy(grown, a.records, before);
    std::uint8_t* rec = grown + before;
    std::memcpy(rec, key, 3);
    rec[3] = 0;
    // This must come before setFramePrior below, while the frame still holds its compiled prior. A
    // frame that already has a record skips this branch, so a second edit does not overwrite the
    // compiled prior kept by the first.
    le::putF32(rec + 4, kb.framePrior(frame));
    if (after) std::memcpy(rec + kAprioriRecordBytes, a.records + before, after);
    if (a.records) s.registry.disposeBlock(a.records);
    a.records = grown;
    ++a.count;
  }
  kb.setFramePrior(frame, priorFromPerMillion(perMillion));
  return true;
}

float compiledPrior(const InferenceContext& s, std::int16_t frame) {
  const std::int32_t i = s.apriori.findRecord(s.kb.frameKey(frame));
  return i >= 0 ? s.apriori.recordPrior(i) : s.kb.framePrior(frame);
}

bool writeTestCosts(InferenceContext& s) {
  const fs::path path = s.paths.kbPath(kbfile::dfcost);
  auto bytes = readHostFile(path);
  if (!bytes) {
    s.messenger.beep();
    return false;
  }
  // Never more than the loaded table holds, should the file have grown since it was loaded;
  // what lies beyond stays as it was.
  const std::size_t n = std::min<std::size_t>(bytes->size(), s.kb.dfcost.size);
  if (n) std::memcpy(bytes->data(), s.kb.dfcost.data, n);
  return writeHostFile(path, bytes->data(), bytes->size());
}

}  // namespace zorad
