/*
 * Lets a test describe findings and frames in dotted codes and turns them into the loaded form of
 * a knowledge base. Pcode assembles the logic of a frame byte by byte; KbFixture collects codes
 * and frames in any order. build() then sorts them, lays out the tables in memory and hands them
 * to the session, and writeDescriptions() writes the matching texts to disk. Both number the codes
 * through sortedCodes(), so a text and its table row share one index. The lookups at the end turn
 * dotted codes back into indexes and record a test failure when one is missing.
 */
#include "tests/support/kb_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

#include "kb/le_bytes.h"
#include "kb/records.h"

namespace zorad::test {

// Each level becomes one byte and unused levels stay 0: "1.1.8" gives 1, 1, 8, 0, 0, 0. A leading
// brace stands for kFrameCodeByte, with or without a dot after it, so "{.1.2" gives that byte, 1,
// 2, 0, 0, 0. Malformed text throws.
Code parseCode(const std::string& dotted) {
  Code c{};
  std::size_t pos = 0;
  int level = 0;
  if (!dotted.empty() && dotted[0] == '{') {
    c[level++] = kFrameCodeByte;
    pos = 1;
    if (pos < dotted.size() && dotted[pos] == '.') ++pos;
  }
  while (pos < dotted.size()) {
    if (level >= kCodeSize) throw std::invalid_argument("code too long: " + dotted);
    std::size_t used = 0;
    // std::stoi stops at the first character that is no digit and reports in used how far it came;
    // text that does not start with a number makes it throw.
    const int v = std::stoi(dotted.substr(pos), &used);
    if (v < 0 || v > 255) throw std::invalid_argument("bad code level: " + dotted);
    c[level++] = static_cast<std::uint8_t>(v);
    pos += used;
    if (pos < dotted.size()) {
      if (dotted[pos] != '.') throw std::invalid_argument("bad code: " + dotted);
      ++pos;
    }
  }
  if (level == 0) throw std::invalid_argument("empty code");
  return c;
}

// --- Pcode ---

Pcode& Pcode::item(std::uint8_t n) { return raw({1, 91, n}); }
Pcode& Pcode::yes() { return raw({75}); }
Pcode& Pcode::no() { return raw({71}); }
Pcode& Pcode::u8(std::uint8_t v) { return raw({1, 97, v}); }
Pcode& Pcode::s16(std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  // Operands are stored high byte first: 300 becomes 1, 44.
  return raw({1, 96, static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)});
}
Pcode& Pcode::f32(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  raw({1, 98});
  // The bit pattern goes out from the most significant byte down, so 1.0f becomes 63, 128, 0, 0.
  for (int k = 3; k >= 0; --k) bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
  return *this;
}
Pcode& Pcode::f64(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  raw({1, 95});
  for (int k = 7; k >= 0; --k) bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
  return *this;
}
Pcode& Pcode::op(std::uint8_t comparison) { return raw({comparison}); }
Pcode& Pcode::andOp() { return raw({24}); }
Pcode& Pcode::orOp() { return raw({25}); }
Pcode& Pcode::sep() { return raw({3}); }
Pcode& Pcode::raw(std::initializer_list<std::uint8_t> b) {
  bytes_.insert(bytes_.end(), b.begin(), b.end());
  return *this;
}
Pcode& Pcode::raw(const std::vector<std::uint8_t>& b) {
  bytes_.insert(bytes_.end(), b.begin(), b.end());
  return *this;
}
Pcode& Pcode::end() { return raw({88}); }
Pcode& Pcode::endPart() { return raw({21, 0, 0}); }
// Remembers where the mark stands and leaves its two operand bytes zero until elseMark() or
// finishValue() knows the target. Only the latest mark is remembered, so each one must be
// completed before the next then().
Pcode& Pcode::then() {
  thenAt_ = static_cast<std::int32_t>(bytes_.size());
  elseSet_ = false;
  return raw({21, 0, 0});
}
Pcode& Pcode::endExpression(std::uint8_t n) { return raw({2, 91, n}); }

