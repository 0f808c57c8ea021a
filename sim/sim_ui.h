// The simulation's dialogs, asked for by the simulation flow, the data requests and the Cheat
// menu: the method, a list to pick one row from, the keyword search, the case's start, the
// results of a request with the explanation of its score, the congratulations and the final
// diagnosis. sim/ui implements it. Headless: the method dialog and the lists are cancelled, the
// keyword search is cancelled, the start dialog continues, the results close.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lexicon/lexicon_ui.h"

namespace zorad {

// SIM_METHOD: the radio button chosen (102 to 105, 107) with Generate, 0 with Cancel.
struct SimulationMethodChoice {
  int button = 0;
  bool openForEditing = false;
};

// SELECT_ONE: a prompt over a list of rows.
struct SelectOneRequest {
  std::string prompt;
  std::vector<std::string> rows;
};

// STARTCASE: the patient's name, "is female, aged 42 years" and the chief complaint.
struct StartCaseView {
  std::string name;
  std::string description;
  std::string complaint;
};

// SHOWRESULTS: one line per answer (answer text, phrase and score already laid out).
struct ResultsLine {
  std::string text;
  bool positive = false;  // drawn in the font of positive answers
  // The line's three columns: the answer, the finding's phrase and the score (empty: none).
  std::string answer, phrase, score;
};
struct ResultsView {
  std::vector<ResultsLine> lines;
  bool suggestShown = false;  // "Zorad &Suggests"
  bool explainShown = false;  // "&Explain Scoring"
};
enum class ResultsAction { proceed = 1, suggest = 2, explain = 104 };

// S_EXPLAINSCORE: the fields of the dialog by their numbers.
struct ExplainScoreView {
  std::string hypothesis;       // 3
  std::string studentRequest;   // 5
  std::string studentLabel;     // 6
  std::string evidenceBefore;   // 7
  std::string studentValue;     // 8
  std::string studentCost;      // 10
  std::string programItem;      // 13, the program's most useful item
  std::string programLabel;     // 11
  std::string programValue;     // 12
  std::string programCost;      // 14
};

class SimUi : public virtual LexiconUi {
public:
  virtual SimulationMethodChoice runSimulationMethodDialog(int /*lastChoice*/) { return {}; }
  // The row double-clicked or selected with Select, -1 on Cancel.
  virtual int runSelectOneDialog(const SelectOneRequest&) { return -1; }
  // SIMPLE_SEARCH: false on Cancel, else the keywords typed.
  virtual bool runKeywordSearchDialog(std::string_view /*prompt*/, std::string& /*text*/) { return false; }
  // True for "C&ontinue", false for "&Close Case".
  virtual bool runStartCaseDialog(const StartCaseView&) { return true; }
  virtual ResultsAction runResultsDialog(const ResultsView&) { return ResultsAction::proceed; }
  virtual void runExplainScoreDialog(const ExplainScoreView&) {}
  // SIM_CONGRATS with its text; SHOW_FINAL_DX with its heading and lines.
  virtual void runCongratulationsDialog(std::string_view /*text*/) {}
  virtual void runFinalDiagnosisDialog(std::string_view /*heading*/, const std::vector<std::string>& /*lines*/) {}
};

}  // namespace zorad
