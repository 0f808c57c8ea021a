// Best information and the minimal differential on the synthetic limit-size knowledge base: one
// pass for the hypothesis with the deepest nesting (its findings ranked through every nested
// frame the search enters), and one step of the minimal differential on a 20-finding case, the
// restore after it left out of the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/consultation.h"
#include "case/differential.h"
#include "case/minimal_differential.h"
#include "inference/propagation.h"
#include "sim/best_information.h"

namespace {

using namespace zorad;

// The shared consultation with n findings that frames use entered and propagated one by one.
struct Case : bench::Consultation {
  explicit Case(int n) {
    if (!ok) return;
    int i = 0;
    for (std::int16_t code : usedFindings(n)) {
      const bool yes = i++ % 3 != 0;
      recordFinding(s, code, yes ? codevalue::yes : codevalue::no, yes ? AnswerClass::Yes : AnswerClass::No);
      propagateFindings(s);
    }
  }
};

int nestingDepth(const KnowledgeBase& kb, std::int16_t frame, int level = 0) {
  if (level > 20) return level;
  int deepest = 0;
  const std::int32_t first = kb.frameFirstSlot(frame);
  for (int k = 0; k < kb.frameItemCount(frame); ++k) {
    const std::int16_t code = kb.itemCodeIndex(first + k);
    if (!kb.isFrameCode(code)) continue;
    const std::int16_t nested = kb.findFrame(kb.codeBytes(code));
    if (nested >= 0) deepest = std::max(deepest, 1 + nestingDepth(kb, nested, level + 1));
  }
  return deepest;
}

// The top-level frame with the deepest nesting.
std::int16_t deepestHypothesis(const KnowledgeBase& kb, int& depth) {
  std::int16_t best = -1;
  depth = -1;
  for (std::int16_t f = 0; f < kb.frameCount; ++f) {
    if (!kb.isTopLevelFrame(f)) continue;
    const int d = nestingDepth(kb, f);
    if (d > depth) {
      depth = d;
      best = f;
    }
  }
  return best;
}

void BM_BestInformationPassNestedHypothesis(benchmark::State& state) {
  Case c(20);
  if (!c.ok) {
    state.SkipWithError("the synthetic knowledge base did not load");
    return;
  }
  int depth = 0;
  const std::int16_t hypothesis = deepestHypothesis(c.s.kb, depth);
  if (hypothesis < 0 || depth < 1) {
    state.SkipWithError("no hypothesis with nested frames");
    return;
  }
  // The hypothesis's own findings answered, so that what is left to ask lies in its nested frames.
  const std::int32_t first = c.s.kb.frameFirstSlot(hypothesis);
  for (int k = 0; k < c.s.kb.frameItemCount(hypothesis); ++k) {
    const std::int16_t code = c.s.kb.itemCodeIndex(first + k);
    if (c.s.kb.isFrameCode(code) || c.s.kb.codeStatus(code) != status::notSet) continue;
    recordFinding(c.s, code, codevalue::no, AnswerClass::No);
    propagateFindings(c.s);
  }
  BestInfoPass pass;
  for (auto _ : state) {
    pass = weighHypotheses(c.s, {hypothesis}, InfoCategory::any);
    benchmark::DoNotOptimize(pass.findings.data());
  }
  state.counters["nesting"] = depth;
  state.counters["offered"] = static_cast<double>(pass.findings.size());
  int deepest = 0;
  while (deepest < kFramePathLength && pass.best() && pass.best()->path.frames[static_cast<std::size_t>(deepest)] >= 0)
    ++deepest;
  state.counters["pathLength"] = deepest;
}
BENCHMARK(BM_BestInformationPassNestedHypothesis)->Unit(benchmark::kMillisecond);

void BM_MinimalDifferentialOneStep(benchmark::State& state) {
  Case c(20);
  if (!c.ok || !c.s.snapshot.diskUsable) {
    state.SkipWithError("the synthetic knowledge base did not load");
    return;
  }
  showDifferential(c.s);
  std::size_t rows = 0;
  for (auto _ : state) {
    proposeMinimal(c.s, false);
    state.PauseTiming();
    rows = c.s.minimal.rows.size();
    restoreMinimal(c.s);
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_MinimalDifferentialOneStep)->Unit(benchmark::kMillisecond);

}  // namespace
