// An in-memory knowledge base for tests of inference: a compact description in C++ (codes,
// bayesian frames with their items, boolean and value frames with raw pcode) filled into a
// Session's tables exactly as the loader would hold the files: registered blocks of size + 1
// bytes, little-endian records, codes and frames sorted, caller lists derived, compiled item
// states, counts set.
//
//   KbFixture kb;
//   kb.finding("2.1", "fever").numeric("3.1", "serum potassium");
//   kb.bayes("{1.1", "pneumonia", 0.01f, {item("2.1", 0.8f, 0.1f),
//                                          item("3.1", 0.6f, 0.2f).above(5.0f)});
//   kb.boolean("{1.2", "infiltrate", Pcode().isYes(1).isNo(2).andOp().end(),
//              {item("2.1", 0.2f), item("2.2", 0.5f)});
//   FixtureSession fs;  kb.build(fs.s);
//
// Codes are written dotted: "2.1.3" is {2, 1, 3, 0, 0, 0}; a leading "{" is the frame byte, so
// "{1.2" is {0x7B, 1, 2, 0, 0, 0}. Using a frame's code as an item nests that frame (its
// codeFlags get the nested bit). Codes named only by items are added as yes/no findings.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "kb/knowledge_base.h"
#include "app/session.h"
#include "tests/support/fake_ui.h"
#include "tests/support/kb_files.h"

namespace zorad::test {

// "2.1" -> {2,1,0,0,0,0}; "{1.2" -> {0x7B,1,2,0,0,0}.
Code parseCode(const std::string& dotted);

// A pcode stream, written in order.
class Pcode {
public:
  Pcode() = default;
  Pcode(std::initializer_list<std::uint8_t> raw) : bytes_(raw) {}

  Pcode& item(std::uint8_t n);                // 1 91 n
  Pcode& yes();                               // K
  Pcode& no();                                // G
  Pcode& u8(std::uint8_t v);                  // 1 97 v
  Pcode& s16(std::int16_t v);                 // 1 96 hi lo
  Pcode& f32(float v);                        // 1 98, most significant byte first
  Pcode& f64(double v);                       // 1 95, most significant byte first
  Pcode& op(std::uint8_t comparison);         // 8..13
  Pcode& andOp();                             // 24
  Pcode& orOp();                              // 25
  Pcode& sep();                               // 3 (list separator, or add)
  Pcode& raw(std::initializer_list<std::uint8_t> bytes);
  Pcode& raw(const std::vector<std::uint8_t>& bytes);
  Pcode& append(const Pcode& other) { return raw(other.bytes()); }
  // Tests: item n, then "K" (yes) or "G" (no), then "=".
  Pcode& isYes(std::uint8_t n) { return item(n).yes().op(8); }
  Pcode& isNo(std::uint8_t n) { return item(n).no().op(8); }
  // A list count: constant c (1 97 c) and operator (10 ">=" or 13 ">").
  Pcode& count(std::uint8_t c, std::uint8_t comparison = 10) { return u8(c).op(comparison); }
  Pcode& end();                               // 88
  Pcode& endPart();                           // 21 0 0
  // Value frame parts: "then" marker with a skip filled in by elseHere()/finishValue().
  Pcode& then();                              // 21 hi lo
  Pcode& endExpression(std::uint8_t n);       // 2 91 n
  Pcode& elseMark();                          // 22 0 0, and points the then-skip at what follows
  Pcode& finishValue();                       // 88; without an else the then-skip points here

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

private:
  std::vector<std::uint8_t> bytes_;
  std::int32_t thenAt_ = -1;
  bool elseSet_ = false;
};

// One item of a frame.
struct FrameItem {
  std::string code;
  float tpr = 0.5f;
  float fpr = 0.5f;
  std::uint8_t number = 0;  // 0: position in the frame + 1
  // Threshold condition (ifinfo): operator 0 = none.
  std::uint8_t condOp = 0, condOp2 = 0;
  float condValue = 0, condValue2 = 0;
  struct Bin {
    float lower, tpr, fpr;
  };
  std::vector<Bin> bins;
  int group = 0;  // consecutive items with the same nonzero group form a group of alternatives
  bool once = false;  // itemOnceFlag

