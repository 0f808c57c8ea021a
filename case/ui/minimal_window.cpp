#include "case/ui/minimal_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "case/case_context.h"
#include "case/commands.h"
#include "case/differential.h"
#include "case/minimal_differential.h"
#include "case/ui/differential_window.h"
#include "case/ui/case_frame.h"
#include "case/ui/patient_windows.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_classes.h"

namespace zorad {

namespace {

constexpr int kTopHeight = 139;  // the minimal window's part of the left column
constexpr int kColumnX = 2, kColumnWidth = 258;
constexpr int kCancelSize = 75;
constexpr const char* kCaption = "Minimal Differential";
constexpr const char* kCancelText = "PRESS ESCAPE TO CANCEL";
// No data is entered while the minimal differential is shown.
constexpr int kDataEntryCommands[] = {cmd::addPatientData, cmd::mostUsefulInformation, cmd::mostUsefulHistory,
                                      cmd::mostUsefulPhysicalExam, cmd::mostUsefulTest, cmd::hypothesisDataEntry,
                                      cmd::selectHypothesis};

// Takes a child out of the MDI client at once (the frame looks children up by class).
void dropChild(CaseFrame& frame, QMdiSubWindow* w) {
  w->hide();
  frame.mdi()->removeSubWindow(w);
  w->deleteLater();
}

DifferentialWindow* differentialWindow(CaseFrame& frame) {
  return qobject_cast<DifferentialWindow*>(frame.findChildWindow(wclass::differential));
}

MinimalWindow* openMinimalWindow(CaseFrame& frame) {
  if (auto* w = qobject_cast<MinimalWindow*>(frame.findChildWindow(wclass::minimal))) return w;
  auto* w = new MinimalWindow(frame);
  frame.addChild(w, QRect(kColumnX, 0, kColumnWidth, kTopHeight), kCaption);
  if (QMdiSubWindow* diff = frame.findMdiChild(wclass::differential)) {
    const QRect at = diff->geometry();
    diff->setGeometry(at.x(), kTopHeight + 1, at.width(), std::max(60, frame.mdi()->viewport()->height() - kTopHeight - 1));
  }
  return w;
}

// The windows once the core has restored the case (or found nothing to run).
void showRestored(CaseFrame& frame) {
  CaseContext& s = frame.session();
  if (QMdiSubWindow* w = frame.findMdiChild(wclass::minimal)) {
    if (auto* m = qobject_cast<MinimalWindow*>(w->widget())) m->setProperty("restoring", true);
    dropChild(frame, w);
  }
  if (QMdiSubWindow* diff = frame.findMdiChild(wclass::differential)) {
    const int height = frame.mdi()->viewport()->height();
    diff->setGeometry(s.caseRecord.simulation ? QRect(80, 0, 300, height) : QRect(kColumnX, 0, kColumnWidth, height));
  }
  setPatientDataTitle(frame, s.minimal.patientTitle);
  refreshPatientWindows(frame);
  if (DifferentialWindow* d = differentialWindow(frame)) d->reloadRows();
  if (s.mode.menuState == MenuState::consultation)
    for (int c : kDataEntryCommands) frame.enableCommand(c, true);
  for (int c : {cmd::restoreMinimal, cmd::showExplained, cmd::showRemaining}) frame.enableCommand(c, false);
}

void propose(CaseFrame& frame, bool autoSteps) {
  CaseContext& s = frame.session();
  // The window opens before the first step; the core says why when it cannot run.
  const bool runnable = s.differential.windowOpen && s.snapshot.diskUsable;
  const bool opened = runnable && !frame.findMdiChild(wclass::minimal);
  if (runnable) openMinimalWindow(frame);
  const MinimalOutcome outcome = proposeMinimal(s, autoSteps);
  if (outcome == MinimalOutcome::refused) {
    if (opened) showRestored(frame);
    return;
  }
  if (!s.caseRecord.minimalDifferentialActive) {
    // Nothing to explain, or the re-run was cancelled: the case is as it was.
    showRestored(frame);
    return;
  }
  if (auto* m = qobject_cast<MinimalWindow*>(frame.findChildWindow(wclass::minimal))) m->reload();
  if (DifferentialWindow* d = differentialWindow(frame)) d->reloadRows();
  refreshPatientWindows(frame);
  setPatientDataTitle(frame, s.minimal.patientTitle);
  frame.enableCommand(cmd::restoreMinimal, true);
  frame.enableCommand(cmd::patientData, false);
  for (int c : kDataEntryCommands) frame.enableCommand(c, false);
}

void showExplainedCommand(CaseFrame& frame) {
  CaseContext& s = frame.session();
  auto* m = qobject_cast<MinimalWindow*>(frame.findChildWindow(wclass::minimal));
  auto* data = qobject_cast<PatientDataWindow*>(frame.findChildWindow(wclass::patientData));
  if (!m || !data) return;
  std::vector<PatientDataLine> lines = explainedDataLines(s, m->caretRow());
  if (lines.empty()) return;
  data->showExplained(std::move(lines));
  setPatientDataTitle(frame, s.minimal.patientTitle);
  frame.enableCommand(cmd::showRemaining, true);
}

void showRemainingCommand(CaseFrame& frame) {
  CaseContext& s = frame.session();
  if (!s.caseRecord.minimalDifferentialActive) return;
  showRemaining(s);
  refreshPatientWindows(frame);
  setPatientDataTitle(frame, s.minimal.patientTitle);
  frame.enableCommand(cmd::showRemaining, false);
}

}  // namespace

int MinimalModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 1 + static_cast<int>(s_.minimal.rows.size());
}

