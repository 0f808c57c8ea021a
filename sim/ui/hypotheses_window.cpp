/*
 * Shows the working hypotheses of a running simulation, either as a prompt to request data or as a
 * list with a score, and turns clicks and keys into calls on the core. Callers enter through
 * showFor, which builds the layout that scoringActive asks for or refreshes the window it finds. A
 * data request goes through the entry dialogs into the selection buffer and from there to the core
 * as one batch, after which the case is refreshed. The hypotheses themselves live in the session,
 * so after a change the list is filled again from there, and syncSimulationWindows does the same
 * for the windows as a whole.
 */
#include "sim/ui/hypotheses_window.h"
#include "sim/ui/debrief_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>

#include "sim/sim_context.h"
#include "case/commands.h"
#include "case/differential.h"
#include "case/ui/differential_window.h"
#include "sim/ui/sim_frame.h"
#include "inference/ui/font_mapping.h"
#include "lexicon/selection.h"
#include "lexicon/ui/browse_window.h"
#include "lexicon/ui/entry_dialogs.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_classes.h"
#include "sim/data_requests.h"
#include "sim/request_scoring.h"
#include "sim/simulation_flow.h"
#include "sim/working_hypotheses.h"

namespace zorad {

namespace {

constexpr int kWidth = 254;
constexpr int kScoringHeight = 390, kPreHeight = 262;
// Each row keeps the code index of its frame here, or 0 when there is no hypothesis or no frame
// for its key.
constexpr int kCodeRole = Qt::UserRole + 1;

QPushButton* button(QWidget* parent, int id, const char* text, int x, int y, int w, int h) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString("ctl%1").arg(id));
  b->setGeometry(x, y, w, h);
  b->setAutoDefault(true);
  return b;
}

QLabel* frameAround(QWidget* parent, int id, int x, int y, int w, int h) {
  auto* f = new QLabel(parent);
  f->setObjectName(QString("ctl%1").arg(id));
  f->setFrameStyle(QFrame::Box | QFrame::Plain);
  f->setGeometry(x, y, w, h);
  return f;
}

QLabel* staticText(QWidget* parent, int id, const QString& text, int x, int y, int w, int h) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString("ctl%1").arg(id));
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignCenter);
  l->setGeometry(x, y, w, h);
  return l;
}

// Deletion is deferred because the request that leads here may have started in a handler of the
// very window being dropped. Taking it out of the MDI area first lets the new layout be added at
// once.
void dropWindow(SimFrame& frame, QMdiSubWindow* sub) {
  sub->hide();
  frame.mdi()->removeSubWindow(sub);
  sub->deleteLater();
}

}  // namespace

// The layout is settled here for the life of the window. Widgets of the other layout stay null,
// which is why the refreshing methods test their pointers first.
HypothesesWindow::HypothesesWindow(SimFrame& frame, bool scoring)
    : frame_(frame), s_(frame.session()), scoring_(scoring) {
  setObjectName(wclass::hypotheses);
  if (scoring_) buildScoringLayout();
  else buildPreHypothesisLayout();
}

