// Pictures of the simulation's windows and dialogs: the method dialog and the lists it leads to,
// the start dialogs, the working-hypotheses window in both layouts, the results with their
// scores, the explanation of a score, the congratulations and the open question, over a
// simulated patient with congestive heart failure on the sample knowledge base.
#include <QListWidget>
#include <QMdiSubWindow>
#include <memory>

#include "app/session.h"
#include "case/menus.h"
#include "app/ui/main_frame.h"
#include "app/ui/zorad_program.h"
#include "kb/descriptions.h"
#include "lexicon/browse_profile.h"
#include "sim/ui/qt_sim_ui.h"
#include "platform/ui/window_classes.h"
#include "program/tools/shots_support.h"
#include "sim/simulation_flow.h"
#include "sim/ui/hypotheses_window.h"
#include "sim/ui/method_dialogs.h"
#include "sim/ui/results_dialogs.h"
#include "sim/ui/simulation_commands.h"
#include "sim/ui/start_dialogs.h"
#include "sim/ui/tests/scored_simulation.h"
#include "sim/working_hypotheses.h"

namespace zorad::shots {

void shootSimulation(Shots& shots) {
  MainFrame& frame = shots.frame;
  Session& s = shots.s;
  QtSimUi& port = shots.program.port();

  shots.captureModal([&] { runSimulationMethodDialog(&frame, 102); });
  shots.captureModal([&] {
    SelectOneRequest r;
    r.prompt = "Please select a disease category by double clicking:";
    for (std::int16_t c : frameCategories(s)) r.rows.push_back(getDescription(s, c, 64));
    runSelectOneDialog(&frame, r);
  });
  shots.captureModal([&] {
    std::string text = "shortness of breath";
    runSimpleSearchDialog(&frame, "Enter keyword(s) for search:", text);
  });
  shots.captureModal([&] { runOpenOptionsDialog(frame, false); });

  // A patient in pre-hypothesis mode, then scoring with a hypothesis.
  s.caseRecord.simulation = true;
  updateSideItem(s);
  const std::int16_t chf = test::codeOf(s, {0x7B, 1, 2});
  s.random.reseed(4);
  {
    test::AcceptModals accept;
    if (chf < 0 || startSimulation(s, generationmode::chosen, s.kb.frameOfCode(chf)) != 1) return;
  }
  frame.changeMenuState(MenuState::simulation);
  frame.refreshCase();
  StartCaseView view;
  view.name = s.caseRecord.patientName;
  view.description = "is female, aged " + std::to_string(s.caseRecord.age) + " years";
  view.complaint = "presenting symptoms shortness of breath";
  {
    SimulationIntroDialog intro(&frame);
    intro.show();
    shots.save(&intro, intro.objectName());
    shots.captureModal([&] {
      StartCaseDialog d(&frame, view);
      d.exec();
    });
  }
  shots.save(frame.findMdiChild(wclass::hypotheses), "HypWClass-prehypothesis");

  // The results and the explanation are pictured as the flow opens them; message boxes and the
  // congratulations are answered.
  const auto resultsHook = port.resultsDialog;
  const auto explainHook = port.explainScoreDialog;
  const auto congratulationsHook = port.congratulationsDialog;
  // The names of the next results dialogs to picture (empty: none) and the buttons pressed.
  std::vector<QString> names;
  std::vector<ResultsAction> presses;
  port.resultsDialog = [&](const ResultsView& v) {
    ResultsDialog d(&frame, s, v);
    d.show();
    if (!names.empty()) {
      if (!names.front().isEmpty()) shots.save(&d, names.front());
      names.erase(names.begin());
    }
    if (presses.empty()) return ResultsAction::proceed;
    const ResultsAction a = presses.front();
    presses.erase(presses.begin());
    return a;
  };
  port.explainScoreDialog = [&](const ExplainScoreView& v) {
    ExplainScoreDialog d(&frame, v);
    d.show();
    shots.save(&d, d.objectName());
  };
  port.congratulationsDialog = [](std::string_view) {};
  auto accept = std::make_unique<test::AcceptModals>();
  names = {"SHOWRESULTS-prehypothesis"};
  requestData(s, -1, {test::codeOf(s, {1, 10, 2, 1}), test::codeOf(s, {6, 12})});
  frame.refreshCase();
  shots.save(frame.findMdiChild(wclass::hypotheses), "HypWClass-empty");
  addHypothesis(s, chf);
  addHypothesis(s, test::codeOf(s, {0x7B, 1, 1}));
  frame.refreshCase();
  if (HypothesesWindow* w = HypothesesWindow::find(frame)) {
    w->list()->setCurrentRow(1);
    shots.save(frame.findMdiChild(wclass::hypotheses), wclass::hypotheses);
  }
  shots.save(&frame, "ZoradWClass-simulation");
  names = {"SHOWRESULTS"};
  presses = {ResultsAction::explain};
  requestData(s, 0, {test::codeOf(s, {1, 10, 3})});
  names = {"", "SHOWRESULTS-suggested"};
  presses = {ResultsAction::suggest};
  requestData(s, 0, {test::codeOf(s, {11, 1})});
  requestData(s, 0, {test::codeOf(s, {7, 5})});
  port.resultsDialog = resultsHook;
  port.explainScoreDialog = explainHook;
  port.congratulationsDialog = congratulationsHook;
  accept.reset();
  shots.captureModal([&] { runCongratulations(&frame, kCongratulations[0]); });
  s.caseRecord.modified = false;
  frame.closeCase();
}

}  // namespace zorad::shots
