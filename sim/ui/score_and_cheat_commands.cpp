#include "sim/ui/score_and_cheat_commands.h"

#include "sim/sim_context.h"
#include "sim/ui/sim_frame.h"
#include "case/commands.h"
#include "sim/ui/qt_sim_ui.h"
#include "sim/cheat_commands.h"
#include "sim/ui/cheat_dialogs.h"
#include "sim/ui/debrief_window.h"
#include "sim/ui/score_history_window.h"

namespace zorad {

void installScoreAndCheatCommands(SimFrame& frame) {
  frame.setCommandHandler(cmd::showScores, [&frame] { ScoreHistoryWindow::showFor(frame); });
  installDebriefCommand(frame);
  // A hint that finds nothing has said so; Show Scores stays as it was, since the scores the
  // student earned are still worth seeing.
  frame.setCommandHandler(cmd::hintFromCase, [&frame] {
    if (hintFromCase(frame.session())) frame.refreshCase();
  });
  frame.setCommandHandler(cmd::showFinalDiagnosis, [&frame] { showFinalDiagnosis(frame.session()); });
  frame.setCommandHandler(cmd::runAllData, [&frame] {
    if (!frame.confirmDiscard(true)) return;
    runAllData(frame.session());
    frame.refreshCase();
  });
  if (auto* port = dynamic_cast<QtSimUi*>(&frame.session().ui))
    port->finalDiagnosisDialog = [&frame](std::string_view heading, const std::vector<std::string>& lines) {
      runFinalDiagnosisDialog(&frame, heading, lines);
    };
}

}  // namespace zorad
