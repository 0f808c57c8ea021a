// The start-up load of the synthetic limit-size knowledge base (every table just under 64 KB),
// read from the page cache: the floor is reading about 1 MB; and of the shipped knowledge base of
// internal medicine that the build compiles into its home.
#include <benchmark/benchmark.h>

#include "bench/synth_home.h"

#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "kb/kb_loader.h"
#include "app/session.h"
#include "tests/support/fake_ui.h"
#include "tests/support/kb_files.h"

namespace {

using zorad::bench::synthHome;

void startUpLoad(benchmark::State& state, const std::filesystem::path& home) {
  for (auto _ : state) {
    zorad::test::FakeUi ui;
    zorad::Session s(ui, home);
    if (!zorad::startUp(s)) {
      state.SkipWithError("start-up load failed");
      break;
    }
    benchmark::DoNotOptimize(s.kb.codeCount);
  }
}
void BM_StartUpLoadSynthetic(benchmark::State& state) { startUpLoad(state, synthHome()); }
BENCHMARK(BM_StartUpLoadSynthetic)->Unit(benchmark::kMicrosecond);

void BM_StartUpLoadShipped(benchmark::State& state) { startUpLoad(state, ZORAD_BINARY_DIR "/home"); }
BENCHMARK(BM_StartUpLoadShipped)->Unit(benchmark::kMicrosecond);

}  // namespace
