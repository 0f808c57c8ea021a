#include "case/ui/differential_window.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "case/commands.h"
#include "case/differential.h"
#include "case/ui/case_frame.h"
#include "inference/ui/font_mapping.h"
#include "case/case_context.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_classes.h"

namespace zorad {

namespace {

const std::vector<DifferentialRow>& rowsOf(const CaseContext& s, int list) {
  const DifferentialRows& r = s.differential.rows;
  return list == 0 ? r.diseases : list == 1 ? r.tree : r.intermediate;
}

}  // namespace

void DifferentialRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  p->save();
  p->fillRect(option.rect, selected ? Qt::black : Qt::white);
  p->setPen(selected ? Qt::white : Qt::black);
  const int depth = index.data(DifferentialModel::kDepthRole).toInt();
  const QFont font = toQFont(fontFor(s_.fonts, depth > 0 ? FontRole::differentialSmall : FontRole::differential));
  p->setFont(font);
  const QFontMetrics fm(font);
  const QString prefix = index.data(DifferentialModel::kPrefixRole).toString();
  const QString name = index.data(DifferentialModel::kNameRole).toString();
  QRect r = option.rect.adjusted(2, 0, -2, 0);
  // A row is as wide as its hint; the text ends where the pane does.
  if (auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
    r.setRight(std::min(r.right(), view->viewport()->width() - 3));
  if (depth == 0 && prefix.isEmpty()) {
    // A heading row: the text alone, from the left.
    p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, name);
  } else if (depth == 0) {
    const int nameColumn = fm.horizontalAdvance(" 99%") + 5;
    const int changeColumn = s_.differential.showChanges ? fm.horizontalAdvance("(99%)") + 5 : 0;
    // The percent signs line up, so that "<1%", wider than "99%" in most fonts, keeps its gap.
    p->drawText(QRect(r.left(), r.top(), nameColumn - 5, r.height()), Qt::AlignVCenter | Qt::AlignRight,
                prefix.left(5).trimmed());
    if (changeColumn) p->drawText(r.adjusted(nameColumn, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, prefix.mid(5).trimmed());
    const QRect nameRect = r.adjusted(nameColumn + changeColumn, 0, 0, 0);
    p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(name, Qt::ElideRight, nameRect.width()));
  } else {
    // The tree's indentation stays; the name is cut with an ellipsis where the pane ends.
    const int indent = fm.horizontalAdvance(prefix);
    p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, prefix + fm.elidedText(name, Qt::ElideRight, r.width() - indent));
  }
  if (option.state & QStyle::State_HasFocus) {
    p->setPen(QPen(selected ? Qt::white : Qt::black, 1, Qt::DotLine));
    p->drawRect(option.rect.adjusted(0, 0, -1, -1));
  }
  p->restore();
}

QSize DifferentialRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return QSize(200, fontRowHeight(toQFont(fontFor(s_.fonts, FontRole::differential))));
}

DifferentialModel::DifferentialModel(CaseContext& s, int list, QObject* parent) : QAbstractListModel(parent), s_(s), list_(list) {}

int DifferentialModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rowsOf(s_, list_).size());
}

QVariant DifferentialModel::data(const QModelIndex& index, int role) const {
  const auto& rows = rowsOf(s_, list_);
  if (!index.isValid() || index.row() >= static_cast<int>(rows.size())) return {};
  const DifferentialRow& row = rows[static_cast<std::size_t>(index.row())];
  const std::string name = frameName(s_, row.frameIndex);
  const std::size_t cut = row.text.size() >= name.size() ? row.text.size() - name.size() : 0;
  switch (role) {
    case Qt::DisplayRole: return toQt(row.text);
    case kDepthRole: return row.depth;
    case kPrefixRole: return toQt(row.text.substr(0, cut));
    case kNameRole: return toQt(row.text.substr(cut));
    // A name the pane cuts shows whole when the pointer rests on it.
    case Qt::ToolTipRole: return toQt(row.text.substr(cut)).trimmed();
    default: return {};
  }
}

std::int16_t DifferentialModel::frameAt(int row) const { return rowsOf(s_, list_)[static_cast<std::size_t>(row)].frameIndex; }

void DifferentialModel::reload() {
  beginResetModel();
  endResetModel();
}

DifferentialWindow::DifferentialWindow(CaseFrame& frame) : frame_(frame), s_(frame.session()) {
  setObjectName(wclass::differential);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(QIcon(":/DDX"));
  setAutoFillBackground(true);
  for (int i = 0; i < 3; ++i) {
    auto* v = new QListView(this);
    v->setObjectName(QString("ctl%1").arg(3003 + i));
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setUniformItemSizes(true);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    models_[i] = new DifferentialModel(s_, i, this);
    v->setModel(models_[i]);
    v->setItemDelegate(new DifferentialRowDelegate(s_, v));
    connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, i] { selectionChanged(i); });
    // Only the double click: "activated" comes with it too, and would open a second profile.
    connect(v, &QListView::doubleClicked, this, [this, i](const QModelIndex& ix) { rowActivated(i, ix); });
    lists_[i] = v;
  }
  auto* caption = new QLabel("Intermediate Decisions", this);
  caption->setObjectName("IntermediateCaption");
  caption->setAlignment(Qt::AlignCenter);
  caption->setAutoFillBackground(true);
  QPalette pal = caption->palette();
  pal.setColor(QPalette::Window, palette().color(QPalette::Highlight));
  pal.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
  caption->setPalette(pal);
  changes_ = new QCheckBox("Probability Changes", this);
  changes_->setObjectName("ctl3006");
  connect(changes_, &QCheckBox::clicked, this, [this] {
    s_.differential.showChanges = !s_.differential.showChanges;
    changes_->setChecked(s_.differential.showChanges);
    refreshDifferential(s_);
    refill();
  });
  options_ = new QLabel(this);
  options_->setObjectName("DIFFOPTS");
  options_->installEventFilter(this);
  options_->setToolTip("Layout: diseases, disease tree, diseases and intermediate decisions");
  setMinimumSize(150, 120);
}

