// The windowed program's refresh, offscreen: a saved consultation of 100 findings opened on the
// shipped knowledge base, then the differential and both patient windows refilled and painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <filesystem>

#include "app/session.h"
#include "bench/ui/program_lifetime.h"
#include "case/case_record.h"
#include "case/consultation_file.h"
#include "case/ui/differential_window.h"
#include "app/ui/main_frame.h"
#include "case/ui/patient_windows.h"
#include "app/ui/zorad_program.h"
#include "inference/propagation.h"
#include "tests/support/kb_files.h"
#include "platform/ui/window_classes.h"

namespace {

struct OpenProgram {
  zorad::test::TempDir home;
  std::unique_ptr<zorad::ZoradProgram> program;
  std::filesystem::path caseFile;
  int findings = 0;

  OpenProgram() {
    zorad::test::copyInstallation(ZORAD_SHIPPED_HOME, home.path());
    program = std::make_unique<zorad::ZoradProgram>(home.path(), QDir::tempPath() + "/zorad-ui-bench.lock");
    if (!program->start()) return;
    zorad::Session& s = program->session();
    program->frame()->resize(1024, 768);
    zorad::resetCase(s, true);
    zorad::enterNewCaseDemographics(s, "Benchmark", 60, zorad::kMale, false);
    // 100 answered findings, yes and no in turn, in batches of five as the dialogs enter them.
    for (std::int16_t c = 0; c < s.kb.codeCount && findings < 100; ++c) {
      if (s.kb.isFrameCode(c) || s.kb.codeDepth(c) < 1 || s.kb.valueKind(c) == 1 || s.kb.codeStatus(c) != 0) continue;
      const bool yes = findings % 2 == 0;
      zorad::recordFinding(s, c, yes ? 5.0f : 1.0f, yes ? zorad::AnswerClass::Yes : zorad::AnswerClass::No);
      if (++findings % 5 == 0) zorad::propagateFindings(s);
    }
    zorad::propagateFindings(s);
    caseFile = home.path() / "BENCH.CON";
    zorad::writeConsultationFile(s, caseFile);
    program->frame()->changeMenuState(zorad::MenuState::consultation);
  }
};

OpenProgram& openProgram() { return zorad::bench::keptProgram<OpenProgram>(); }

void BM_OpenCaseAndRefreshWindows(benchmark::State& state) {
  OpenProgram& p = openProgram();
  if (!p.program->frame()) {
    state.SkipWithError("the program did not start");
    return;
  }
  zorad::MainFrame& frame = *p.program->frame();
  zorad::Session& s = p.program->session();
  for (auto _ : state) {
    if (zorad::readConsultationFile(s, p.caseFile) != 1) {
      state.SkipWithError("the case could not be opened");
      return;
    }
    zorad::DifferentialWindow::showFor(frame);
    zorad::refreshPatientWindows(frame);
    for (const char* name : {zorad::wclass::differential, zorad::wclass::patientInfo, zorad::wclass::patientData})
      frame.findMdiChild(name)->grab();
  }
  state.counters["findings"] = p.findings;
  s.caseRecord.modified = false;
}
BENCHMARK(BM_OpenCaseAndRefreshWindows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  zorad::bench::closePrograms();
  return 0;
}
