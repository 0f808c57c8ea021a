// Finding entry and propagation on the synthetic limit-size knowledge base (10,922 codes, 1,927
// frames nested 16 levels deep): one finding entered into a case, and a 100-finding case
// replayed in batches of five; the replay also on the shipped knowledge base of the build's home.
#include <benchmark/benchmark.h>

#include "bench/consultation.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/startup.h"
#include "case/case_record.h"
#include "inference/propagation.h"
#include "kb/kb_loader.h"
#include "case/kb_reset.h"
#include "app/session.h"
#include "tests/support/fake_ui.h"
#include "tests/support/kb_files.h"

namespace {

using namespace zorad;

using zorad::bench::synthHome;

using bench::Consultation;

void BM_EnterOneFinding(benchmark::State& state) {
  Consultation c;
  if (!c.ok) {
    state.SkipWithError("the synthetic knowledge base did not load");
    return;
  }
  const std::vector<std::int16_t> pool = c.usedFindings(100);
  if (pool.empty()) {
    state.SkipWithError("no finding of the knowledge base is used by a frame");
    return;
  }
  std::size_t next = 0;
  for (auto _ : state) {
    if (next == pool.size()) {
      state.PauseTiming();
      c.newCase();
      next = 0;
      state.ResumeTiming();
    }
    const std::int16_t code = pool[next++];
    recordFinding(c.s, code, next % 3 ? codevalue::yes : codevalue::no, next % 3 ? AnswerClass::Yes : AnswerClass::No);
    c.s.propagation.userAction = true;
    benchmark::DoNotOptimize(propagateFindings(c.s));
  }
}
BENCHMARK(BM_EnterOneFinding)->Unit(benchmark::kMicrosecond);

void replayHundredFindings(benchmark::State& state, const std::filesystem::path& home) {
  Consultation c(home);
  if (!c.ok) {
    state.SkipWithError("the knowledge base did not load");
    return;
  }
  const std::vector<std::int16_t> pool = c.usedFindings(100);
  FindingList& list = caseFindings(c.s);
  for (std::size_t i = 0; i < pool.size(); ++i) {
    FindingEntry e;
    e.codeIndex = pool[i];
    e.value = i % 3 ? codevalue::yes : codevalue::no;
    e.setClass(i % 3 ? AnswerClass::Yes : AnswerClass::No);
    list.append(e);
  }
  std::vector<FindingEntry> entries;
  for (int i = 0; i < list.count; ++i) entries.push_back(list.at(i));
  const std::int16_t count = list.count;
  for (auto _ : state) {
    state.PauseTiming();
    resetKnowledgeBase(c.s, false);
    list.count = 0;
    for (const FindingEntry& e : entries) list.append(e);
    enterNewCaseDemographics(c.s, "Bench", 60, kMale, false);
    state.ResumeTiming();
    benchmark::DoNotOptimize(replayFindingList(c.s));
  }
  state.counters["findings"] = count;
}
void BM_ReplayHundredFindings(benchmark::State& state) { replayHundredFindings(state, synthHome()); }
BENCHMARK(BM_ReplayHundredFindings)->Unit(benchmark::kMillisecond);

void BM_ReplayHundredFindingsShipped(benchmark::State& state) {
  replayHundredFindings(state, ZORAD_BINARY_DIR "/home");
}
BENCHMARK(BM_ReplayHundredFindingsShipped)->Unit(benchmark::kMillisecond);

}  // namespace
