#include "sim/ui/simulation_commands.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "sim/sim_context.h"
#include "case/case_record.h"
#include "case/differential.h"
#include "case/menus.h"
#include "case/ui/differential_window.h"
#include "case/ui/explain_windows.h"
#include "sim/ui/sim_frame.h"
#include "case/ui/patient_windows.h"
#include "lexicon/ui/browse_commands.h"
#include "platform/ui/dialog_units.h"
#include "sim/ui/qt_sim_ui.h"
#include "case/finding_phrasing.h"
#include "case/ui/case_file_dialogs.h"
#include "sim/case_generation.h"
#include "sim/saved_simulation.h"
#include "sim/simulation_flow.h"
#include "sim/ui/hypotheses_window.h"
#include "sim/ui/method_dialogs.h"
#include "sim/ui/results_dialogs.h"
#include "sim/ui/simulation_from_consultation.h"
#include "sim/ui/start_dialogs.h"
#include "sim/working_hypotheses.h"

namespace zorad {

namespace {

// The windows of a case that is open afterwards: a simulation's menu and its windows, or the
// consultation the generated case became.
bool showOpenedCase(SimFrame& frame) {
  SimContext& s = frame.session();
  if (!s.caseRecord.simulation) {
    frame.changeMenuState(MenuState::consultation);
    DifferentialWindow::showFor(frame);
    refreshPatientWindows(frame);
    return true;
  }
  frame.changeMenuState(s.simulation.testCase ? MenuState::test : MenuState::simulation);
  refreshPatientWindows(frame);
  frame.arrangePatientWindows();
  frame.refreshCase();
  if (HypothesesWindow::find(frame)) HypothesesWindow::showFor(frame);
  return true;
}

void showDifferentialCommand(SimFrame& frame) {
  SimContext& s = frame.session();
  DifferentialWindow::showFor(frame);
  if (!s.caseRecord.simulation || !s.simulation.scoringActive) return;
  autoAddTopDisease(s);
  if (HypothesesWindow* w = HypothesesWindow::find(frame)) w->refreshList();
}

void explainDiseaseCommand(SimFrame& frame) {
  if (const std::int16_t f = selectedDiseaseFrame(frame); f > 0) WhyWindow::showFor(frame, f);
}

}  // namespace

bool newSimulation(SimFrame& frame) {
  SimContext& s = frame.session();
  if (chooseSimulationMethod(s) != 1) {
    frame.changeMenuState(MenuState::base);
    return false;
  }
  return showOpenedCase(frame);
}

int runOpenOptionsDialog(SimFrame& frame, bool fromStartup) {
  QDialog d(&frame);
  d.setObjectName("S_OPENOPTS");
  d.setWindowTitle(" ");
  const DialogUnits du(&d);
  auto* text = du.place(new QLabel(fromStartup ? "This case is a simulation.  There are two options for opening it:"
                                               : "You are attempting to open a simulation in consultation mode.",
                                   &d),
                        8, 6, 210, 20);
  text->setObjectName("ctl101");
  text->setWordWrap(true);
  QPushButton* sim = endingButton(&d, du, 1, fromStartup ? "Open to Simulation Mode" : "Change Mode && Open as Simulation",
                                  24, 30, 178);
  sim->setDefault(true);
  endingButton(&d, du, 102, fromStartup ? "Open to Consultation Mode" : "Open Simulation to Consultation Mode", 24, 48,
               178);
  endingButton(&d, du, 2, "Cancel", 83, 66, 60);
  d.setFixedSize(du.x(226), du.y(86));
  const int r = d.exec();
  return r == 1 || r == 102 ? r : 2;
}

SaveDialogs saveDialogsFor(SimFrame& frame) {
  SaveDialogs dialogs = caseSaveDialogs(frame);
  dialogs.displayedChiefComplaint = [&frame] {
    SimContext& s = frame.session();
    return findingName(s, displayedChiefComplaint(s.simulation.chiefComplaintCode));
  };
  dialogs.writeSimulation = [&frame](const std::filesystem::path& path) { return saveSimulation(frame.session(), path); };
  dialogs.createSimulation = [&frame](const std::filesystem::path& path) {
    return createSimulationFromWindows(frame, path);
  };
  return dialogs;
}

bool openSimulationCase(SimFrame& frame, const std::filesystem::path& path, bool fromStartup) {
  SimContext& s = frame.session();
  CaseRecord& r = s.caseRecord;
  if (!r.simulation) {
    switch (runOpenOptionsDialog(frame, fromStartup)) {
      case 102:
        if (replaySimulationAsConsultation(s, path) != 1) {
          resetCase(s, true);
          frame.changeMenuState(MenuState::base);
          return false;
        }
        return showOpenedCase(frame);
      case 1: break;
      default: return false;
    }
    r.simulation = true;
    updateSideItem(s);
  }
  if (openSimulationFile(s, path) != 1) {
    frame.changeMenuState(MenuState::base);
    return false;
  }
  r.fileName = path.string();
  return showOpenedCase(frame);
}

void installSimulationCommands(SimFrame& frame) {
  frame.setCommandHandler(cmd::newCase, [&frame] {
    if (frame.session().caseRecord.simulation) newSimulation(frame);
    else frame.beginNewCase();
  });
  frame.setCommandHandler(cmd::showDifferential, [&frame] { showDifferentialCommand(frame); });
  frame.setCommandHandler(cmd::explainDisease, [&frame] { explainDiseaseCommand(frame); });
  QObject::connect(&frame, &WindowFrame::caseRefreshed, &frame, [&frame] { syncSimulationWindows(frame); });
}

void installSimulationDialogs(QtSimUi& port, SimFrame& frame) {
  SimContext& s = frame.session();
  port.simulationMethodDialog = [&frame](int last) { return runSimulationMethodDialog(&frame, last); };
  port.selectOneDialog = [&frame](const SelectOneRequest& r) { return runSelectOneDialog(&frame, r); };
  port.keywordSearchDialog = [&frame](std::string_view prompt, std::string& text) {
    return runSimpleSearchDialog(&frame, prompt, text);
  };
  port.startCaseDialog = [&frame](const StartCaseView& v) { return runStartCaseDialogs(&frame, v); };
  port.resultsDialog = [&frame, &s](const ResultsView& v) { return runResults(&frame, s, v); };
  port.explainScoreDialog = [&frame](const ExplainScoreView& v) { runExplainScore(&frame, v); };
  port.congratulationsDialog = [&frame](std::string_view text) { runCongratulations(&frame, text); };
}

}  // namespace zorad
