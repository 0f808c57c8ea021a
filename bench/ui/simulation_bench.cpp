// One step of a simulation through the windowed program, offscreen, on the shipped knowledge
// base: a request for a finding of the simulated disease answered from the hidden patient,
// scored against the best information for the hypothesis, propagated, and the working
// hypotheses, the patient windows and the differential refreshed and painted. The results
// dialog is painted and continued at once; the saved simulation is reopened (outside the
// timing) once the disease's findings have all been asked.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <filesystem>

#include "app/session.h"
#include "bench/ui/program_lifetime.h"
#include "case/menus.h"
#include "case/ui/differential_window.h"
#include "app/ui/main_frame.h"
#include "app/ui/zorad_program.h"
#include "sim/ui/qt_sim_ui.h"
#include "platform/ui/window_classes.h"
#include "sim/request_scoring.h"
#include "sim/saved_simulation.h"
#include "sim/simulation_flow.h"
#include "sim/ui/results_dialogs.h"
#include "sim/ui/tests/scored_simulation.h"
#include "sim/working_hypotheses.h"
#include "tests/support/kb_files.h"

namespace {

using zorad::Session;

struct SimulatingProgram {
  zorad::test::TempDir home;
  std::unique_ptr<zorad::ZoradProgram> program;
  std::filesystem::path file;
  std::int16_t disease = -1;
  std::vector<std::int16_t> open;  // the disease's findings not asked yet
  bool ready = false;

  Session& s() { return program->session(); }
  zorad::MainFrame& frame() { return *program->frame(); }

  void collectOpenFindings() {
    Session& ss = s();
    open.clear();
    const std::int32_t first = ss.kb.frameFirstSlot(disease);
    for (int i = 0; i < ss.kb.frameItemCount(disease); ++i) {
      const std::int16_t c = ss.kb.itemCodeIndex(first + i);
      const std::uint8_t st = ss.kb.codeStatus(c);
      if (!ss.kb.isFrameCode(c) && st >= 6 && st <= 29) open.push_back(c);
    }
  }

  SimulatingProgram() {
    zorad::test::copyInstallation(ZORAD_SHIPPED_HOME, home.path());
    program = std::make_unique<zorad::ZoradProgram>(home.path(), QDir::tempPath() + "/zorad-sim-bench.lock");
    if (!program->start()) return;
    frame().resize(1024, 768);
    zorad::QtSimUi& port = program->port();
    port.startCaseDialog = [](const zorad::StartCaseView&) { return true; };
    // The results are laid out and painted, then continued at once.
    port.resultsDialog = [this](const zorad::ResultsView& v) {
      zorad::ResultsDialog d(&frame(), s(), v);
      d.show();
      d.grab();
      return zorad::ResultsAction::proceed;
    };
    port.congratulationsDialog = [](std::string_view) {};
    zorad::test::AcceptModals accept;  // the message that scoring begins
    Session& ss = s();
    ss.caseRecord.simulation = true;
    zorad::updateSideItem(ss);
    ss.random.reseed(11);
    if (zorad::startSimulation(ss, zorad::generationmode::random) != 1) return;
    disease = zorad::frameOfKey(ss, ss.simulation.simulatedDisease.data());
    if (disease < 0) return;
    frame().changeMenuState(zorad::MenuState::simulation);
    frame().refreshCase();
    collectOpenFindings();
    while (!ss.simulation.scoringActive && !open.empty()) {
      zorad::requestData(ss, -1, {open.back()});
      open.pop_back();
    }
    if (!ss.simulation.scoringActive) return;
    zorad::addHypothesis(ss, ss.kb.frameCodeIndex(disease));
    zorad::DifferentialWindow::showFor(frame());
    frame().refreshCase();
    file = home.path() / "BENCH.SIM";
    ready = zorad::saveSimulation(ss, file);
    collectOpenFindings();
  }

  bool reopen() {
    zorad::test::AcceptModals accept;
    if (zorad::openSimulationFile(s(), file) != 1) return false;
    frame().refreshCase();
    collectOpenFindings();
    return !open.empty();
  }
};

SimulatingProgram& simulatingProgram() { return zorad::bench::keptProgram<SimulatingProgram>(); }

void BM_SimulationStepWithWindows(benchmark::State& state) {
  SimulatingProgram& p = simulatingProgram();
  if (!p.ready) {
    state.SkipWithError("the simulation could not be started");
    return;
  }
  zorad::MainFrame& frame = p.frame();
  Session& s = p.s();
  zorad::test::AcceptModals accept;  // a low-score warning, should one come
  for (auto _ : state) {
    if (p.open.empty()) {
      state.PauseTiming();
      const bool reopened = p.reopen();
      state.ResumeTiming();
      if (!reopened) {
        state.SkipWithError("the simulation could not be reopened");
        return;
      }
    }
    const std::int16_t finding = p.open.back();
    p.open.pop_back();
    zorad::requestData(s, 0, {finding});
    frame.refreshCase();
    for (const char* name : {zorad::wclass::hypotheses, zorad::wclass::patientInfo, zorad::wclass::patientData,
                             zorad::wclass::differential})
      if (QMdiSubWindow* w = frame.findMdiChild(name)) w->grab();
  }
  state.counters["findings"] = static_cast<double>(zorad::caseFindings(s).count);
  s.caseRecord.modified = false;
}
BENCHMARK(BM_SimulationStepWithWindows)->Unit(benchmark::kMillisecond);

}  // namespace
