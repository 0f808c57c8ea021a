// Frame evaluation costs: one item change in a bayesian frame of 100 items (normal and
// what-if), and a boolean frame of 20 items whose logic mixes and-groups, ors and a list.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "inference/frame_evaluation.h"
#include "inference/frame_logic.h"
#include "app/session.h"
#include "tests/support/kb_fixture.h"

namespace {

using namespace zorad;
using zorad::test::FixtureSession;
using zorad::test::KbFixture;
using zorad::test::Pcode;

std::string findingCode(int k) { return "2." + std::to_string(k / 50 + 1) + "." + std::to_string(k % 50 + 1); }

struct BayesBench {
  FixtureSession fs;
  BayesBench() {
    std::vector<zorad::test::FrameItem> items;
    for (int k = 0; k < 100; ++k)
      items.push_back(zorad::test::item(findingCode(k), 0.3f + 0.005f * k, 0.05f + 0.002f * k));
    KbFixture f;
    f.bayes("{1.1", "large", 0.01f, items);
    f.build(fs.s);
    // Half of the findings answered and applied, as in a case under way.
    for (int k = 0; k < 100; k += 2) {
      fs.s.kb.setCodeStatus(zorad::test::codeIndex(fs.s.kb, findingCode(k)), k % 4 ? status::no : status::yes);
      auto ref = zorad::test::itemRef("{1.1", static_cast<std::uint8_t>(k + 1));
      evaluateFrameForItem(fs.s, ref.data());
    }
  }
};

void BM_BayesianFrameItemChange(benchmark::State& state) {
  BayesBench b;
  const std::int16_t ci = zorad::test::codeIndex(b.fs.s.kb, findingCode(51));
  auto ref = zorad::test::itemRef("{1.1", 52);
  bool yes = true;
  for (auto _ : state) {
    b.fs.s.kb.setCodeStatus(ci, yes ? status::yes : status::no);
    yes = !yes;
    benchmark::DoNotOptimize(evaluateFrameForItem(b.fs.s, ref.data()));
  }
}
BENCHMARK(BM_BayesianFrameItemChange);

void BM_BayesianFrameWhatIf(benchmark::State& state) {
  BayesBench b;
  auto ref = zorad::test::itemRef("{1.1", 52);
  for (auto _ : state) {
    benchmark::DoNotOptimize(whatIfFrameForItem(b.fs.s, ref.data(), Closeness::yes()));
  }
}
BENCHMARK(BM_BayesianFrameWhatIf);

// (A and B and C) or (D and not E) ... : five groups of three and a 3-of-5 list.
struct BooleanBench {
  FixtureSession fs;
  BooleanBench() {
    Pcode logic;
    for (int g = 0; g < 5; ++g) {
      const auto base = static_cast<std::uint8_t>(3 * g + 1);
      logic.isYes(base).isNo(static_cast<std::uint8_t>(base + 1)).andOp().isYes(static_cast<std::uint8_t>(base + 2)).andOp();
      if (g > 0) logic.orOp();
    }
    logic.isYes(16).isYes(17).sep().isYes(18).sep().isYes(19).sep().isYes(20).sep().count(3).andOp().end();
    std::vector<zorad::test::FrameItem> items;
    for (int k = 0; k < 20; ++k) items.push_back(zorad::test::item(findingCode(k), 0.2f + 0.03f * k));
    KbFixture f;
    f.boolean("{1.1", "criteria", logic, items);
    f.build(fs.s);
    for (int k = 0; k < 20; k += 3)
      fs.s.kb.setCodeStatus(zorad::test::codeIndex(fs.s.kb, findingCode(k)), k % 2 ? status::no : status::yes);
  }
};

void BM_BooleanFrameEvaluation(benchmark::State& state) {
  BooleanBench b;
  auto ref = zorad::test::itemRef("{1.1", 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(evaluateFrameForItem(b.fs.s, ref.data()));
  }
  if (!b.fs.ui.messages.empty()) state.SkipWithError("the benchmark's logic was refused");
}
BENCHMARK(BM_BooleanFrameEvaluation);

void BM_BooleanFrameLogicOnly(benchmark::State& state) {
  BooleanBench b;
  const KnowledgeBase& kb = b.fs.s.kb;
  for (auto _ : state) {
    float t = 0, f = 0;
    runFrameLogic(b.fs.s, kb.frameFirstSlot(0), kb.frameItemCount(0), kb.framePcodeOffset(0), t, f,
                  kLogicNormal, nullptr);
    benchmark::DoNotOptimize(t);
  }
  if (!b.fs.ui.messages.empty()) state.SkipWithError("the benchmark's logic was refused");
}
BENCHMARK(BM_BooleanFrameLogicOnly);

}  // namespace