namespace {
// Writes the distance to target into the operand of the mark at thenAt, high byte first and
// counted from the first operand byte. With the mark at 4 and target 11 the skip is 11 - 4 - 1 =
// 6, and 5 + 6 is 11 again. The distance has to fit in 16 bits; a negative thenAt leaves the bytes
// alone.
void pointThenAt(std::vector<std::uint8_t>& b, std::int32_t thenAt, std::size_t target) {
  if (thenAt < 0) return;
  const auto skip = static_cast<std::uint16_t>(target - static_cast<std::size_t>(thenAt) - 1);
  b[thenAt + 1] = static_cast<std::uint8_t>(skip >> 8);
  b[thenAt + 2] = static_cast<std::uint8_t>(skip);
}
}  // namespace

Pcode& Pcode::elseMark() {
  raw({22, 0, 0});
  // Comes after the else mark has been appended, so the skip lands behind its three bytes, on the
  // first byte of the else part.
  pointThenAt(bytes_, thenAt_, bytes_.size());
  elseSet_ = true;
  return *this;
}
Pcode& Pcode::finishValue() {
  // Without an else part the skip leads to the end byte appended next. With one, elseMark() has
  // already set the operand and it must not be overwritten.
  if (!elseSet_) pointThenAt(bytes_, thenAt_, bytes_.size());
  return end();
}

// --- KbFixture ---

void KbFixture::addCode(const std::string& code, const std::string& text, std::uint8_t valueKind) {
  const Code c = parseCode(code);
  // A code declared twice keeps one entry, and only a non-empty text or a nonzero value kind
  // replaces what is there. A numeric code that is later declared through finding() therefore
  // stays numeric.
  for (auto& known : codes_)
    if (known.code == c) {
      if (!text.empty()) known.text = text;
      if (valueKind) known.valueKind = valueKind;
      return;
    }
  codes_.push_back({c, text, valueKind});
}

KbFixture& KbFixture::finding(const std::string& code, const std::string& text) {
  addCode(code, text, 0);
  return *this;
}
KbFixture& KbFixture::numeric(const std::string& code, const std::string& text) {
  addCode(code, text, 1);
  return *this;
}

// The items need no declaration of their own, because sortedCodes() adds their codes. Unlike
// codes, frames are not merged, so a frame code is to be given once.
KbFixture& KbFixture::bayes(const std::string& code, const std::string& text, float prior,
                            std::vector<FrameItem> items, float treatmentThreshold) {
  addCode(code, text, 0);
  FrameEntry f;
  f.code = parseCode(code);
  f.kind = framekind::bayesian;
  f.prior = prior;
  f.threshold = treatmentThreshold;
  f.items = std::move(items);
  frames_.push_back(std::move(f));
  return *this;
}

KbFixture& KbFixture::boolean(const std::string& code, const std::string& text, const Pcode& logic,
                              std::vector<FrameItem> items, float treatmentThreshold) {
  addCode(code, text, 0);
  FrameEntry f;
  f.code = parseCode(code);
  f.kind = framekind::boolean;
  f.threshold = treatmentThreshold;
  f.pcode = logic.bytes();
  f.items = std::move(items);
  frames_.push_back(std::move(f));
  return *this;
}

KbFixture& KbFixture::value(const std::string& code, const std::string& text, const Pcode& logic,
                            std::vector<FrameItem> items) {
  addCode(code, text, 0);
  FrameEntry f;
  f.code = parseCode(code);
  f.kind = framekind::value;
  f.pcode = logic.bytes();
  f.items = std::move(items);
  frames_.push_back(std::move(f));
  return *this;
}

// Adds the item codes that were never declared, with no text and value kind 0, and sorts
// everything by code bytes. The check looks at the growing list, so a code used by several frames
// is added once.
std::vector<KbFixture::CodeEntry> KbFixture::sortedCodes() const {
  std::vector<CodeEntry> all = codes_;
  auto known = [&](const Code& c) {
    return std::any_of(all.begin(), all.end(), [&](const CodeEntry& k) { return k.code == c; });
  };
  for (const auto& f : frames_)
    for (const auto& it : f.items) {
      const Code c = parseCode(it.code);
      if (!known(c)) all.push_back({c, "", 0});
    }
  std::sort(all.begin(), all.end(), [](const CodeEntry& a, const CodeEntry& b) { return a.code < b.code; });
  return all;
}

