// Simulation on the synthetic limit-size knowledge base: generating one hidden patient, scoring
// one request against best information's references, and one self-test patient worked up from
// start to end.
#include <benchmark/benchmark.h>

#include "app/session.h"
#include "app/startup.h"
#include "bench/synth_home.h"
#include "case/differential.h"
#include "sim/case_generation.h"
#include "sim/request_scoring.h"
#include "sim/self_test.h"
#include "sim/simulation_flow.h"
#include "sim/working_hypotheses.h"
#include "tests/support/fake_ui.h"

namespace {

using namespace zorad;

struct Simulator {
  test::FakeUi ui;
  Session s{ui, bench::synthHome()};
  std::vector<std::int16_t> diseases;
  bool ok = startUp(s);
  Simulator() {
    if (ok) diseases = simulatableDiseases(s);
    ok = ok && !diseases.empty();
  }
};

void BM_GenerateHiddenPatient(benchmark::State& state) {
  Simulator sim;
  if (!sim.ok) {
    state.SkipWithError("no synthetic knowledge base");
    return;
  }
  std::size_t next = 0;
  std::uint32_t seed = 1;
  long generated = 0;
  for (auto _ : state) {
    sim.s.random.reseed(seed++);
    generated += generateCase(sim.s, 0.9f, generationmode::chosen, sim.diseases[next++ % sim.diseases.size()]);
  }
  state.counters["generated"] = benchmark::Counter(static_cast<double>(generated), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GenerateHiddenPatient)->Unit(benchmark::kMillisecond);

void BM_ScoreOneRequest(benchmark::State& state) {
  Simulator sim;
  if (!sim.ok) {
    state.SkipWithError("no synthetic knowledge base");
    return;
  }
  Session& s = sim.s;
  std::int16_t disease = -1;
  for (std::size_t i = 0; i < sim.diseases.size() && disease < 0; ++i) {
    s.random.reseed(static_cast<std::uint32_t>(i + 1));
    if (startSimulation(s, generationmode::chosen, sim.diseases[i])) disease = sim.diseases[i];
  }
  if (disease < 0) {
    state.SkipWithError("no simulation could be generated");
    return;
  }
  if (!s.simulation.scoringActive) startScoring(s);
  addHypothesis(s, s.kb.frameCodeIndex(disease));
  const std::int32_t first = s.kb.frameFirstSlot(disease);
  std::vector<std::int16_t> requests;
  for (int i = 0; i < s.kb.frameItemCount(disease); ++i) {
    const std::int16_t c = s.kb.itemCodeIndex(first + i);
    if (!s.kb.isFrameCode(c)) requests.push_back(c);
  }
  std::size_t next = 0;
  for (auto _ : state) {
    const std::int16_t c = requests[next++ % requests.size()];
    const RequestReferences refs = computeReferences(s, disease, {c});
    benchmark::DoNotOptimize(requestPercent(s, disease, refs, c));
  }
}
BENCHMARK(BM_ScoreOneRequest)->Unit(benchmark::kMillisecond);

void BM_SelfTestPatient(benchmark::State& state) {
  Simulator sim;
  if (!sim.ok) {
    state.SkipWithError("no synthetic knowledge base");
    return;
  }
  SelfTestOptions o;
  std::size_t next = 0;
  std::uint32_t seed = 1;
  long requests = 0;
  for (auto _ : state) {
    const WorkupOutcome w = workUpPatient(sim.s, sim.diseases[next++ % sim.diseases.size()], seed++, o);
    requests += w.requests;
  }
  state.counters["requests"] = benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SelfTestPatient)->Unit(benchmark::kMillisecond);

}  // namespace
