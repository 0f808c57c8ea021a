// The knowledge base's own indexes are checked once at load, so that a damaged file is refused
// with a message naming the file and the record instead of being read out of bounds later.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "kb/kb_loader.h"
#include "kb/kb_context.h"
#include "kb/le_bytes.h"

namespace zorad {
namespace {

class Checker {
public:
  explicit Checker(KbContext& s) : s_(s), kb_(s.kb) {}

  bool fail(const char* file, long record, const std::string& why) {
    s_.messenger.showUncaptioned(
        formatMessage("The knowledge base is damaged: %s, record %ld: %s. Zorad will terminate.", file,
                      record, why.c_str()),
        MessageIcon::stop);
    return false;
  }
  bool failTable(const char* file, const char* parallel) {
    return s_.messenger.showUncaptioned(
               formatMessage("The knowledge base is damaged: %s is shorter than %s requires. Zorad will "
                             "terminate.",
                             file, parallel),
               MessageIcon::stop),
           false;
  }

  // A table with more or fewer records than the table that counts them (a file cut short, or
  // one of another set); a few bytes short of a record at the end are tolerated.
  bool failCount(const char* file, long records, const char* counter, long counted) {
    return s_.messenger.showUncaptioned(
               formatMessage("The knowledge base is damaged: %s holds %ld records where %s counts %ld. Zorad "
                             "will terminate.",
                             file, records, counter, counted),
               MessageIcon::stop),
           false;
  }

  bool run() {
    return parallelSizes() && order() && callers() && slots() && frames() && frameCount() && relations() &&
           values();
  }

  // Every probability finite and in its range, every stored value finite: a NaN or a prior of 5
  // would take a disease out of the differential or show it above 100 %.
  bool values() {
    for (std::int32_t i = 0; i < kb_.codeCount; ++i) {
      const auto c = static_cast<std::int16_t>(i);
      const float v = kb_.codeValue(c);
      if (!std::isfinite(v) || std::fabs(v) > kLargestValue) return fail(kbfile::dvalue, i, kNotANumber);
      if (kb_.isFrameCode(c)) {
        const std::int16_t f = kb_.frameOfCode(c);
        if (f >= 0 && kb_.frameKind(f) != framekind::value && !isProbability(v))
          return fail(kbfile::dvalue, i, kOutOfRange);
      }
    }
    for (std::int32_t f = 0; f < kb_.frameCount; ++f) {
      const auto fi = static_cast<std::int16_t>(f);
      for (float p : {kb_.treatmentThreshold(fi), kb_.closenessToTrue(fi), kb_.closenessToFalse(fi),
                      kb_.previousClosenessToTrue(fi), kb_.previousClosenessToFalse(fi)})
        if (!isProbability(p)) return fail(kbfile::framekey, f, kOutOfRange);
      const bool bayes = kb_.frameKind(fi) == framekind::bayesian;
      if (bayes && !isStrictProbability(kb_.framePrior(fi))) return fail(kbfile::framekey, f, "a prior out of its range");
      const std::int32_t first = kb_.frameFirstSlot(fi);
      for (int k = 0; k < kb_.frameItemCount(fi); ++k) {
        const std::int32_t slot = first + k;
        // Bayesian ratios lie strictly between 0 and 1 (the formulas divide by them and by
        // their complements); a logic frame's weight may be 0 (counted as 0.1).
        auto ok = [&](float p) { return bayes ? isStrictProbability(p) : isProbability(p); };
        if (!ok(kb_.itemTPR(slot))) return fail(kbfile::itemsens, slot, kOutOfRange);
        if (bayes && !ok(kb_.itemFPR(slot))) return fail(kbfile::itemspec, slot, kOutOfRange);
        if (!bayes && !std::isfinite(kb_.itemFPR(slot))) return fail(kbfile::itemspec, slot, kNotANumber);
      }
    }
    for (std::int32_t c = 0; c < kb_.conditionCount(); ++c)
      if (!std::isfinite(kb_.condValue(c)) || !std::isfinite(kb_.condValue2(c)))
        return fail(kbfile::ifinfo, c, kNotANumber);
    for (std::int32_t b = 0; b < kb_.binCount(); ++b) {
      if (!std::isfinite(kb_.binLowerBound(b))) return fail(kbfile::bininfo, b, kNotANumber);
      if (!isStrictProbability(kb_.binTPR(b)) || !isStrictProbability(kb_.binFPR(b)))
        return fail(kbfile::bininfo, b, kOutOfRange);
    }
    return true;
  }

private:
  static constexpr const char* kNotANumber = "a value that is not a number or out of all measure";
  static constexpr const char* kOutOfRange = "a probability out of its range";
  // No finding is measured in billions: a stored value beyond is damage, not a measurement.
  static constexpr float kLargestValue = 1.0e9f;
  static bool isProbability(float p) { return p >= 0.0f && p <= 1.0f; }  // false for NaN
  static bool isStrictProbability(float p) { return p > 0.0f && p < 1.0f; }