namespace {

struct Out {
  std::vector<std::uint8_t> b;
  void u8(std::uint8_t v) { b.push_back(v); }
  void s16(std::int16_t v) {
    // The vector grows first and the address is taken afterwards, since growing may move its
    // storage.
    b.resize(b.size() + 2);
    le::putS16(&b[b.size() - 2], v);
  }
  void u16(std::uint16_t v) {
    b.resize(b.size() + 2);
    le::putU16(&b[b.size() - 2], v);
  }
  void s32(std::int32_t v) {
    b.resize(b.size() + 4);
    le::putS32(&b[b.size() - 4], v);
  }
  void f32(float v) {
    b.resize(b.size() + 4);
    le::putF32(&b[b.size() - 4], v);
  }
};

void fill(Session& s, KbTable& t, const std::vector<std::uint8_t>& bytes) {
  if (t.data) s.registry.disposeBlock(t.data);
  // One byte more than the contents, so that an empty table still asks for a block of one byte.
  // The size field leaves this byte out.
  t.data = s.registry.allocBlock(static_cast<std::uint32_t>(bytes.size() + 1));
  t.size = static_cast<std::uint32_t>(bytes.size());
  if (!bytes.empty()) std::memcpy(t.data, bytes.data(), bytes.size());
}

}  // namespace

