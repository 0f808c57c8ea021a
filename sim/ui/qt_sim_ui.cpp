/*
 * Forwards each dialog request of the simulation to a hook, a std::function that the user
 * interface sets. Where a hook is unset, dialogs with an answer take it from the SimUi base class
 * and the others do nothing.
 */
#include "sim/ui/qt_sim_ui.h"

namespace zorad {

void QtSimUi::runFinalDiagnosisDialog(std::string_view heading, const std::vector<std::string>& lines) {
  if (!finalDiagnosisDialog) return;
  ArrowWhileOpen arrow;
  finalDiagnosisDialog(heading, lines);
}

// The simulation's dialogs run with the arrow, through the program's hooks.
SimulationMethodChoice QtSimUi::runSimulationMethodDialog(int lastChoice) {
  // The object lives until the function returns, so it covers the whole run of the dialog.
  ArrowWhileOpen arrow;
  // The test comes first because calling an empty std::function throws std::bad_function_call.
  return simulationMethodDialog ? simulationMethodDialog(lastChoice) : SimUi::runSimulationMethodDialog(lastChoice);
}

int QtSimUi::runSelectOneDialog(const SelectOneRequest& request) {
  ArrowWhileOpen arrow;
  return selectOneDialog ? selectOneDialog(request) : SimUi::runSelectOneDialog(request);
}

bool QtSimUi::runKeywordSearchDialog(std::string_view prompt, std::string& text) {
  ArrowWhileOpen arrow;
  return keywordSearchDialog ? keywordSearchDialog(prompt, text) : SimUi::runKeywordSearchDialog(prompt, text);
}

bool QtSimUi::runStartCaseDialog(const StartCaseView& view) {
  ArrowWhileOpen arrow;
  return startCaseDialog ? startCaseDialog(view) : SimUi::runStartCaseDialog(view);
}

ResultsAction QtSimUi::runResultsDialog(const ResultsView& view) {
  ArrowWhileOpen arrow;
  return resultsDialog ? resultsDialog(view) : SimUi::runResultsDialog(view);
}

void QtSimUi::runExplainScoreDialog(const ExplainScoreView& view) {
  ArrowWhileOpen arrow;
  // There is no answer to give back, so an unset hook needs no fallback.
  if (explainScoreDialog) explainScoreDialog(view);
}

void QtSimUi::runCongratulationsDialog(std::string_view text) {
  ArrowWhileOpen arrow;
  if (congratulationsDialog) congratulationsDialog(text);
}

}  // namespace zorad