void HypothesesWindow::buildScoringLayout() {
  list_ = new QListWidget(this);
  list_->setObjectName("ctl101");
  // The list keeps inside the window, which is narrower than 256 pixels, so that no row is cut.
  list_->setGeometry(2, 2, kWidth - 12, 120);
  list_->setFont(toQFont(fontFor(s_.fonts, FontRole::differential)));
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette pal = list_->palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);
  pal.setColor(QPalette::Highlight, Qt::black);
  pal.setColor(QPalette::HighlightedText, Qt::white);
  list_->setPalette(pal);
  // Mouse presses on a list arrive at its viewport, not at the list widget, so the filter must sit
  // there.
  list_->viewport()->installEventFilter(this);
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    updateButtons();
    frame_.enableCommand(cmd::explainDisease,
                         selectedFrame(s_) != 0 || selectedWorkingHypothesis(s_, selectedLine()) != 0);
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    const int line = selectedLine();
    // Without hypotheses selectedLine gives -1, so a double click on whatever the list then shows
    // asks for nothing.
    if (line >= 0 && line <= 9 && s_.simulation.hypothesisCount > 0) requestData(line);
  });
  QPushButton* add = button(this, 102, "&Add New Hypothesis", 32, 200, 184, 22);
  add->setDefault(true);
  best_ = button(this, 103, "&Make Best Hypothesis", 32, 228, 184, 22);
  remove_ = button(this, 104, "&Delete Hypothesis", 32, 256, 184, 22);
  // updateButtons returns early while there are no hypotheses, so this disabled state lasts until
  // the first one is added.
  best_->setEnabled(false);
  remove_->setEnabled(false);
  connect(add, &QPushButton::clicked, this, [this] { addHypothesis(); });
  connect(best_, &QPushButton::clicked, this, [this] { makeBest(); });
  connect(remove_, &QPushButton::clicked, this, [this] { deleteSelected(); });
  staticText(this, 149, "To acquire patient data, please double click on the hypothesis to which the data is relevant.",
             24, 138, 202, 48);
  // The box lies one pixel outside the text on each side: the text starts at 24, 138 and is 202 by
  // 48, the box starts at 23, 137 and is 204 by 50.
  frameAround(this, 150, 23, 137, 204, 50);
  score_ = staticText(this, 106, "Score of hypothesis at top of list:", 60, 286, 134, 32);
  // The running summary: questions asked and the charge so far.
  questions_ = staticText(this, 108, "", 20, 320, 214, 18);
  charge_ = staticText(this, 107, "", 20, 338, 214, 18);
  // A button consumes its own press, so mousePressEvent would not see it. The filter lets a click
  // on a button raise the window too.
  for (QPushButton* b : findChildren<QPushButton*>()) b->installEventFilter(this);
  add->setFocus();
  refreshList();
  // With the list focused, Enter requests data for a hypothesis; otherwise the focus stays on Add,
  // the sensible first step on an empty list.
  if (s_.simulation.hypothesisCount > 0) list_->setFocus();
  if (s_.simulation.testCase) score_->hide();
  else showScore();
  showCharge();
}

void HypothesesWindow::buildPreHypothesisLayout() {
  // The threshold is a fraction and the cast drops what is left after the point: 0.75 shows as 75,
  // 0.125 as 12.
  const long percent = static_cast<long>(s_.preferences.simulationThreshold * 100.0f);
  staticText(this, 201,
             QString("    You may continue to request more patient findings until the probability of the disease at "
                     "the top of Zorad's differential exceeds %1%.")
                 .arg(percent),
             19, 43, 212, 82)
      ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  frameAround(this, 105, 18, 42, 214, 84);
  QPushButton* request = button(this, 202, "&Request Data", 52, 160, 140, 22);
  request->setDefault(true);
  request->installEventFilter(this);
  // The -1 says that the request belongs to no hypothesis, so requestHypothesis is left as it was.
  connect(request, &QPushButton::clicked, this, [this] { requestData(-1); });
  request->setFocus();
  questions_ = staticText(this, 204, "", 20, 192, 214, 18);
  charge_ = staticText(this, 203, "", 20, 210, 214, 18);
  showCharge();
}

HypothesesWindow* HypothesesWindow::find(SimFrame& frame) {
  return qobject_cast<HypothesesWindow*>(frame.findChildWindow(wclass::hypotheses));
}

// The pre-hypothesis layout has no list, so its selectedLine is -1 and the answer is 0 there as
// well.
std::int16_t selectedHypothesisFrame(SimFrame& frame) {
  const HypothesesWindow* w = HypothesesWindow::find(frame);
  const int line = w ? w->selectedLine() : -1;
  return line >= 0 ? selectedWorkingHypothesis(frame.session(), line) : 0;
}

// The layout of an existing window is compared with scoringActive; on a mismatch the window is
// dropped and the code below runs as if there had been none. The returned pointer is valid until a
// later call replaces the window, so callers should look it up again after running a batch.
HypothesesWindow* HypothesesWindow::showFor(SimFrame& frame, bool raise) {
  SimContext& s = frame.session();
  const bool scoring = s.simulation.scoringActive;
  HypothesesWindow* w = find(frame);
  if (w && w->scoringLayout() != scoring) {
    // Scoring began: the pre-hypothesis window gives way to the list.
    dropWindow(frame, frame.findMdiChild(wclass::hypotheses));
    w = nullptr;
  }
  showHypothesesWindow(s);
  if (!w) {
    w = new HypothesesWindow(frame, scoring);
    const int height = scoring ? kScoringHeight : kPreHeight;
    QMdiSubWindow* sub = frame.addChild(w, QRect(1, 2, kWidth, height),
                                        scoring ? "Working Hypotheses" : "Pre-Hypothesis Mode");
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint);
    sub->setGeometry(1, 2, kWidth, height);
    sub->setFixedSize(kWidth, height);
    sub->show();
    raise = true;
  } else {
    // These three work for both layouts, since each returns or skips when its own widgets are
    // null.
    w->refreshList();
    w->showScore();
    w->showCharge();
  }
  frame.enableCommand(cmd::explainDisease,
                      selectedFrame(s) != 0 || selectedWorkingHypothesis(s, w->selectedLine()) != 0);
  // This comes after the creation branch, which sets raise, so a new window rises even when the
  // caller passed false.
  if (raise) frame.bringToTop(frame.findMdiChild(wclass::hypotheses));
  w->update();
  return w;
}

