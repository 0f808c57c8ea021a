// A consultation-ready session for tests of propagation and the case windows: an in-memory
// knowledge base (tests/support/kb_fixture.h) with its texts on disk, the working blocks the
// start-up load would take, determined relations, test costs, and the small helpers that enter
// findings the way the entry dialogs do.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "case/case_record.h"
#include "inference/propagation.h"
#include "kb/le_bytes.h"
#include "app/session.h"
#include "kb/work_blocks.h"
#include "tests/support/kb_fixture.h"

namespace zorad::test {

struct Relation {
  std::string key;
  std::uint8_t type;
  std::vector<std::string> related;
};

// The working blocks of the start-up load, counted from the built frames.
inline void allocateWorkBlocks(Session& s) {
  KnowledgeBase& kb = s.kb;
  WorkBlocks& w = s.work;
  w.topLevelFrameCount = 0;
  w.intermediateFrameCount = 0;
  for (std::int16_t f = 0; f < kb.frameCount; ++f) {
    if (kb.isTopLevelFrame(f))
      ++w.topLevelFrameCount;
    else if (kb.frameKind(f) != framekind::value)
      ++w.intermediateFrameCount;
  }
  auto block = [&](std::uint32_t n) { return s.registry.allocBlock(std::max<std::uint32_t>(n, 1)); };
  w.queue = block(kQueueBytes);
  w.frameList = block(static_cast<std::uint32_t>(w.topLevelFrameCount) * 8);
  w.intFrameList = block(static_cast<std::uint32_t>(w.intermediateFrameCount) * 8);
  w.previousProbabilities = block(static_cast<std::uint32_t>(kb.frameCount) * 8);
  w.comment = block(kCommentBytes);
  w.selectionBuffer = block(kFindingListBytes);
  w.findingList = block(kFindingListBytes);
  w.setAsideFindings = block(kFindingListBytes);
  s.caseRecord.findings.block = nullptr;
  s.caseRecord.setAsideFindings.block = nullptr;
  caseFindings(s);
}

// dtrelkey/dtreltxt from the relations (sorted by key), and the relation-key flags the reset
// sets (not on the sex codes).
inline void installRelations(Session& s, const std::vector<Relation>& relations) {
  KnowledgeBase& kb = s.kb;
  struct Row {
    std::int16_t key;
    std::uint8_t type;
    std::vector<std::int16_t> related;
  };
  std::vector<Row> rows;
  for (const Relation& r : relations) {
    Row row{codeIndex(kb, r.key), r.type, {}};
    for (const std::string& c : r.related) row.related.push_back(codeIndex(kb, c));
    rows.push_back(row);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
  std::vector<std::uint8_t> keys, texts;
  for (const Row& r : rows) {
    std::uint8_t rec[6];
    le::putS16(rec, r.key);
    rec[2] = r.type;
    rec[3] = static_cast<std::uint8_t>(r.related.size());
    le::putS16(rec + 4, static_cast<std::int16_t>(texts.size() / 2));
    keys.insert(keys.end(), rec, rec + 6);
    for (std::int16_t c : r.related) {
      std::uint8_t t[2];
      le::putS16(t, c);
      texts.insert(texts.end(), t, t + 2);
    }
  }
  auto fill = [&](KbTable& t, const std::vector<std::uint8_t>& bytes) {
    if (t.data) s.registry.disposeBlock(t.data);
    t.data = s.registry.allocBlock(static_cast<std::uint32_t>(bytes.size() + 1));
    t.size = static_cast<std::uint32_t>(bytes.size());
    if (!bytes.empty()) std::memcpy(t.data, bytes.data(), bytes.size());
  };
  fill(kb.dtrelkey, keys);
  fill(kb.dtreltxt, texts);
  kb.relationKeyCount = static_cast<std::int32_t>(rows.size());
  for (const Row& r : rows) {
    if (r.key == kb.maleCode || r.key == kb.femaleCode || r.key == kb.sexCode) continue;
    kb.setCodeFlags(r.key, static_cast<std::uint8_t>(kb.codeFlags(r.key) | codeflag::relationKey));
  }
}

// A session over the fixture, ready to take a case.
struct ConsultSession {
  FixtureSession fs;
  Session& s = fs.s;
  KnowledgeBase& kb = fs.s.kb;
  FakeUi& ui = fs.ui;

  void build(const KbFixture& f, const std::vector<Relation>& relations = {}) {
    f.build(s);
    f.writeDescriptions(fs.dir.path());
    installRelations(s, relations);
    allocateWorkBlocks(s);
  }

  std::int16_t code(const std::string& c) const { return codeIndex(kb, c); }
  std::int16_t frame(const std::string& c) const { return frameIndex(kb, c); }
  std::uint8_t status(const std::string& c) const { return kb.codeStatus(code(c)); }
  float ctt(const std::string& c) const { return kb.closenessToTrue(frame(c)); }
  float ctf(const std::string& c) const { return kb.closenessToFalse(frame(c)); }
  float posterior(const std::string& c) const { return kb.codeValue(code(c)); }

  // Records the answer as the entry dialogs do and propagates it.
  bool enter(const std::string& c, float value, AnswerClass cls) {
    EXPECT_TRUE(recordFinding(s, code(c), value, cls));
    s.propagation.userAction = true;
    return propagateFindings(s);
  }
  bool yes(const std::string& c) { return enter(c, codevalue::yes, AnswerClass::Yes); }
  bool no(const std::string& c) { return enter(c, codevalue::no, AnswerClass::No); }
  bool value(const std::string& c, float v) { return enter(c, v, AnswerClass::Value); }
  // Queues a bare value (a retraction) and propagates.
  bool queue(const std::string& c, float v) {
    EXPECT_TRUE(queueFinding(s, code(c), v));
    return propagateFindings(s);
  }

  FindingList& list() { return caseFindings(s); }
};

}  // namespace zorad::test
