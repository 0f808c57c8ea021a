// The dialogs that show a batch of requests answered: SHOWRESULTS (the answers in two fonts with
// their scores, "&Continue", "Zorad &Suggests" and "&Explain Scoring") and S_EXPLAINSCORE (the
// student's best request beside the program's best finding).
#pragma once

#include <QDialog>

#include "sim/sim_ui.h"

class QListWidget;

namespace zorad {

struct SimContext;

class ResultsDialog : public QDialog {
  Q_OBJECT
public:
  ResultsDialog(QWidget* owner, SimContext& s, const ResultsView& view);
  QListWidget* list() const { return list_; }

private:
  QListWidget* list_ = nullptr;
};

class ExplainScoreDialog : public QDialog {
  Q_OBJECT
public:
  ExplainScoreDialog(QWidget* owner, const ExplainScoreView& view);
};

ResultsAction runResults(QWidget* owner, SimContext& s, const ResultsView& view);
void runExplainScore(QWidget* owner, const ExplainScoreView& view);

}  // namespace zorad