  FrameItem& threshold(std::uint8_t op, float v, std::uint8_t op2 = 0, float v2 = 0) {
    condOp = op, condValue = v, condOp2 = op2, condValue2 = v2;
    return *this;
  }
  FrameItem& above(float v) { return threshold(13, v); }
  FrameItem& atLeast(float v) { return threshold(10, v); }
  FrameItem& binned(std::vector<Bin> b) {
    bins = std::move(b);
    return *this;
  }
  FrameItem& inGroup(int g) {
    group = g;
    return *this;
  }
  FrameItem& numbered(std::uint8_t n) {
    number = n;
    return *this;
  }
  FrameItem& onceFlag() {
    once = true;
    return *this;
  }
};

inline FrameItem item(std::string code, float tpr = 0.5f, float fpr = 0.5f) {
  FrameItem i;
  i.code = std::move(code);
  i.tpr = tpr;
  i.fpr = fpr;
  return i;
}

class KbFixture {
public:
  // Codes. valueKind 1 = numeric.
  KbFixture& finding(const std::string& code, const std::string& text = "");
  KbFixture& numeric(const std::string& code, const std::string& text = "");
  KbFixture& bayes(const std::string& code, const std::string& text, float prior,
                   std::vector<FrameItem> items, float treatmentThreshold = 0.5f);
  KbFixture& boolean(const std::string& code, const std::string& text, const Pcode& logic,
                     std::vector<FrameItem> items, float treatmentThreshold = 0.5f);
  KbFixture& value(const std::string& code, const std::string& text, const Pcode& logic,
                   std::vector<FrameItem> items);

  // Fills s.kb (blocks from s.registry) and sets its counts and fixed codes.
  void build(Session& s) const;
  // Writes dtxtindx.zrd and dtxt.zrd of the built code order into home/ZRDFILES.
  void writeDescriptions(const std::filesystem::path& home) const;

private:
  struct CodeEntry {
    Code code{};
    std::string text;
    std::uint8_t valueKind = 0;
  };
  struct FrameEntry {
    Code code{};
    std::uint8_t kind = 1;
    float prior = 0;
    float threshold = 0.5f;
    std::vector<std::uint8_t> pcode;
    std::vector<FrameItem> items;
  };
  void addCode(const std::string& code, const std::string& text, std::uint8_t valueKind);
  std::vector<CodeEntry> sortedCodes() const;

  std::vector<CodeEntry> codes_;
  std::vector<FrameEntry> frames_;
};

// A session over a fresh temporary installation folder, talking to a FakeUi.
struct FixtureSession {
  FakeUi ui;
  TempDir dir;
  Session s{ui, dir.path()};
};

// Lookups in a built knowledge base (abort the test with a failure when absent).
std::int16_t codeIndex(const KnowledgeBase& kb, const std::string& code);
std::int16_t frameIndex(const KnowledgeBase& kb, const std::string& frameCode);
std::int32_t slotOf(const KnowledgeBase& kb, const std::string& frameCode, std::uint8_t number);
// The item reference (3 key bytes, item number).
std::array<std::uint8_t, 4> itemRef(const std::string& frameCode, std::uint8_t number);

// A copy of the changeable tables (dvalue, framekey, itemflag, itemsens, itemspec), to show
// that an operation left them byte for byte as they were.
struct TableImage {
  std::vector<std::uint8_t> dvalue, framekey, itemflag, itemsens, itemspec;
  bool operator==(const TableImage&) const = default;
};
TableImage imageOf(const KnowledgeBase& kb);

}  // namespace zorad::test