  bool codeIndexOk(long i) const { return i >= 0 && i < kb_.codeCount; }

  bool parallelSizes() {
    const std::uint32_t codes = static_cast<std::uint32_t>(kb_.codeCount);
    const std::uint32_t slots = static_cast<std::uint32_t>(kb_.slotCount);
    if (kb_.codeCount > 32767) return failTable(kbfile::dcode, "a 16-bit code index");
    struct Parallel {
      const KbTable& table;
      const char* file;
      std::uint32_t record;
      std::uint32_t count;
      const char* counter;
    } parallels[] = {
        {kb_.dfcost, kbfile::dfcost, rec::dfcost, codes, kbfile::dcode},
        {kb_.dvalue, kbfile::dvalue, rec::dvalue, codes, kbfile::dcode},
        {kb_.dcaller, kbfile::dcaller, rec::dcaller, codes, kbfile::dcode},
        {kb_.itemindx, kbfile::itemindx, rec::itemindx, slots, kbfile::itemnum},
        {kb_.itemflag, kbfile::itemflag, rec::itemflag, slots, kbfile::itemnum},
        {kb_.itemsens, kbfile::itemsens, rec::itemsens, slots, kbfile::itemnum},
        {kb_.itemspec, kbfile::itemspec, rec::itemspec, slots, kbfile::itemnum},
    };
    for (const Parallel& p : parallels) {
      if (p.table.size < p.count * p.record) return failTable(p.file, p.counter);
      if (p.table.size / p.record != p.count) return failCount(p.file, p.table.size / p.record, p.counter, p.count);
    }
    return true;
  }

  // One frame record for every frame code of the code table: a cut framekey.zrd would leave
  // the diseases past the cut out of every list without a word.
  bool frameCount() {
    long frameCodes = 0;
    for (std::int32_t i = 0; i < kb_.codeCount; ++i)
      if (kb_.isFrameCode(static_cast<std::int16_t>(i)) && codeLength(kb_.codeBytes(static_cast<std::int16_t>(i))) == 3)
        ++frameCodes;
    if (kb_.frameCount != frameCodes) return failCount(kbfile::framekey, kb_.frameCount, kbfile::dcode, frameCodes);
    return true;
  }

  // Every search halves over these tables: out of order, a present code would not be found.
  bool order() {
    for (std::int32_t i = 1; i < kb_.codeCount; ++i)
      if (compareKeyBytes(kb_.codeBytes(static_cast<std::int16_t>(i - 1)), kb_.codeBytes(static_cast<std::int16_t>(i)),
                          kCodeSize) >= 0)
        return fail(kbfile::dcode, i, "out of order");
    for (std::int32_t f = 1; f < kb_.frameCount; ++f)
      if (compareKeyBytes(kb_.frameKey(static_cast<std::int16_t>(f - 1)), kb_.frameKey(static_cast<std::int16_t>(f)), 3) >= 0)
        return fail(kbfile::framekey, f, "out of order");
    for (std::int32_t r = 1; r < kb_.relationKeyCount; ++r)
      if (kb_.relationKey(r - 1) > kb_.relationKey(r)) return fail(kbfile::dtrelkey, r, "out of order");
    return true;
  }

  bool callers() {
    for (std::int32_t i = 0; i < kb_.codeCount; ++i) {
      auto c = static_cast<std::int16_t>(i);
      long count = kb_.callerCount(c);
      long offset = kb_.callerListOffset(c);
      if (count < 0) return fail(kbfile::dcaller, i, "a negative caller count");
      if (count > 0 && (offset < 0 || offset + count * rec::callerEntry > static_cast<long>(kb_.codetxt.size)))
        return fail(kbfile::dcaller, i, "its caller list lies beyond codetxt.zrd");
    }
    return true;
  }

  bool slots() {
    for (std::int32_t s = 0; s < kb_.slotCount; ++s)
      if (!codeIndexOk(kb_.itemCodeIndex(s))) return fail(kbfile::itemindx, s, "a code index beyond dcode.zrd");
    return true;
  }

  static bool isThreshold(std::uint8_t st) { return st == 3 || st == 13 || st == 14; }
  static bool isBinned(std::uint8_t st) { return st == 4 || st >= 24; }

