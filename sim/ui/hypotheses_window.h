// The working-hypotheses window HypWClass in its two layouts: pre-hypothesis mode ("&Request
// Data" under the threshold text) and hypothesis scoring (the list of at most seven working
// hypotheses, Add, Make Best, Delete and the score of the top one), each with the running
// summary of the questions asked and the charge so far. A double click on a hypothesis asks for
// data to test it; every rule of the list is the core's.
#pragma once

#include <QWidget>
#include <cstdint>

class QLabel;
class QListWidget;
class QMdiSubWindow;
class QPushButton;

namespace zorad {

struct SimContext;
class SimFrame;

class HypothesesWindow : public QWidget {
  Q_OBJECT
public:
  HypothesesWindow(SimFrame& frame, bool scoring);

  // The window of the frame, or null.
  static HypothesesWindow* find(SimFrame& frame);
  // showHypothesesWindow: creates the window in the layout of the phase (in place of one of the
  // other phase), or refreshes it; a new window, or one asked to rise, comes to the top.
  static HypothesesWindow* showFor(SimFrame& frame, bool raise = true);

  bool scoringLayout() const { return scoring_; }
  QListWidget* list() const { return list_; }
  // The selected line, or -1 (the disease commands ask for it by name).
  int selectedLine() const;

  // refreshHypothesesList and showHypothesisScore.
  void refreshList();
  void showScore();
  // The running summary under the list (or under "&Request Data"): the questions asked so far
  // and the cumulative charge of the case.
  void showCharge();
  QLabel* chargeLabel() const { return charge_; }
  QLabel* questionsLabel() const { return questions_; }

  // The window's commands: a data request for the hypothesis on the line (-1: the pre-hypothesis
  // "&Request Data"), and the three buttons of the list.
  void requestData(int line);
  void addHypothesis();
  void makeBest();
  void deleteSelected();

protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void buildScoringLayout();
  void buildPreHypothesisLayout();
  void updateButtons();
  void toTop();

  SimFrame& frame_;
  SimContext& s_;
  bool scoring_;
  QListWidget* list_ = nullptr;
  QPushButton* best_ = nullptr;
  QPushButton* remove_ = nullptr;
  QLabel* score_ = nullptr;
  QLabel* charge_ = nullptr;
  QLabel* questions_ = nullptr;
};

// Brings the simulation's windows in line with the core: the working-hypotheses window of the
// phase (created, rebuilt when scoring began, refreshed), the differential the core opened, and
// "Show &Scores" once scoring enabled it.
void syncSimulationWindows(SimFrame& frame);

// The frame of the line selected in the window; 0 without the window or a selected line.
std::int16_t selectedHypothesisFrame(SimFrame& frame);

}  // namespace zorad
