// The simulation's dialogs on Qt, and with them the program's whole port: each dialog runs with
// the arrow through the hook the simulation's windows set (installSimulationDialogs; unset: the
// headless answer).
#pragma once

#include <functional>

#include "lexicon/ui/qt_lexicon_ui.h"
#include "sim/sim_ui.h"

namespace zorad {

class QtSimUi : public SimUi, public QtLexiconUi {
public:
  // SHOW_FINAL_DX of the Cheat menu; the program supplies it.
  void runFinalDiagnosisDialog(std::string_view heading, const std::vector<std::string>& lines) override;
  std::function<void(std::string_view heading, const std::vector<std::string>& lines)> finalDiagnosisDialog;

  SimulationMethodChoice runSimulationMethodDialog(int lastChoice) override;
  int runSelectOneDialog(const SelectOneRequest& request) override;
  bool runKeywordSearchDialog(std::string_view prompt, std::string& text) override;
  bool runStartCaseDialog(const StartCaseView& view) override;
  ResultsAction runResultsDialog(const ResultsView& view) override;
  void runExplainScoreDialog(const ExplainScoreView& view) override;
  void runCongratulationsDialog(std::string_view text) override;
  std::function<SimulationMethodChoice(int lastChoice)> simulationMethodDialog;
  std::function<int(const SelectOneRequest&)> selectOneDialog;
  std::function<bool(std::string_view prompt, std::string& text)> keywordSearchDialog;
  std::function<bool(const StartCaseView&)> startCaseDialog;
  std::function<ResultsAction(const ResultsView&)> resultsDialog;
  std::function<void(const ExplainScoreView&)> explainScoreDialog;
  std::function<void(std::string_view text)> congratulationsDialog;
};

}  // namespace zorad