// Works in two passes. The first goes through the frames and writes slots, logic and frame records
// while collecting callers and nested flags by code index; the second writes the code tables,
// which need those collections complete. Tables the session already holds are replaced.
void KbFixture::build(Session& s) const {
  const std::vector<CodeEntry> codes = sortedCodes();
  auto indexOf = [&](const Code& c) {
    for (std::size_t i = 0; i < codes.size(); ++i)
      if (codes[i].code == c) return static_cast<std::int16_t>(i);
    throw std::logic_error("code missing");
  };

  std::vector<const FrameEntry*> frames;
  for (const auto& f : frames_) frames.push_back(&f);
  // Frame records and slots follow the order of the three key bytes, whatever order the test
  // declared the frames in.
  std::sort(frames.begin(), frames.end(), [](const FrameEntry* a, const FrameEntry* b) {
    return std::memcmp(a->code.data(), b->code.data(), 3) < 0;
  });

  Out dcode, dfcost, dvalue, dcaller, itemnum, itemindx, itemflag, itemsens, itemspec, pcode,
      ifinfo, bininfo, codetxt, framekey;
  std::vector<bool> nested(codes.size(), false);
  // callers[code index] = item references in frame order
  std::vector<std::vector<std::array<std::uint8_t, 4>>> callers(codes.size());

  std::int32_t slot = 0;
  for (const FrameEntry* f : frames) {
    const std::int32_t firstSlot = slot;
    // Taken before the logic is appended, so it is the offset of this frame's first byte. A
    // bayesian frame has no logic and adds nothing.
    std::int32_t pcodeOffset = static_cast<std::int32_t>(pcode.b.size());
    pcode.b.insert(pcode.b.end(), f->pcode.begin(), f->pcode.end());
    const auto& items = f->items;
    for (std::size_t k = 0; k < items.size(); ++k, ++slot) {
      const FrameItem& it = items[k];
      const Code c = parseCode(it.code);
      const std::int16_t ci = indexOf(c);
      // An item that is itself a frame marks that frame as nested; the flag reaches dvalue in the
      // second pass.
      if (c[0] == kFrameCodeByte) nested[ci] = true;
      // An item without its own number gets its position counted from 1, so the third item becomes
      // 3.
      const std::uint8_t number = it.number ? it.number : static_cast<std::uint8_t>(k + 1);
      callers[ci].push_back({f->code[0], f->code[1], f->code[2], number});

      // Group: consecutive items with the same nonzero group id.
      std::uint8_t groupSize = 0, link = 0;
      // The first item of a group carries the group's size and the others their distance from it.
      // For group ids 0, 5, 5, 5 the sizes are 0, 3, 0, 0 and the links 0, 0, 1, 2.
      if (it.group != 0) {
        std::size_t head = k;
        while (head > 0 && items[head - 1].group == it.group) --head;
        if (head == k) {
          std::size_t n = 1;
          while (k + n < items.size() && items[k + n].group == it.group) ++n;
          groupSize = static_cast<std::uint8_t>(n);
        } else {
          link = static_cast<std::uint8_t>(k - head);
        }
      }
      std::uint8_t state = 1;
      std::int16_t detail = 0;
      // Bins take precedence over a condition when an item has both. The size field then holds the
      // number of bins, replacing a group size set above.
      if (!it.bins.empty()) {
        state = 4;
        groupSize = static_cast<std::uint8_t>(it.bins.size());
        // The index of the item's first bin record, that is, the number of records already
        // written. It must be computed before the bins are appended.
        detail = static_cast<std::int16_t>(bininfo.b.size() / rec::bininfo);
        for (const auto& bin : it.bins) {
          bininfo.f32(bin.lower);
          bininfo.f32(bin.tpr);
          bininfo.f32(bin.fpr);
        }
      } else if (it.condOp != 0) {
        state = 3;
        detail = static_cast<std::int16_t>(ifinfo.b.size() / rec::ifinfo);
        ifinfo.u8(it.condOp);
        ifinfo.u8(it.condOp2);
        ifinfo.f32(it.condValue);
        ifinfo.f32(it.condValue2);
      }
      itemnum.u8(number);
      itemnum.u8(groupSize);
      itemnum.s16(detail);
      itemindx.s16(ci);
      itemflag.u8(state);
      itemflag.u8(link);
      itemflag.u8(0);
      itemflag.u8(it.once ? 1 : 0);
      itemsens.f32(it.tpr);
      itemspec.f32(it.fpr);
    }
    for (int k = 0; k < 3; ++k) framekey.u8(f->code[k]);
    framekey.u8(f->kind);
    framekey.u8(0);
    framekey.u8(static_cast<std::uint8_t>(items.size()));
    framekey.u16(static_cast<std::uint16_t>(firstSlot));
    framekey.f32(f->threshold);
    // The same four bytes hold the prior of a bayesian frame and the logic offset of the other
    // kinds, so a reader has to look at the kind first.
    if (f->kind == framekind::bayesian)
      framekey.f32(f->prior);
    else
      framekey.s32(pcodeOffset);
    framekey.u16(static_cast<std::uint16_t>(indexOf(f->code)));
    for (int k = 0; k < 4; ++k) framekey.f32(0.0f);
  }

  for (std::size_t i = 0; i < codes.size(); ++i) {
    const CodeEntry& c = codes[i];
    dcode.b.insert(dcode.b.end(), c.code.begin(), c.code.end());
    dfcost.u8(c.valueKind);
    const int len = codeLength(c.code.data());
    // Lengths below 2 give 0 instead of wrapping around in the unsigned byte; a length of 4 gives
    // 2.
    dfcost.u8(static_cast<std::uint8_t>(len >= 2 ? len - 2 : 0));
    dfcost.s16(0);
    dvalue.u8(0);
    dvalue.u8(nested[i] ? codeflag::nestedFrame : 0);
    dvalue.f32(0.0f);
    dcaller.s16(static_cast<std::int16_t>(callers[i].size()));
    // A code without callers gets count 0 together with the current end of codetxt, so the count
    // decides whether the offset means anything.
    dcaller.s32(static_cast<std::int32_t>(codetxt.b.size()));
    for (const auto& ref : callers[i]) codetxt.b.insert(codetxt.b.end(), ref.begin(), ref.end());
  }

  KnowledgeBase& kb = s.kb;
  fill(s, kb.dcode, dcode.b);
  fill(s, kb.dfcost, dfcost.b);
  fill(s, kb.dvalue, dvalue.b);
  fill(s, kb.dcaller, dcaller.b);
  fill(s, kb.itemnum, itemnum.b);
  fill(s, kb.itemindx, itemindx.b);
  fill(s, kb.itemflag, itemflag.b);
  fill(s, kb.itemsens, itemsens.b);
  fill(s, kb.itemspec, itemspec.b);
  fill(s, kb.pcode, pcode.b);
  fill(s, kb.ifinfo, ifinfo.b);
  fill(s, kb.bininfo, bininfo.b);
  fill(s, kb.codetxt, codetxt.b);
  fill(s, kb.framekey, framekey.b);
  fill(s, kb.dtrelkey, {});
  fill(s, kb.dtreltxt, {});
  kb.codeCount = static_cast<std::int32_t>(codes.size());
  kb.slotCount = slot;
  kb.frameCount = static_cast<std::int32_t>(frames.size());
  kb.relationKeyCount = 0;
  // The offset of the last logic byte, or -1 when no frame has logic.
  kb.pcodeLastOffset = static_cast<std::int32_t>(pcode.b.size()) - 1;
  // Called last, when the tables and counts are all in place.
  kb.lookUpFixedCodes();
}

