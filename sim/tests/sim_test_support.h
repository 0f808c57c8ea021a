// Sessions for the simulation tests: the sample knowledge base loaded from the build's home, and
// small knowledge bases built in memory whose changeable tables are also written to disk, so
// that the case reset before every generation try reads them back. Plus the step that reveals
// the whole hidden patient, to check what the frames make of it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "inference/propagation.h"
#include "inference/tests/consult_fixture.h"
#include "app/startup.h"
#include "kb/kb_loader.h"
#include "app/session.h"
#include "sim/simulation_state.h"
#include "tests/support/fake_ui.h"
#include "tests/support/copied_session.h"
#include "tests/support/kb_files.h"
#include "tests/support/sample_kb.h"

namespace zorad::test {

// The sample knowledge base, started up as the program starts on a copy of its home.
struct SampleSession : CopiedSession {
  SampleSession() : CopiedSession(sampleKbHome()) {}
};

// A fixture knowledge base ready for generation.
struct SimSession : ConsultSession {
  void build(const KbFixture& f, const std::vector<Relation>& relations = {}) {
    ConsultSession::build(f, relations);
    const auto dir = fs.dir.path() / "ZRDFILES";
    auto save = [&](const char* name, const KbTable& t) { writeBytes(dir / name, Bytes(t.data, t.data + t.size)); };
    save(kbfile::dvalue, kb.dvalue);
    save(kbfile::framekey, kb.framekey);
    save(kbfile::itemflag, kb.itemflag);
    save(kbfile::itemsens, kb.itemsens);
    save(kbfile::itemspec, kb.itemspec);
  }
};

// The code index of a code written as its bytes, or -1.
inline std::int16_t codeOfBytes(const Session& s, std::initializer_list<std::uint8_t> bytes) {
  std::uint8_t c[6] = {};
  int i = 0;
  for (std::uint8_t b : bytes) c[i++] = b;
  return s.kb.findCode(c, 6);
}

// The four demographic codes every fixture needs.
inline KbFixture& demographics(KbFixture& f) {
  return f.numeric("1.1.2", "age === years (17-90)").finding("1.1.8", "sex").finding("1.1.8.1", "male").finding(
      "1.1.8.2", "female");
}

// The value a hidden status stands for, as the student would be told; false for none.
inline bool hiddenAnswer(const SimContext& s, std::int16_t c, float& value) {
  switch (s.kb.codeStatus(c)) {
    case status::hiddenYes: value = codevalue::yes; return true;
    case status::hiddenNo:
    case status::hiddenDefaultNo: value = codevalue::no; return true;
    case status::hiddenValue: {
      const SimulatedValue* v = s.simulation.valueOf(c);
      if (!v) return false;
      value = v->value;
      return true;
    }
    default: return false;
  }
}

// Enters every hidden answer (and the demographics) and propagates, as running all data would.
// A default no is entered only for codes with nothing below them: a parent's no would settle
// its numeric children otherwise. With defaults false only what the case itself holds is entered
// (its findings, values and explicit noes), as a clinician would enter what was found.
inline void revealAll(SimContext& s, bool defaults = true) {
  KnowledgeBase& kb = s.kb;
  s.caseRecord.age = s.simulation.age;
  s.caseRecord.sex = s.simulation.sex;
  markSexExclusions(s, s.simulation.sex);
  setDemographicFindings(s);
  buildDemographicLists(s);
  int queued = 0;
  for (std::int16_t c = 0; c < kb.codeCount; ++c) {
    float v = 0;
    if (kb.isFrameCode(c) || !hiddenAnswer(s, c, v)) continue;
    const bool parent = c + 1 < kb.codeCount && kb.codeDepth(c) < 4 &&
                        std::memcmp(kb.codeBytes(c), kb.codeBytes(static_cast<std::int16_t>(c + 1)),
                                    static_cast<std::size_t>(kb.codeDepth(c) + 2)) == 0;
    if ((parent || !defaults) && kb.codeStatus(c) == status::hiddenDefaultNo) continue;
    queueFinding(s, c, v);
    if (++queued == 99) {
      propagateFindings(s);
      queued = 0;
    }
  }
  propagateFindings(s);
}

}  // namespace zorad::test