// The count is tested as well as the list, because rows may be shown while there are no
// hypotheses; such a row must not be taken for an index into workingHypotheses.
int HypothesesWindow::selectedLine() const {
  if (!list_ || s_.simulation.hypothesisCount == 0) return -1;
  const QList<QListWidgetItem*> sel = list_->selectedItems();
  return sel.isEmpty() ? -1 : list_->row(sel.front());
}

void HypothesesWindow::refreshList() {
  if (!list_) return;
  // The selection is kept by row number, not by hypothesis. Callers that reorder or remove entries
  // clear the selection first, or another hypothesis would end up selected: after deleting row 1
  // of three, the former row 2 would be.
  const int keep = selectedLine();
  list_->setUpdatesEnabled(false);
  list_->clear();
  const std::vector<std::string> lines = hypothesisLines(s_);
  const SimulationState& sim = s_.simulation;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto* item = new QListWidgetItem(toQt(lines[i]), list_);
    int code = 0;
    if (sim.hypothesisCount > 0) {
      // Row i is taken to show working hypothesis i, so hypothesisLines must keep the order of the
      // array and give no extra rows while there are hypotheses.
      const std::int16_t f = frameOfKey(s_, sim.workingHypotheses[i].key.data());
      code = f >= 0 ? static_cast<int>(s_.kb.frameCodeIndex(f)) : 0;
    }
    item->setData(kCodeRole, code);
  }
  // A row beyond the current count is not selected again, so a shorter list cannot bring back a
  // stale line.
  if (keep >= 0 && keep < static_cast<int>(sim.hypothesisCount)) list_->setCurrentRow(keep);
  list_->setUpdatesEnabled(true);
  updateButtons();
}

void HypothesesWindow::showCharge() {
  if (charge_) charge_->setText(toQt(cumulativeChargeText(s_)));
  if (questions_) questions_->setText(toQt(questionsAskedText(s_)));
}

void HypothesesWindow::showScore() {
  const SimulationState& sim = s_.simulation;
  // A test case must not reveal the score, and before scoring starts there is none to show; the
  // label keeps its text in both cases.
  if (!score_ || sim.testCase || !sim.scoringActive) return;
  score_->setText(QString("Score of hypothesis at top of list: %1%").arg(static_cast<long>(sim.hypothesisScore)));
}

void HypothesesWindow::updateButtons() {
  if (!best_ || s_.simulation.hypothesisCount == 0) return;
  const int line = selectedLine();
  const bool lower = line >= 1 && line <= 9;
  best_->setEnabled(lower);
  remove_->setEnabled(lower);
}

// The window is raised only when another one is active. The explain command is set again in either
// case, since it depends on the line selected here as well as on the frame selected in the
// session.
void HypothesesWindow::toTop() {
  QMdiSubWindow* sub = frame_.findMdiChild(wclass::hypotheses);
  if (sub && frame_.mdi()->activeSubWindow() != sub) frame_.bringToTop(sub);
  frame_.enableCommand(cmd::explainDisease,
                       selectedFrame(s_) != 0 || selectedWorkingHypothesis(s_, selectedLine()) != 0);
}

void HypothesesWindow::requestData(int line) {
  toTop();
  // Locals stand in for the members because this window may be replaced while the batch runs, and
  // the code after it must not read them through this.
  SimContext& s = s_;
  SimFrame& frame = frame_;
  s.propagation.userAction = true;
  // The keyword entry tells which hypothesis the request is scored for.
  if (line >= 0 && line < s.simulation.hypothesisCount)
    s.simulation.requestHypothesis = s.simulation.workingHypotheses[static_cast<std::size_t>(line)];
  if (runEntryDialog(frame) != 1) return;
  // When hierarchicalUsed is set, the second dialog is skipped and the selection buffer is read as
  // it stands.
  if (!s.selection.hierarchicalUsed) {
    SelectDataDialog d(frame, SelectMode::request);
    if (d.exec() != 1) return;
  }
  // The codes are copied out of the shared selection buffer, so the batch works on a list of its
  // own.
  std::vector<std::int16_t> requests;
  const FindingList& buffer = selectionBuffer(s);
  for (int i = 0; i < buffer.count; ++i) requests.push_back(buffer.codeIndexAt(i));
  if (requests.empty()) return;
  // The window may give way to the scoring layout during the batch: only the frame is used after.
  zorad::requestData(s, line, requests);
  frame.refreshCase();
  // The window is looked up afresh, as it may be a new one by now. It has a list to focus only in
  // the scoring layout.
  if (HypothesesWindow* w = find(frame); w && w->list_) w->list_->setFocus();
}