void KbFixture::writeDescriptions(const std::filesystem::path& home) const {
  const std::vector<CodeEntry> codes = sortedCodes();
  Out index;
  std::vector<std::uint8_t> text;
  for (const auto& c : codes) {
    // Each offset is noted before its text and end byte are appended: after "fever" at 0 the next
    // text starts at 6. Spaces are stored as underscores.
    index.s32(static_cast<std::int32_t>(text.size()));
    for (char ch : c.text) text.push_back(ch == ' ' ? '_' : static_cast<std::uint8_t>(ch));
    text.push_back(28);
  }
  const auto dir = home / "ZRDFILES";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / kbfile::dtxtindx, std::ios::binary)
      .write(reinterpret_cast<const char*>(index.b.data()), static_cast<std::streamsize>(index.b.size()));
  std::ofstream(dir / kbfile::dtxt, std::ios::binary)
      .write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size()));
}

// --- lookups ---

std::int16_t codeIndex(const KnowledgeBase& kb, const std::string& code) {
  const Code c = parseCode(code);
  const std::int16_t i = kb.findCode(c.data(), 6);
  // EXPECT_GE records the failure but lets the test run on, so the caller then receives the
  // negative index.
  EXPECT_GE(i, 0) << "no code " << code;
  return i;
}

std::int16_t frameIndex(const KnowledgeBase& kb, const std::string& frameCode) {
  const Code c = parseCode(frameCode);
  const std::int16_t f = kb.findFrame(c.data());
  EXPECT_GE(f, 0) << "no frame " << frameCode;
  return f;
}

std::int32_t slotOf(const KnowledgeBase& kb, const std::string& frameCode, std::uint8_t number) {
  const std::int32_t slot = kb.slotOfItem(frameIndex(kb, frameCode), number);
  EXPECT_GE(slot, 0) << "no item " << int(number) << " in " << frameCode;
  return slot;
}

// Gives the same four bytes that build() stores for a caller: the frame's three key bytes and the
// item number.
std::array<std::uint8_t, 4> itemRef(const std::string& frameCode, std::uint8_t number) {
  const Code c = parseCode(frameCode);
  return {c[0], c[1], c[2], number};
}

TableImage imageOf(const KnowledgeBase& kb) {
  // Copies the bytes, so an image taken before an operation does not change with the tables and
  // can be compared with one taken after it.
  auto copy = [](const KbTable& t) { return std::vector<std::uint8_t>(t.data, t.data + t.size); };
  return {copy(kb.dvalue), copy(kb.framekey), copy(kb.itemflag), copy(kb.itemsens), copy(kb.itemspec)};
}

}  // namespace zorad::test
