#include "case/ui/patient_windows.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "case/commands.h"
#include "case/ui/explain_windows.h"
#include "case/ui/case_frame.h"
#include "inference/ui/font_mapping.h"
#include "case/case_context.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_classes.h"

namespace zorad {

namespace {

// Draws a row in its font variant, inverted when selected.
class PatientRowDelegate : public QStyledItemDelegate {
public:
  PatientRowDelegate(CaseContext& s, bool info, QObject* parent) : QStyledItemDelegate(parent), s_(s), info_(info) {}

  QFont rowFont(const QModelIndex& index) const {
    FontRole role = FontRole::patientRecord;
    if (info_) {
      const int r = index.row();
      if (r != 4 && r != 6) role = FontRole::patientRecordBold;
    } else if (index.data(PatientDataModel::kHeadingRole).toBool()) {
      role = FontRole::patientRecordBoldUnderlined;
    } else if (index.data(PatientDataModel::kEmphasisRole).toBool()) {
      role = FontRole::patientRecordBold;
    }
    return toQFont(fontFor(s_.fonts, role));
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    p->save();
    p->fillRect(option.rect, selected ? Qt::black : Qt::white);
    p->setPen(selected ? Qt::white : Qt::black);
    p->setFont(rowFont(index));
    const QRect textRect = option.rect.adjusted(3, 0, -2, 0);
    QString text = index.data().toString();
    // The information window keeps its rows in view: a long name is cut with an ellipsis (the
    // whole of it in the row's tool tip) rather than widening the rows behind a scroll bar that
    // would cover the charge line.
    // The charge line, the last, keeps its amount.
    if (info_) {
      const bool last = index.row() == index.model()->rowCount() - 1;
      text = QFontMetrics(p->font()).elidedText(text, last ? Qt::ElideMiddle : Qt::ElideRight, textRect.width());
    }
    p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
    if (option.state & QStyle::State_HasFocus) {
      p->setPen(QPen(selected ? Qt::white : Qt::black, 1, Qt::DotLine));
      p->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    p->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const QFont f = rowFont(index);
    return QSize(info_ ? 8 : QFontMetrics(f).horizontalAdvance(index.data().toString()) + 8,
                 fontRowHeight(toQFont(fontFor(s_.fonts, FontRole::patientRecordBold))));
  }

private:
  CaseContext& s_;
  bool info_;
};

QListView* makeList(QWidget* parent, const char* name) {
  auto* v = new QListView(parent);
  v->setObjectName(name);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(parent);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(v);
  return v;
}

}  // namespace

int PatientInfoModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(rows_.size()); }

QVariant PatientInfoModel::data(const QModelIndex& index, int role) const {
  if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || index.row() >= static_cast<int>(rows_.size())) return {};
  return toQt(rows_[static_cast<std::size_t>(index.row())]);
}

Qt::ItemFlags PatientInfoModel::flags(const QModelIndex& index) const {
  // Only name, age and sex can be chosen for a change.
  return index.row() <= 2 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

void PatientInfoModel::reload() {
  beginResetModel();
  rows_ = patientInfoRows(s_);
  endResetModel();
}

PatientInfoWindow::PatientInfoWindow(CaseFrame& frame) : frame_(frame), s_(frame.session()) {
  setObjectName(wclass::patientInfo);
  setWindowIcon(QIcon(":/HISTORY"));
  list_ = makeList(this, "PatientInfoList");
  list_->setFrameShape(QFrame::Box);
  model_ = new PatientInfoModel(s_, this);
  list_->setModel(model_);
  list_->setItemDelegate(new PatientRowDelegate(s_, true, list_));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (s_.mode.menuState != MenuState::consultation) return;
    const int r = selectedRow();
    if (r >= 0 && r <= 2 && !s_.caseRecord.minimalDifferentialActive) {
      frame_.enableCommand(cmd::patientData, true);
    } else {
      auto* data = qobject_cast<PatientDataWindow*>(frame_.findChildWindow(wclass::patientData));
      if (!data || data->selectedRows().empty()) frame_.enableCommand(cmd::patientData, false);
    }
  });
}

void PatientInfoWindow::refill() {
  const int keep = selectedRow();
  model_->reload();
  if (keep >= 0) list_->selectionModel()->select(model_->index(keep), QItemSelectionModel::ClearAndSelect);
}

int PatientInfoWindow::selectedRow() const {
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

int PatientInfoWindow::fittingHeight() const {
  const int rows = s_.caseRecord.simulation ? 6 : 8;
  return rows * fontRowHeight(toQFont(fontFor(s_.fonts, FontRole::patientRecordBold))) + 4;
}

int PatientDataModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(lines_.size()); }

QVariant PatientDataModel::data(const QModelIndex& index, int role) const {
  if (index.row() >= static_cast<int>(lines_.size())) return {};
  const PatientDataLine& l = lines_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: return toQt(l.text);
    case kHeadingRole: return l.heading;
    case kEmphasisRole: return l.emphasis;
    default: return {};
  }
}

void PatientDataModel::reload(PatientView view) {
  beginResetModel();
  lines_ = patientDataLines(s_, view);
  endResetModel();
}

void PatientDataModel::setLines(std::vector<PatientDataLine> lines) {
  beginResetModel();
  lines_ = std::move(lines);
  endResetModel();
}

PatientDataWindow::PatientDataWindow(CaseFrame& frame) : frame_(frame), s_(frame.session()) {
  setObjectName(wclass::patientData);
  setWindowIcon(QIcon(":/HISTORY"));
  list_ = makeList(this, "PatientDataList");
  model_ = new PatientDataModel(s_, this);
  list_->setModel(model_);
  list_->setItemDelegate(new PatientRowDelegate(s_, false, list_));
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
  connect(list_, &QListView::doubleClicked, this, [this] {
    if (s_.mode.menuState != MenuState::test) explainSelected();
  });
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QListView::customContextMenuRequested, this, [this](const QPoint& at) { showContextMenu(at); });
}

