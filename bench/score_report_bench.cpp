// The score history of a long simulation on the synthetic limit-size knowledge base: the report
// and the graph's points read from a log of 99 scored batches under five top hypotheses, and
// the graph laid out for a window of 900 by 600 pixels.
#include <benchmark/benchmark.h>

#include "app/session.h"
#include "app/startup.h"
#include "bench/synth_home.h"
#include "case/simulation_file.h"
#include "sim/score_graph.h"
#include "sim/score_report.h"
#include "tests/support/fake_ui.h"

namespace {

using namespace zorad;

void BM_ScoreHistoryOfALongSimulation(benchmark::State& state) {
  test::FakeUi ui;
  Session s{ui, bench::synthHome()};
  if (!startUp(s) || !createLogFile(s)) {
    state.SkipWithError("no synthetic knowledge base");
    return;
  }
  std::vector<std::int16_t> findings;
  for (std::int16_t c = 0; c < s.kb.codeCount && findings.size() < 200; ++c)
    if (!s.kb.isFrameCode(c) && s.kb.codeDepth(c) > 0) findings.push_back(c);
  const std::uint8_t* key = s.kb.frameKey(0);
  for (int q = 0; q < 99 && !findings.empty(); ++q) {
    // One request a batch; the top hypothesis changes every 20.
    HypothesisRecord h;
    h.hypothesisScore = static_cast<float>(q);
    h.hypothesis = {key[0], key[1], static_cast<std::uint8_t>(key[2] + q / 20)};
    appendLogRecord(s, h.encode());
    RequestRecord r;
    r.hypothesis = {key[0], key[1], static_cast<std::uint8_t>(key[2] + q / 20)};
    r.scoreCategory = r.scoreValue = static_cast<std::uint8_t>(q % 100);
    r.finding = s.kb.getCode(findings[static_cast<std::size_t>(q) % findings.size()]);
    r.proposed = s.kb.getCode(findings[static_cast<std::size_t>(q + 7) % findings.size()]);
    appendLogRecord(s, r.encode());
  }
  std::size_t points = 0;
  for (auto _ : state) {
    const ScoreReport report = buildScoreReport(s);
    const ScoreGraphLayout g = layoutScoreGraph(report.points, 900, 600);
    points = g.hypothesisCurve.size();
    benchmark::DoNotOptimize(g);
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_ScoreHistoryOfALongSimulation)->Unit(benchmark::kMillisecond);

}  // namespace