  bool frames() {
    for (std::int32_t f = 0; f < kb_.frameCount; ++f) {
      auto fi = static_cast<std::int16_t>(f);
      const std::uint8_t kind = kb_.frameKind(fi);
      if (kind < framekind::bayesian || kind > framekind::value)
        return fail(kbfile::framekey, f, "an unknown frame kind");
      if (!codeIndexOk(kb_.frameCodeIndex(fi))) return fail(kbfile::framekey, f, "a code index beyond dcode.zrd");
      if (compareKeyBytes(kb_.frameKey(fi), kb_.codeBytes(kb_.frameCodeIndex(fi)), 3) != 0)
        return fail(kbfile::framekey, f, "its code is not the frame's own");
      const long first = kb_.frameFirstSlot(fi);
      const long count = kb_.frameItemCount(fi);
      if (first + count > kb_.slotCount) return fail(kbfile::framekey, f, "its item slots lie beyond itemnum.zrd");
      if (kind != framekind::bayesian) {
        long pc = kb_.framePcodeOffset(fi);
        if (pc < 0 || pc > kb_.pcodeLastOffset) return fail(kbfile::framekey, f, "its logic lies beyond pcode.zrd");
      }
      for (long k = 0; k < count; ++k) {
        const std::int32_t slot = static_cast<std::int32_t>(first + k);
        const std::uint8_t st = kb_.itemState(slot);
        const long detail = kb_.itemDetailIndex(slot);
        if (isThreshold(st)) {
          if (detail < 0 || detail >= kb_.conditionCount())
            return fail(kbfile::itemnum, slot, "its condition lies beyond ifinfo.zrd");
        } else if (isBinned(st)) {
          long bins = kb_.itemGroupSize(slot);
          if (detail < 0 || bins < 1 || detail + bins > kb_.binCount())
            return fail(kbfile::itemnum, slot, "its bins lie beyond bininfo.zrd");
        } else {
          const long link = kb_.itemGroupLink(slot);
          const long size = std::abs(static_cast<int>(static_cast<std::int8_t>(kb_.itemGroupSize(slot))));
          if (size != 0) {
            if (k + size > count) return fail(kbfile::itemnum, slot, "its group runs past the frame's slots");
            if (link >= size) return fail(kbfile::itemflag, slot, "its group link runs past the group");
          } else if (link > k) {
            return fail(kbfile::itemflag, slot, "its group link points before the frame's slots");
          }
        }
      }
    }
    return true;
  }

  bool relations() {
    const long entries = static_cast<long>(kb_.dtreltxt.size / rec::dtreltxt);
    long end = 0;
    for (std::int32_t r = 0; r < kb_.relationKeyCount; ++r) {
      if (!codeIndexOk(kb_.relationKey(r))) return fail(kbfile::dtrelkey, r, "a key beyond dcode.zrd");
      const long first = kb_.relationFirst(r);
      const long count = kb_.relationCount(r);
      if (first < 0 || first + count > entries) return fail(kbfile::dtrelkey, r, "its relations lie beyond dtreltxt.zrd");
      for (long k = 0; k < count; ++k)
        if (!codeIndexOk(kb_.relatedCode(static_cast<std::int32_t>(first + k))))
          return fail(kbfile::dtreltxt, first + k, "a code index beyond dcode.zrd");
      end = std::max(end, first + count);
    }
    // The relations use dtreltxt.zrd to its end; entries past the last relation are those of
    // keys cut off dtrelkey.zrd.
    if (end != entries) return failCount(kbfile::dtreltxt, entries, kbfile::dtrelkey, end);
    return true;
  }

public:
  // One offset per code, each inside dtxt.zrd: a cut index leaves the codes past the cut
  // without their names, a cut text file those whose texts lay past the cut.
  bool textIndex(const std::uint8_t* index, std::uint32_t size, std::uint64_t textSize) {
    const long records = static_cast<long>(size / rec::dtxtindx);
    if (records != kb_.codeCount) return failCount(kbfile::dtxtindx, records, kbfile::dcode, kb_.codeCount);
    for (long i = 0; i < records; ++i) {
      const std::int32_t offset = le::s32(index + i * rec::dtxtindx);
      if (offset < 0 || static_cast<std::uint64_t>(offset) >= textSize)
        return fail(kbfile::dtxtindx, i, "its text lies beyond dtxt.zrd");
    }
    return true;
  }

private:
  KbContext& s_;
  const KnowledgeBase& kb_;
};

}  // namespace

bool validateKnowledgeBase(KbContext& s) { return Checker(s).run(); }

bool validateTextIndex(KbContext& s, const std::uint8_t* index, std::uint32_t size, std::uint64_t textSize) {
  return Checker(s).textIndex(index, size, textSize);
}

}  // namespace zorad
