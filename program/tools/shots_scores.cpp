// Pictures of the score history (both views, and its printout as a PDF), the Cheat menu's
// dialogs and the dialogs that turn a consultation into a simulation case, over a simulation
// scored through a few steps.
#include <QMdiSubWindow>

#include "app/session.h"
#include "case/ui/main_frame.h"
#include "program/tools/shots_support.h"
#include "sim/ui/cheat_dialogs.h"
#include "sim/ui/score_history_window.h"
#include "sim/ui/tests/scored_simulation.h"

namespace zorad::shots {

void shootScores(Shots& shots) {
  MainFrame& frame = shots.frame;
  Session& s = shots.s;
  // The save type is asked of a consultation; its picture comes before the simulation starts.
  shots.captureModal([&] { runSaveTypeDialog(&frame); });
  s.caseRecord.modified = false;
  frame.closeCase();
  if (!test::startScoredSimulation(frame)) return;
  frame.command(307);
  if (auto* w = qobject_cast<ScoreHistoryWindow*>(frame.findChildWindow("SimGrafWClass"))) {
    shots.save(frame.findMdiChild("SimGrafWClass"), "SimGrafWClass");
    shots.printPdf("SimGrafWClass");
    w->showReport(true);
    shots.save(frame.findMdiChild("SimGrafWClass"), "SimGrafWClass-report");
  }
  shots.captureModal([&] { frame.command(602); });
  shots.captureModal([&] { frame.command(603); });
  s.caseRecord.modified = false;
  frame.closeCase();
}

}  // namespace zorad::shots
