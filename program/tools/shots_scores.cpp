// Pictures of the score history (both views, and its printout as a PDF), the Cheat menu's
// dialogs and the dialogs that turn a consultation into a simulation case, over a simulation
// scored through a few steps.
#include <QDir>
#include <QMdiSubWindow>

#include "app/session.h"
#include "case/commands.h"
#include "case/ui/differential_window.h"
#include "app/ui/main_frame.h"
#include "case/ui/patient_windows.h"
#include "program/tools/shots_support.h"
#include "sim/ui/cheat_dialogs.h"
#include "sim/ui/score_history_window.h"
#include "sim/ui/simulation_from_consultation.h"
#include "sim/ui/tests/scored_simulation.h"
#include "platform/ui/window_classes.h"

namespace zorad::shots {

void shootScores(Shots& shots) {
  MainFrame& frame = shots.frame;
  Session& s = shots.s;
  // The conversion's dialogs are asked of the consultation, before the simulation starts: the
  // chief complaint picked among the findings selected (no disease selected yet), the case type.
  auto* data = qobject_cast<PatientDataWindow*>(frame.findChildWindow(wclass::patientData));
  DifferentialWindow* diff = DifferentialWindow::showFor(frame);
  if (data && diff) {
    for (int i = 0; i < 3; ++i) diff->list(i)->clearSelection();
    QItemSelectionModel* sel = data->list()->selectionModel();
    sel->clearSelection();
    int picked = 0;
    for (int row = 0; row < data->list()->model()->rowCount() && picked < 3; ++row)
      if (data->findingAt(row) >= 0 && s.kb.codeStatus(data->findingAt(row)) == status::yes) {
        sel->select(data->list()->model()->index(row, 0), QItemSelectionModel::Select);
        ++picked;
      }
    const std::filesystem::path unused = std::filesystem::path(QDir::tempPath().toStdString()) / "zorad-shots.SIM";
    shots.captureModal([&] { createSimulationFromWindows(frame, unused); }, "SELECT_ONE-chief-complaint");
    sel->clearSelection();
  }
  shots.captureModal([&] { runSaveTypeDialog(&frame); });
  s.caseRecord.modified = false;
  frame.closeCase();
  if (!test::startScoredSimulation(frame)) return;
  frame.command(cmd::showScores);
  if (auto* w = qobject_cast<ScoreHistoryWindow*>(frame.findChildWindow(wclass::scoreHistory))) {
    shots.save(frame.findMdiChild(wclass::scoreHistory), wclass::scoreHistory);
    shots.printPdf(wclass::scoreHistory);
    w->showReport(true);
    shots.save(frame.findMdiChild(wclass::scoreHistory), "SimGrafWClass-report");
  }
  shots.captureModal([&] { frame.command(cmd::showFinalDiagnosis); });
  shots.captureModal([&] { frame.command(cmd::runAllData); });
  s.caseRecord.modified = false;
  frame.closeCase();
}

}  // namespace zorad::shots
