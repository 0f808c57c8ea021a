// A consultation file of a 100-finding case on the synthetic limit-size knowledge base: the save
// (the file written beside the old one, flushed to the disk and renamed over it) and the open
// (the whole file read and checked, the case begun anew and its findings replayed).
#include <benchmark/benchmark.h>

#include "bench/consultation.h"
#include "case/consultation_file.h"
#include "inference/propagation.h"

namespace {

using namespace zorad;

// The synthetic knowledge base with a case of 100 findings entered five at a time.
struct HundredFindings : bench::Consultation {
  test::TempDir dir;
  std::filesystem::path file = dir.path() / "BENCH.CON";
  bool entered = false;
  HundredFindings() {
    if (!ok) return;
    const std::vector<std::int16_t> pool = usedFindings(100);
    for (std::size_t i = 0; i < pool.size(); ++i) {
      const bool yes = i % 3 != 0;
      if (!recordFinding(s, pool[i], yes ? codevalue::yes : codevalue::no, yes ? AnswerClass::Yes : AnswerClass::No))
        return;
      if (i % 5 == 4 || i + 1 == pool.size()) {
        s.propagation.userAction = true;
        propagateFindings(s);
      }
    }
    entered = pool.size() == 100 && writeConsultationFile(s, file);
  }
};

void BM_SaveConsultation100(benchmark::State& state) {
  HundredFindings c;
  if (!c.entered) {
    state.SkipWithError("the case could not be entered and saved");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(writeConsultationFile(c.s, c.file));
  state.counters["findings"] = caseFindings(c.s).count;
}
BENCHMARK(BM_SaveConsultation100)->Unit(benchmark::kMicrosecond);

void BM_OpenConsultation100(benchmark::State& state) {
  HundredFindings c;
  if (!c.entered) {
    state.SkipWithError("the case could not be entered and saved");
    return;
  }
  for (auto _ : state) {
    if (readConsultationFile(c.s, c.file) != 1) {
      state.SkipWithError("the saved case did not open");
      break;
    }
  }
  state.counters["findings"] = caseFindings(c.s).count;
}
BENCHMARK(BM_OpenConsultation100)->Unit(benchmark::kMillisecond);

}  // namespace