void PatientDataWindow::showContextMenu(const QPoint& at) {
  // A right click on a line not yet selected selects it alone, as a left click would.
  const QModelIndex ix = list_->indexAt(at);
  if (ix.isValid() && !list_->selectionModel()->isSelected(ix))
    list_->selectionModel()->select(ix, QItemSelectionModel::ClearAndSelect);
  if (ix.isValid()) list_->selectionModel()->setCurrentIndex(ix, QItemSelectionModel::NoUpdate);
  const std::vector<int> rows = selectedRows();
  const std::int16_t code = findingAt(rows.empty() ? -1 : ix.isValid() ? ix.row() : rows.front());
  QMenu menu(this);
  menu.setObjectName("PatientDataMenu");
  // Every entry runs a command the menus have, enabled as that command is.
  auto add = [&](const char* text, const char* name, bool on, std::function<void()> run) {
    QAction* a = menu.addAction(text);
    a->setObjectName(name);
    a->setEnabled(on);
    connect(a, &QAction::triggered, this, std::move(run));
  };
  const bool canChange = s_.mode.enabled(cmd::patientData) && !rows.empty();
  add("&Change Answer...", "changeAnswer", canChange, [this] { frame_.command(cmd::patientData); });
  add("&Retract", "retract", canChange, [this] { frame_.retractPatientData(); });
  menu.addSeparator();
  add("&Explain (Finding->Diseases)", "explain", s_.mode.enabled(cmd::explainFinding) && code >= 0,
      [this] { frame_.command(cmd::explainFinding); });
  const bool frameRow = code >= 0 && s_.kb.isFrameCode(code);
  add("Disease &Profile", "profile", frameRow, [this, code] { frame_.showDiseaseProfile(code); });
  menu.exec(list_->viewport()->mapToGlobal(at));
}

void PatientDataWindow::refill() {
  model_->reload(view);
  selectionChanged();
}

void PatientDataWindow::showExplained(std::vector<PatientDataLine> lines) {
  view = PatientView::explainedFindings;
  model_->setLines(std::move(lines));
  selectionChanged();
}

std::vector<int> PatientDataWindow::selectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& ix : list_->selectionModel()->selectedRows()) rows.push_back(ix.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::int16_t PatientDataWindow::findingAt(int row) const {
  if (row < 0 || row >= model_->rowCount()) return -1;
  const CodeRecord& c = model_->line(row).line.code;
  if (c.bytes[0] == 0 || c.bytes[2] == 0) return -1;
  return s_.kb.findCode(c.bytes, 6);
}

void PatientDataWindow::explainSelected() {
  const QModelIndex caret = list_->currentIndex();
  int row = caret.isValid() && list_->selectionModel()->isSelected(caret) ? caret.row() : -1;
  if (row < 0 && !selectedRows().empty()) row = selectedRows().front();
  const std::int16_t code = findingAt(row);
  if (code >= 0) ExplainWindow::showFor(frame_, code);
}

void PatientDataWindow::selectionChanged() {
  const bool none = selectedRows().empty();
  const bool consultation = s_.mode.menuState == MenuState::consultation;
  if (none || s_.caseRecord.minimalDifferentialActive) {
    frame_.enableCommand(cmd::explainFinding, false);
    if (consultation) {
      auto* info = qobject_cast<PatientInfoWindow*>(frame_.findChildWindow(wclass::patientInfo));
      const int r = info ? info->selectedRow() : -1;
      frame_.enableCommand(cmd::patientData, r >= 0 && r <= 2);
    }
  } else {
    if (s_.mode.menuState != MenuState::test) frame_.enableCommand(cmd::explainFinding, true);
    if (consultation) frame_.enableCommand(cmd::patientData, true);
  }
}

void PatientDataWindow::closeEvent(QCloseEvent* e) {
  // Closing the patient data closes the case; a cancelled save prompt keeps both.
  e->ignore();
  QTimer::singleShot(0, &frame_, [f = &frame_] { f->closeCase(); });
}

void refreshPatientWindows(CaseFrame& frame) {
  CaseContext& s = frame.session();
  auto* info = qobject_cast<PatientInfoWindow*>(frame.findChildWindow(wclass::patientInfo));
  const int areaWidth = frame.mdi()->viewport()->width();
  const int left = frame.patientWindowsLeft();
  if (!info) {
    info = new PatientInfoWindow(frame);
    frame.addChild(info, QRect(left, 0, std::max(100, areaWidth - left), info->fittingHeight()), QString(), false);
  }
  auto* data = qobject_cast<PatientDataWindow*>(frame.findChildWindow(wclass::patientData));
  if (!data) {
    data = new PatientDataWindow(frame);
    QMdiSubWindow* infoSub = frame.findMdiChild(wclass::patientInfo);
    const int top = infoSub->geometry().bottom() + 1;
    frame.addChild(data, QRect(left, top, std::max(100, areaWidth - left), std::max(60, frame.mdi()->viewport()->height() - top)),
                   "Patient Data:");
  }
  data->view = s.caseRecord.minimalDifferentialActive ? PatientView::remainingFindings : PatientView::normal;
  data->refill();
  info->refill();
}

}  // namespace zorad

namespace zorad {

void setPatientDataTitle(CaseFrame& frame, const std::string& title) {
  if (QMdiSubWindow* w = frame.findMdiChild(wclass::patientData)) w->setWindowTitle(toQt(title));
}

}  // namespace zorad