void HypothesesWindow::addHypothesis() {
  toTop();
  const std::int16_t frame = pickFrame(frame_, PickerMode::workingHypothesis);
  // The qualifier is needed: inside the class the plain name finds the member function, not the
  // core's. Only a result of 1 counts as added; otherwise list and score stay as they are.
  if (zorad::addHypothesis(s_, frame) == 1) {
    s_.simulation.hypothesisAdded = true;
    refreshList();
    showScore();
  }
  list_->setFocus();
}

void HypothesesWindow::makeBest() {
  toTop();
  if (makeBestHypothesis(s_, selectedLine())) {
    // The chosen hypothesis moves away from its row, so refreshList must find no selection to
    // keep.
    list_->clearSelection();
    refreshList();
    showScore();
    // The core may have opened the differential or made a debrief due, and this call shows them.
    syncSimulationWindows(frame_);
  }
  list_->setFocus();
}

void HypothesesWindow::deleteSelected() {
  toTop();
  if (deleteHypothesis(s_, selectedLine())) {
    list_->clearSelection();
    refreshList();
  }
  list_->setFocus();
}

// The event is ignored before the frame is asked, so Qt does not close the window by itself and it
// stays if the case is not closed.
void HypothesesWindow::closeEvent(QCloseEvent* e) {
  // Closing the window closes the case, after its save question; the frame takes the windows.
  e->ignore();
  frame_.closeCase();
}

void HypothesesWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) {
    QWidget::keyPressEvent(e);
    return;
  }
  // Enter acts by layout and focus. With the list focused and nothing selected, selectedLine gives
  // -1 and max turns it into 0, so the request goes to the top hypothesis.
  if (!scoring_) requestData(-1);
  else if (s_.simulation.hypothesisCount > 0 && list_->hasFocus()) requestData(std::max(0, selectedLine()));
  else addHypothesis();
}

void HypothesesWindow::mousePressEvent(QMouseEvent* e) {
  toTop();
  QWidget::mousePressEvent(e);
}

// Presses on the buttons and the list raise the window and then go on to their widget. The one
// exception is a press that clears the selection.
bool HypothesesWindow::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress) {
    toTop();
    if (list_ && o == list_->viewport()) {
      auto* me = static_cast<QMouseEvent*>(e);
      // Ctrl clears the selection; a click below the last line too.
      if ((me->modifiers() & Qt::ControlModifier) || !list_->itemAt(me->position().toPoint())) {
        // Both calls are needed: the first removes the highlight, the second the current row that
        // keyboard movement would start from.
        list_->clearSelection();
        list_->setCurrentRow(-1);
        updateButtons();
        frame_.enableCommand(cmd::explainDisease, selectedFrame(s_) != 0);
        // The press is swallowed here, or the list would handle it and select the line under a
        // Ctrl click again.
        return true;
      }
    }
  }
  return QWidget::eventFilter(o, e);
}

// Does nothing unless the case is a simulation and the menu is in its simulation or test state, so
// it can be called after any step that may have changed the session.
void syncSimulationWindows(SimFrame& frame) {
  SimContext& s = frame.session();
  const SimulationState& sim = s.simulation;
  const MenuState state = s.mode.menuState;
  if (!s.caseRecord.simulation || (state != MenuState::simulation && state != MenuState::test)) return;
  // Raise is false so that a mere refresh does not cover the window the user is working in.
  if (sim.hypothesesWindowOpen) HypothesesWindow::showFor(frame, false);
  // The core opened the differential (after the congratulations): its window shows it.
  if (s.differential.windowOpen && !frame.findMdiChild(wclass::differential)) DifferentialWindow::showFor(frame);
  // In the test state the scores command is left untouched.
  if (s.mode.menuState == MenuState::simulation) frame.enableCommand(cmd::showScores, sim.scoresMenuEnabled);
  // The case was solved: its debrief follows the congratulations.
  openDueDebrief(frame);
}

}  // namespace zorad
