// What retraction and replay must keep, over random cases: on small random knowledge bases
// (nested frames, groups, relations, sex exclusions) and on the compiled sample sets, a case
// entered and then retracted finding by finding in a random order (a plain retraction, a
// numeric -2.0, its question answered no and retracted, a change of sex) leaves every frame as
// a new case of that patient holds it: at the prior, with closeness 0, where the patient's age
// and sex were not weighed. A saved case reopened gives the frames it had, and reopened twice
// gives them to the last bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/startup.h"
#include "case/case_record.h"
#include "case/kb_reset.h"
#include "inference/frame_evaluation.h"
#include "inference/propagation.h"
#include "inference/tests/consult_fixture.h"
#include "inference/tests/random_kb.h"
#include "kb/case_state.h"
#include "tests/support/fake_ui.h"
#include "tests/support/kb_files.h"
#include "tests/support/sample_kb.h"

namespace zorad {
namespace {

namespace fs = std::filesystem;
using test::chance;
using test::pick;

// A session over one knowledge base, however it was made.
struct Consultation {
  virtual ~Consultation() = default;
  virtual Session& session() = 0;
};

struct FixtureConsultation : Consultation {
  test::ConsultSession c;
  FixtureConsultation(const test::RandomKb& kb) { c.build(kb.fixture, kb.relations); }
  Session& session() override { return c.s; }
};

struct LoadedConsultation : Consultation {
  test::FakeUi ui;
  Session s;
  explicit LoadedConsultation(const fs::path& home) : s(ui, home) {
    EXPECT_TRUE(startUp(s));
    EXPECT_TRUE(resetKnowledgeBase(s, true));
  }
  Session& session() override { return s; }
};

using Maker = std::function<std::unique_ptr<Consultation>()>;

struct Patient {
  std::int16_t age = 50;
  std::int16_t sex = kMale;
};

bool isDemographic(const KnowledgeBase& kb, std::int16_t c) {
  const std::uint8_t* b = kb.codeBytes(c);
  return c == kb.ageCode || c == kb.sexCode || c == kb.maleCode || c == kb.femaleCode ||
         (b[0] == 1 && b[1] == 1);
}

// The question a finding lies under (its first two bytes), or -1.
std::int16_t questionOf(const KnowledgeBase& kb, std::int16_t c) {
  if (kb.codeDepth(c) < 1 || kb.codeBytes(c)[0] == kFrameCodeByte) return -1;
  std::uint8_t cut[kCodeSize] = {};
  std::memcpy(cut, kb.codeBytes(c), 2);
  return kb.findCode(cut, kCodeSize);
}

bool hasChildren(const KnowledgeBase& kb, std::int16_t c) {
  return c + 1 < kb.codeCount && std::memcmp(kb.codeBytes(static_cast<std::int16_t>(c + 1)), kb.codeBytes(c),
                                              kb.codeDepth(c) + 2) == 0;
}

// ZORAD_TRACE_RETRACTION prints every step, to follow a failing round.
const bool kTrace = std::getenv("ZORAD_TRACE_RETRACTION") != nullptr;
// More rounds with ZORAD_RETRACTION_ROUNDS (a factor), for a longer hunt.
const int kRoundFactor = std::getenv("ZORAD_RETRACTION_ROUNDS") ? std::atoi(std::getenv("ZORAD_RETRACTION_ROUNDS")) : 1;
void trace(const Session& s, const char* what, std::int16_t c, float value) {
  if (!kTrace) return;
  const std::uint8_t* b = s.kb.codeBytes(c);
  std::fprintf(stderr, "%s code %d (%d.%d.%d.%d) %g\n", what, c, b[0], b[1], b[2], b[3], value);
}

bool enter(Session& s, std::int16_t c, float value, AnswerClass cls) {
  trace(s, "enter", c, value);
  if (!recordFinding(s, c, value, cls)) return false;
  s.propagation.userAction = true;
  return propagateFindings(s);
}

// An ancestor of the code (down to its first level) was answered no or unknown in the case. A
// detail's yes then marks it present and a saved case keeps only that: the no or unknown it
// gave its other details is not kept, so the random cases leave such answers out.
bool belowANoOrUnknown(const KnowledgeBase& kb, std::int16_t c, const std::vector<std::pair<std::int16_t, float>>& done) {
  for (const auto& [d, v] : done) {
    if (v != codevalue::no && v != codevalue::unknown) continue;
    const int n = kb.codeDepth(d) + 2;
    if (kb.codeDepth(d) >= 1 && d != c && n < kCodeSize + 1 && std::memcmp(kb.codeBytes(c), kb.codeBytes(d), n) == 0)
      return true;
  }
  return false;
}

// Enters a random case of a few findings, each once: yes, no, unknown, measured values (0
// among them), questions answered no or unknown, and now and then a nested frame answered.
void enterRandomCase(Session& s, std::mt19937& rng) {
  const KnowledgeBase& kb = s.kb;
  std::vector<std::pair<std::int16_t, float>> done;
  auto entered = [&](std::int16_t c) {
    return std::any_of(done.begin(), done.end(), [&](const auto& d) { return d.first == c; });
  };
  const int wanted = pick(rng, 3, 14);
  for (int tries = 0; tries < 400 && static_cast<int>(done.size()) < wanted; ++tries) {
    const auto c = static_cast<std::int16_t>(pick(rng, 0, kb.codeCount - 1));
    if (kb.codeDepth(c) > 5 || isDemographic(kb, c) || entered(c) || belowANoOrUnknown(kb, c, done)) continue;
    if (kb.codeStatus(c) == status::notApplicable) continue;
    float value;
    AnswerClass cls;
    if (kb.isFrameCode(c)) {
      const std::int16_t f = kb.frameOfCode(c);
      if (f < 0 || kb.isTopLevelFrame(f) || kb.frameKind(f) == framekind::value || !chance(rng, 0.2)) continue;
      value = chance(rng, 0.5) ? codevalue::yes : codevalue::no;
      cls = value == codevalue::yes ? AnswerClass::Yes : AnswerClass::No;
    } else if (kb.valueKind(c) == 1) {
      if (chance(rng, 0.15)) {
        value = codevalue::unknown;
        cls = AnswerClass::Unknown;
      } else {
        value = chance(rng, 0.1) ? 0.0f : static_cast<float>(pick(rng, 0, 3000)) / 10.0f;
        cls = AnswerClass::Value;
      }
    } else if (kb.codeDepth(c) == 0) {
      if (!hasChildren(kb, c) || kb.codeBytes(c)[0] == kFrameCodeByte) continue;
      value = chance(rng, 0.7) ? codevalue::no : codevalue::unknown;
      cls = value == codevalue::no ? AnswerClass::No : AnswerClass::Unknown;
    } else {
      const int r = pick(rng, 0, 9);
      value = r < 5 ? codevalue::yes : r < 8 ? codevalue::no : codevalue::unknown;
      cls = r < 5 ? AnswerClass::Yes : r < 8 ? AnswerClass::No : AnswerClass::Unknown;
    }
    ASSERT_TRUE(enter(s, c, value, cls));
    done.push_back({c, value});
  }
}

// Retracts as the patient data's change mode does: the entry leaves, the value is queued.
void retract(Session& s, std::int16_t c, float value) {
  trace(s, s.evaluation.revisionMode ? "retract in revision" : "retract", c, value);
  markRemoved(s, c);
  ASSERT_TRUE(queueFinding(s, c, value));
  ASSERT_TRUE(propagateFindings(s));
}

// The codes the other sex would exclude (with their descendants).
bool excludedByOtherSex(const KnowledgeBase& kb, std::int16_t c, std::int16_t sex) {
  const std::int16_t other = sex == kMale ? kb.femaleCode : kb.maleCode;
  std::int32_t r = other < 0 ? -1 : kb.findRelationKey(other);
  if (r < 0) return false;
  for (; r < kb.relationKeyCount && kb.relationKey(r) == other; ++r)
    for (int k = 0; k < kb.relationCount(r); ++k) {
      const std::int16_t x = kb.relatedCode(kb.relationFirst(r) + k);
      if (x >= 0 && x < kb.codeCount && std::memcmp(kb.codeBytes(c), kb.codeBytes(x), kb.codeDepth(x) + 2) == 0)
        return true;
    }
  return false;
}

// Retracts every entry of the case in a random order, each by one of the ways a user has.
void retractEverything(Session& s, std::mt19937& rng, Patient& patient) {
  const KnowledgeBase& kb = s.kb;
  for (int round = 0; round < 50; ++round) {
    std::vector<std::int16_t> open;
    FindingList& list = caseFindings(s);
    for (int i = 0; i < list.count; ++i)
      if (list.classAt(i) != AnswerClass::Removed) open.push_back(list.codeIndexAt(i));
    if (open.empty()) return;
    const std::int16_t c = open[pick(rng, 0, static_cast<int>(open.size()) - 1)];
    const bool revision = chance(rng, 0.5);
    const bool saved = s.evaluation.revisionMode;
    s.evaluation.revisionMode = revision;
    const std::int16_t question = questionOf(kb, c);
    const int way = pick(rng, 0, 5);
    if (way == 0 && excludedByOtherSex(kb, c, patient.sex)) {
      patient.sex = patient.sex == kMale ? kFemale : kMale;
      trace(s, "change sex", c, static_cast<float>(patient.sex));
      s.evaluation.revisionMode = saved;
      changeDemographics(s, "Patient", patient.age, patient.sex);
    } else if (way == 1 && question >= 0 && !isDemographic(kb, question) && hasChildren(kb, question)) {
      s.evaluation.revisionMode = saved;
      ASSERT_TRUE(enter(s, question, codevalue::no, AnswerClass::No));
      s.evaluation.revisionMode = revision;
      retract(s, question, 0.0f);
    } else if (way == 2 && kb.valueKind(c) == 1) {
      retract(s, c, codevalue::retract);
    } else {
      retract(s, c, 0.0f);
    }
    s.evaluation.revisionMode = saved;
  }
  FAIL() << "the case would not empty";
}

// The demographic callers the case has evaluated, evaluated in another session too.
void evaluateDemographicsAs(Session& to, const Session& from) {
  auto copy = [&](DemographicList& mine, const DemographicList& theirs) {
    for (int i = theirs.pending; i < theirs.total; ++i) {
      for (int j = 0; j < mine.pending; ++j) {
        if (std::memcmp(mine.entries[j].ref, theirs.entries[i].ref, 4) != 0 || mine.entries[j].which != theirs.entries[i].which)
          continue;
        const DemographicCaller caller = mine.entries[j];
        --mine.pending;
        std::swap(mine.entries[j], mine.entries[mine.pending]);
        evaluateFrameForItem(to, caller.ref);
        queueFrameCallers(to, caller.ref);
        propagateFindings(to);
        break;
      }
    }
  };
  copy(to.propagation.ageCallers, from.propagation.ageCallers);
  copy(to.propagation.sexCallers, from.propagation.sexCallers);
  // A logic frame reads the age and sex whenever it is evaluated: one the case evaluated holds
  // them, however its other items ended.
  auto logicFrames = [&](const DemographicList& list) {
    for (int i = 0; i < list.total; ++i) {
      const std::int16_t f = to.kb.findFrame(list.entries[i].ref);
      if (f < 0 || to.kb.frameKind(f) == framekind::bayesian) continue;
      const std::int16_t ci = to.kb.frameCodeIndex(f);
      if (from.kb.codeStatus(ci) == 0 || to.kb.codeStatus(ci) != 0) continue;
      evaluateFrameForItem(to, list.entries[i].ref);
      queueFrameCallers(to, list.entries[i].ref);
      propagateFindings(to);
    }
  };
  logicFrames(to.propagation.ageCallers);
  logicFrames(to.propagation.sexCallers);
}

// Frames whose demographic items were evaluated in one session and not in the other: the age and
// sex are weighed only once a frame has risen, so these may differ by that evidence.
std::vector<bool> demographicsDiffer(const Session& a, const Session& b) {
  std::vector<bool> out(static_cast<std::size_t>(a.kb.frameCount), false);
  auto mark = [&](const DemographicList& x, const DemographicList& y) {
    for (int i = x.pending; i < x.total; ++i) {
      bool found = false;
      for (int j = y.pending; j < y.total && !found; ++j) found = std::memcmp(x.entries[i].ref, y.entries[j].ref, 4) == 0;
      const std::int16_t f = a.kb.findFrame(x.entries[i].ref);
      if (!found && f >= 0) out[static_cast<std::size_t>(f)] = true;
    }
  };
  mark(a.propagation.ageCallers, b.propagation.ageCallers);
  mark(b.propagation.ageCallers, a.propagation.ageCallers);
  mark(a.propagation.sexCallers, b.propagation.sexCallers);
  mark(b.propagation.sexCallers, a.propagation.sexCallers);
  return out;
}

// The items of a frame with their statuses in both sessions, to follow a failure.
std::string itemsOf(const KnowledgeBase& x, const KnowledgeBase& y, std::int16_t f) {
  std::string out;
  const std::int32_t first = x.frameFirstSlot(f);
  for (int k = 0; k < x.frameItemCount(f) && k < 10; ++k) {
    const std::int16_t c = x.itemCodeIndex(first + k);
    out += " " + std::to_string(c) + ":" + std::to_string(x.codeStatus(c)) + "/" + std::to_string(y.codeStatus(c)) +
           " state " + std::to_string(x.itemState(first + k));
  }
  return out;
}

// Every frame and every finding of the two sessions agree within float rounding (exactly, with
// tolerance 0). Frames that may differ by the demographics' evidence are left out.
void expectSameTables(const Session& a, const Session& b, float tolerance, const std::string& what) {
  const KnowledgeBase& x = a.kb;
  const KnowledgeBase& y = b.kb;
  const std::vector<bool> skip = demographicsDiffer(a, b);
  int faults = 0;
  auto near = [&](float u, float v) { return tolerance == 0.0f ? u == v : std::fabs(u - v) <= tolerance; };
  for (std::int16_t f = 0; f < x.frameCount && faults < 12; ++f) {
    if (skip[static_cast<std::size_t>(f)]) continue;
    const std::int16_t ci = x.frameCodeIndex(f);
    // A bayesian frame's posterior is its prior until it is first evaluated (codeValue 0).
    auto value = [&](const KnowledgeBase& kb) {
      const float v = kb.codeValue(ci);
      return kb.frameKind(f) == framekind::bayesian && v == 0.0f ? kb.framePrior(f) : v;
    };
    const bool ok = near(x.closenessToTrue(f), y.closenessToTrue(f)) &&
                    near(x.closenessToFalse(f), y.closenessToFalse(f)) && near(value(x), value(y));
    if (!ok) {
      ++faults;
      ADD_FAILURE() << what << ": frame " << f << " (code " << ci << ") closeness " << x.closenessToTrue(f) << "/"
                    << x.closenessToFalse(f) << " value " << value(x) << ", expected "
                    << y.closenessToTrue(f) << "/" << y.closenessToFalse(f) << " value " << value(y)
                    << "; items" << itemsOf(x, y, f);
    }
  }
  for (std::int16_t c = 0; c < x.codeCount && faults < 12; ++c) {
    if (x.isFrameCode(c)) continue;
    const std::uint8_t st = x.codeStatus(c);
    const bool valued = x.valueKind(c) == 1 && (st == status::value || st == status::determinedValue);
    if (st != y.codeStatus(c) || (valued && !near(x.codeValue(c), y.codeValue(c)))) {
      ++faults;
      ADD_FAILURE() << what << ": code " << c << " status " << int(st) << " value " << x.codeValue(c) << ", expected "
                    << int(y.codeStatus(c)) << " value " << y.codeValue(c);
    }
  }
  for (std::int32_t slot = 0; slot < x.slotCount && faults < 12; ++slot) {
    const std::int16_t item = x.itemCodeIndex(slot);
    // A nested frame stays applied with no weight; the demographics are weighed lazily (the
    // frames they change are compared above).
    if (x.isFrameCode(item) || isDemographic(x, item)) continue;
    if (x.itemState(slot) != y.itemState(slot)) {
      ++faults;
      ADD_FAILURE() << what << ": slot " << slot << " (code " << item << ", status " << int(x.codeStatus(item))
                    << ", value " << x.codeValue(item) << ") state " << int(x.itemState(slot)) << ", expected "
                    << int(y.itemState(slot)) << " (status " << int(y.codeStatus(item)) << ", value "
                    << y.codeValue(item) << ")";
    }
  }
}

std::unique_ptr<Consultation> newCase(const Maker& make, const Patient& p) {
  std::unique_ptr<Consultation> c = make();
  enterNewCaseDemographics(c->session(), "Patient", p.age, p.sex, false);
  return c;
}

// One round: a random case, saved and reopened twice, then retracted to nothing.
void runRound(const Maker& make, std::mt19937& rng, const std::string& what) {
  Patient patient{static_cast<std::int16_t>(pick(rng, 20, 80)), chance(rng, 0.5) ? kMale : kFemale};
  std::unique_ptr<Consultation> live = newCase(make, patient);
  Session& s = live->session();
  enterRandomCase(s, rng);
  if (::testing::Test::HasFatalFailure()) return;

  // Saved and reopened: the finding list as it stands, entered again in a new case.
  rebuildFindingList(s);
  FindingList& saved = caseFindings(s);
  std::vector<FindingEntry> entries;
  for (int i = 0; i < saved.count; ++i) entries.push_back(saved.at(i));
  auto reopen = [&] {
    std::unique_ptr<Consultation> r = newCase(make, patient);
    for (const FindingEntry& e : entries) EXPECT_TRUE(caseFindings(r->session()).append(e));
    EXPECT_TRUE(replayFindingList(r->session()));
    return r;
  };
  std::unique_ptr<Consultation> first = reopen(), second = reopen();
  expectSameTables(first->session(), s, 2e-5f, what + ", reopened");
  expectSameTables(second->session(), first->session(), 0.0f, what + ", reopened twice");
  FindingList& replayed = caseFindings(first->session());
  ASSERT_EQ(replayed.count, saved.count) << what << ": the reopened case keeps its entries";
  for (int i = 0; i < saved.count; ++i) {
    EXPECT_EQ(replayed.codeIndexAt(i), saved.codeIndexAt(i)) << what;
    EXPECT_EQ(replayed.classAt(i), saved.classAt(i)) << what << ", entry " << i;
  }

  retractEverything(s, rng, patient);
  if (::testing::Test::HasFatalFailure()) return;
  std::unique_ptr<Consultation> fresh = newCase(make, patient);
  evaluateDemographicsAs(fresh->session(), s);
  expectSameTables(s, fresh->session(), 2e-5f, what + ", retracted");
}

TEST(RetractionProperty, SmallRandomKnowledgeBases) {
  std::mt19937 rng(7021);
  for (int round = 0; round < 150 * kRoundFactor && !::testing::Test::HasFailure(); ++round) {
    const test::RandomKb kb = test::randomKb(rng);
    if (kTrace) {
      std::fprintf(stderr, "round %d relations:", round);
      for (const test::Relation& r : kb.relations) std::fprintf(stderr, " %s type %d -> %s;", r.key.c_str(), r.type, r.related[0].c_str());
      std::fprintf(stderr, "\n");
    }
    runRound([&] { return std::make_unique<FixtureConsultation>(kb); }, rng, "random kb " + std::to_string(round));
  }
}

TEST(RetractionProperty, TheSampleKnowledgeBases) {
  for (const fs::path& home : {test::sampleKbHome(), test::shippedKbHome()}) {
    ASSERT_TRUE(fs::exists(home / "ZRDFILES" / "dcode.zrd")) << "the knowledge base of " << home << " is not built";
    test::TempDir copy;
    fs::copy(home / "ZRDFILES", copy.path() / "ZRDFILES");
    std::mt19937 rng(1307);
    for (int round = 0; round < 40 * kRoundFactor && !::testing::Test::HasFailure(); ++round)
      runRound([&] { return std::make_unique<LoadedConsultation>(copy.path()); }, rng,
               home.filename().string() + " " + std::to_string(round));
  }
}

}  // namespace
}  // namespace zorad