DifferentialWindow::~DifferentialWindow() = default;

DifferentialWindow* DifferentialWindow::showFor(CaseFrame& frame) {
  CaseContext& s = frame.session();
  if (QMdiSubWindow* sub = frame.findMdiChild(wclass::differential); sub && s.caseRecord.minimalDifferentialActive) {
    // The list shows what the minimal differential left of it: brought to the top as it is.
    frame.bringToTop(sub);
    return static_cast<DifferentialWindow*>(sub->widget());
  }
  showDifferential(s);
  if (QMdiSubWindow* sub = frame.findMdiChild(wclass::differential)) {
    frame.bringToTop(sub);
    auto* w = static_cast<DifferentialWindow*>(sub->widget());
    w->refill();
    return w;
  }
  auto* w = new DifferentialWindow(frame);
  const int height = frame.mdi()->viewport()->height();
  const QRect at = s.caseRecord.simulation ? QRect(80, 0, 300, height) : QRect(2, 0, frame.differentialWidth(), height);
  frame.followDifferential(frame.addChild(w, at, "Differential Diagnosis"));
  frame.arrangePatientWindows();
  w->setLayoutMode(0);
  w->refill();
  return w;
}

int DifferentialWindow::layoutMode() const { return s_.differential.layout; }

void DifferentialWindow::setLayoutMode(int layout) {
  DifferentialState& d = s_.differential;
  if (layout != d.layout) {
    // The lists the old layout showed lose their selection.
    for (int i = 0; i < 3; ++i) {
      lists_[i]->clearSelection();
      d.selected[i].clear();
    }
  }
  d.layout = layout;
  options_->setPixmap(QPixmap(QString(":/DIFFOPTS%1").arg(layout + 1)));
  placeControls();
  update();
}

void DifferentialWindow::placeControls() {
  const int w = width(), h = height() - 16;
  const int layout = s_.differential.layout;
  auto* caption = findChild<QLabel*>("IntermediateCaption");
  lists_[0]->setVisible(layout != 1);
  lists_[1]->setVisible(layout == 1);
  lists_[2]->setVisible(layout == 2);
  caption->setVisible(layout == 2);
  if (layout == 2) {
    const int upper = h / 2 - 16;
    lists_[0]->setGeometry(0, 0, w, upper);
    caption->setGeometry(0, upper, w, 16);
    lists_[2]->setGeometry(0, upper + 16, w, h - upper - 16);
  } else {
    lists_[layout]->setGeometry(0, 0, w, h);
  }
  options_->setGeometry(0, h, 48, 16);
  changes_->setGeometry(65, h, 150, 16);
}

void DifferentialWindow::resizeEvent(QResizeEvent*) { placeControls(); }

bool DifferentialWindow::eventFilter(QObject* o, QEvent* e) {
  if (o == options_ && e->type() == QEvent::MouseButtonPress) {
    const int x = static_cast<QMouseEvent*>(e)->position().toPoint().x();
    if (x >= 0 && x < 48) setLayoutMode(x / 16);
    return true;
  }
  return QWidget::eventFilter(o, e);
}

void DifferentialWindow::refill() {
  refreshDifferential(s_);
  reloadRows();
}

void DifferentialWindow::reloadRows() {
  filling_ = true;
  for (int i = 0; i < 3; ++i) {
    lists_[i]->setUpdatesEnabled(false);
    models_[i]->reload();
  }
  applySelection();
  for (QListView* v : lists_) v->setUpdatesEnabled(true);
  changes_->setChecked(s_.differential.showChanges);
  filling_ = false;
}

void DifferentialWindow::applySelection() {
  for (int i = 0; i < 3; ++i) {
    QItemSelection sel;
    for (int row = 0; row < models_[i]->rowCount(); ++row)
      for (std::int16_t f : s_.differential.selected[i])
        if (models_[i]->frameAt(row) == f) sel.select(models_[i]->index(row), models_[i]->index(row));
    lists_[i]->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
  }
}

void DifferentialWindow::selectionChanged(int list) {
  if (filling_) return;
  std::vector<std::int16_t>& sel = s_.differential.selected[list];
  sel.clear();
  QModelIndexList rows = lists_[list]->selectionModel()->selectedRows();
  // The caret's row comes first: it is the frame the commands act on.
  const QModelIndex caret = lists_[list]->currentIndex();
  std::sort(rows.begin(), rows.end(), [&caret](const QModelIndex& a, const QModelIndex& b) {
    if ((a == caret) != (b == caret)) return a == caret;
    return a.row() < b.row();
  });
  for (const QModelIndex& ix : rows)
    if (sel.size() < 10) sel.push_back(models_[list]->frameAt(ix.row()));
  frame_.enableCommand(cmd::explainDisease, selectedFrame(s_) != 0);
}

void DifferentialWindow::rowActivated(int list, const QModelIndex& index) {
  if (!index.isValid()) return;
  const std::int16_t f = models_[list]->frameAt(index.row());
  if (f >= 0) frame_.showDiseaseProfile(s_.kb.frameCodeIndex(f));
}

void DifferentialWindow::closeEvent(QCloseEvent* e) {
  closeDifferential(s_);
  frame_.enableCommand(cmd::explainDisease, false);
  e->accept();
}

}  // namespace zorad