QVariant MinimalModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const bool heading = index.row() == 0;
  const MinimalRow* row = heading ? nullptr : &s_.minimal.rows[static_cast<std::size_t>(index.row() - 1)];
  const QString name = heading ? QString(kMinimalHeading) : toQt(frameName(s_, row->frame));
  switch (role) {
    case Qt::DisplayRole: return heading ? name : toQt(row->probabilityText) + name;
    case DifferentialModel::kDepthRole: return 0;
    case DifferentialModel::kPrefixRole: return heading ? QString() : toQt(row->probabilityText);
    case DifferentialModel::kNameRole: return name;
    default: return {};
  }
}

void MinimalModel::reload() {
  beginResetModel();
  endResetModel();
}

MinimalWindow::MinimalWindow(CaseFrame& frame) : frame_(frame), s_(frame.session()) {
  setObjectName(wclass::minimal);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(QIcon(":/DEFAULT"));
  list_ = new QListView(this);
  list_->setObjectName("ctl3007");
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setUniformItemSizes(true);
  model_ = new MinimalModel(s_, this);
  list_->setModel(model_);
  list_->setItemDelegate(new DifferentialRowDelegate(s_, list_));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { frame_.enableCommand(cmd::showExplained, caretRow() >= 0); });
  // A double click (or Enter) on a disease shows what it explains.
  connect(list_, &QListView::activated, this, [this] {
    if (caretRow() >= 0) frame_.command(cmd::showExplained);
  });
}

void MinimalWindow::reload() {
  const int keep = list_->currentIndex().row();
  model_->reload();
  if (keep >= 0 && keep < model_->rowCount()) list_->setCurrentIndex(model_->index(keep));
  frame_.enableCommand(cmd::showExplained, caretRow() >= 0);
}

int MinimalWindow::caretRow() const {
  const QModelIndex caret = list_->currentIndex();
  return caret.isValid() && caret.row() > 0 ? caret.row() - 1 : -1;
}

void MinimalWindow::closeEvent(QCloseEvent* e) {
  e->accept();
  if (property("restoring").toBool()) return;
  // Closing the window ends the minimal differential; this window is already going.
  setProperty("restoring", true);
  setObjectName(QString(wclass::minimal) + "Closing");
  restoreMinimalWindows(frame_);
}

void installMinimalCommands(CaseFrame& frame) {
  frame.setCommandHandler(cmd::proposeMinimal, [&frame] { propose(frame, false); });
  frame.setCommandHandler(cmd::proposeMinimalAuto, [&frame] { propose(frame, true); });
  frame.setCommandHandler(cmd::restoreMinimal, [&frame] { restoreMinimalWindows(frame); });
  frame.setCommandHandler(cmd::showExplained, [&frame] { showExplainedCommand(frame); });
  frame.setCommandHandler(cmd::showRemaining, [&frame] { showRemainingCommand(frame); });
}

void restoreMinimalWindows(CaseFrame& frame) {
  CaseContext& s = frame.session();
  if (!restoreMinimal(s)) return;
  showRestored(frame);
}

void showCancelWindow(CaseFrame& frame, bool shown) {
  QMdiSubWindow* old = frame.findMdiChild(wclass::cancel);
  if (!shown) {
    if (old) dropChild(frame, old);
    return;
  }
  if (old) return;
  auto* w = new QLabel(kCancelText);
  w->setObjectName(wclass::cancel);
  w->setWindowIcon(QIcon(":/DEFAULT"));
  w->setAlignment(Qt::AlignCenter);
  w->setWordWrap(true);
  w->setFrameShape(QFrame::Box);
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  w->setPalette(pal);
  QMdiSubWindow* active = frame.mdi()->activeSubWindow();
  const int right = frame.mdi()->viewport()->width();
  QMdiSubWindow* sub = frame.addChild(w, QRect(right - kCancelSize, 0, kCancelSize, kCancelSize), QString(), false);
  sub->raise();
  if (active) frame.mdi()->setActiveSubWindow(active);
  // The steps that follow keep the event loop busy: paint the window now.
  sub->repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace zorad
