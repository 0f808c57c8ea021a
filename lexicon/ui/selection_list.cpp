#include "lexicon/ui/selection_list.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "inference/ui/font_mapping.h"
#include "kb/format.h"
#include "lexicon/lexicon_context.h"
#include "platform/ui/qt_text.h"

namespace zorad {

namespace {

const char* pictureName(std::uint8_t state) {
  switch (state) {
    case linestate::yes: return ":/YES_ANSWER";
    case linestate::no: return ":/NO_ANSWER";
    case linestate::unknown: return ":/UKN_ANSWER";
    case linestate::open: return ":/EMPTY_ANSWER";
    case linestate::simOpen: return ":/SIM_EMPTY";
    case linestate::simRequested: return ":/SIM_ANSWER";
    case linestate::yesOff: return ":/YES_OFF";
    case linestate::noOff: return ":/NO_OFF";
    case linestate::unknownOff: return ":/UKN_OFF";
    case linestate::simOff: return ":/SIM_OFF";
    default: return nullptr;
  }
}

const char* chooserName(std::uint8_t state) {
  switch (state) {
    case linestate::yes: return ":/YES_SELECTED";
    case linestate::no: return ":/NO_SELECTED";
    case linestate::unknown: return ":/UKN_SELECTED";
    default: return ":/YN_UNSELECTED";
  }
}

QString valueText(float v) {
  if (v == -10000.0f) return "?";
  return QString::fromStdString(formatTrimmed(v, 7));
}

}  // namespace

int SelectionLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant SelectionLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const SelectionLine& l = line(index.row());
  if (role == Qt::DisplayRole) return toQt(l.text);
  if (role == Qt::UserRole) return l.state;
  if (role == kMarkerHeldRole) return index.row() == markerHeld_;
  return {};
}

void SelectionLinesModel::setMarkerHeld(int row) {
  if (row == markerHeld_) return;
  const int before = markerHeld_;
  markerHeld_ = row;
  if (before >= 0 && before < rowCount()) changed(before);
  if (row >= 0 && row < rowCount()) changed(row);
}

void SelectionLinesModel::reload() {
  beginResetModel();
  endResetModel();
}

void SelectionLinesModel::changed(int row) { emit dataChanged(index(row), index(row)); }

void SelectionLineDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = static_cast<const SelectionLinesModel*>(index.model());
  const SelectionLine& l = model->line(index.row());
  const QRect r = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  p->save();
  p->fillRect(r, Qt::white);
  if (option.state & QStyle::State_HasFocus) p->drawPixmap(r.left() + 1, r.top() + 2, QPixmap(":/PICKS_ARROW"));
  const int top = r.top();
  if (l.expandable || l.expanded) {
    const char* marker = index.data(SelectionLinesModel::kMarkerHeldRole).toBool() ? ":/FINDER_MID"
                         : l.expanded                                             ? ":/FINDER_IN"
                                                                                  : ":/FINDER_OUT";
    p->drawPixmap(r.left() + LineGeometry::markerX(l), top + 2, QPixmap(marker));
  }
  const int px = r.left() + LineGeometry::pictureX(l);
  if (l.numeric()) {
    const QRect box(px, top + 1, 47, 13);
    p->fillRect(box, l.state == linestate::valueOff ? QColor(192, 192, 192) : Qt::white);
    p->setPen(l.state == linestate::valueOff ? Qt::gray : Qt::black);
    p->drawRect(box);
    if (l.state != linestate::noValue) {
      QFont small = p->font();
      small.setPixelSize(10);
      p->setFont(small);
      p->drawText(box.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignRight, valueText(l.value));
    }
  } else if (const char* pic = pictureName(l.state)) {
    p->drawPixmap(px, top + 1, QPixmap(pic));
  }
  QFont font = toQFont(fontFor(s_.fonts, l.indent < 0 || l.state == linestate::heading ? FontRole::patientRecordBold
                                                                                         : FontRole::patientRecord));
  p->setFont(font);
  const QRect textRect(r.left() + LineGeometry::textX(l), top, r.width() - LineGeometry::textX(l), r.height());
  const QString text = index.data().toString();
  if (selected) {
    const QRect used(textRect.left() - 1, top, QFontMetrics(font).horizontalAdvance(text) + 2, r.height());
    p->fillRect(used, Qt::black);
    p->setPen(Qt::white);
  } else {
    p->setPen(Qt::black);
  }
  p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
  p->restore();
}

QSize SelectionLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const auto* model = static_cast<const SelectionLinesModel*>(index.model());
  const SelectionLine& l = model->line(index.row());
  const QFont font = toQFont(fontFor(s_.fonts, FontRole::patientRecordBold));
  return QSize(LineGeometry::textX(l) + QFontMetrics(font).horizontalAdvance(index.data().toString()) + 8,
               std::max(LineGeometry::kHeight, QFontMetrics(font).height()));
}

SelectionListView::SelectionListView(LexiconContext& s, SelectionLines& lines, QWidget* parent, bool hierarchical)
    : QListView(parent), s_(s), lines_(lines), hierarchical_(hierarchical) {
  model_ = new SelectionLinesModel(lines, this);
  setModel(model_);
  setItemDelegate(new SelectionLineDelegate(s, this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(false);
  valueEdit_ = new QLineEdit(viewport());
  valueEdit_->setObjectName("ValueEdit");
  valueEdit_->hide();
  valueEdit_->installEventFilter(this);
  chooser_ = new QLabel(viewport());
  chooser_->setObjectName("YNChooser");
  chooser_->hide();
  chooser_->installEventFilter(this);
}

void SelectionListView::reload() {
  const int row = currentIndex().isValid() ? currentIndex().row() : 0;
  model_->reload();
  if (model_->rowCount() > 0) {
    const QModelIndex ix = model_->index(std::min(row, model_->rowCount() - 1));
    setCurrentIndex(ix);
  }
}

bool SelectionListView::valueEditOpen() const { return editRow_ >= 0; }

void SelectionListView::cancelValueEdit() {
  editRow_ = -1;
  valueEdit_->hide();
  setFocus();
}

bool SelectionListView::takeValueEdit() {
  if (editRow_ < 0) return true;
  const int row = editRow_;
  const std::string typed = fromQt(valueEdit_->text());
  if (typed.find_first_not_of(' ') == std::string::npos) {
    setLineValue(lines_, row, typed);  // no value
  } else {
    // A number, with a unit or in the finding's own: converted into the finding's unit, and
    // refused or asked about when no patient could have it or it lies far outside the usual range.
    float value = 0;
    std::string message;
    const TypedValue read = readLineValue(s_, lines_[static_cast<std::size_t>(row)], typed, value, message);
    const bool keep = read == TypedValue::taken ||
                      (read == TypedValue::unusual &&
                       s_.ui.question(MessageOwner::focusWindow, "Zorad Application", message + ". Enter it all the same?",
                                      MessageIcon::question, QuestionButtons::yesNo) == Answer::yes);
    if (!keep) {
      if (read != TypedValue::unusual) s_.messenger.showInfoAtFocus(message.empty() ? std::string(kBadNumber) : message);
      valueEdit_->setFocus();
      valueEdit_->selectAll();
      return false;
    }
    lines_[static_cast<std::size_t>(row)].state = linestate::value;
    lines_[static_cast<std::size_t>(row)].value = value;
  }
  editRow_ = -1;
  valueEdit_->hide();
  model_->changed(row);
  setFocus();
  return true;
}

void SelectionListView::openValueEdit(int row) {
  if (!takeValueEdit()) return;
  const SelectionLine& l = lines_[static_cast<std::size_t>(row)];
  if (!l.changeable() || !l.numeric()) return;
  editRow_ = row;
  const QRect r = visualRect(model_->index(row));
  valueEdit_->setGeometry(r.left() + LineGeometry::pictureX(l), r.top(), 48, r.height());
  valueEdit_->setText(l.state == linestate::value ? valueText(l.value) : QString());
  valueEdit_->selectAll();
  valueEdit_->show();
  valueEdit_->setFocus();
}

void SelectionListView::openChooser(int row) {
  const SelectionLine& l = lines_[static_cast<std::size_t>(row)];
  chooserRow_ = row;
  const QRect r = visualRect(model_->index(row));
  chooser_->setPixmap(QPixmap(chooserName(l.state)));
  chooser_->setGeometry(r.left() + LineGeometry::pictureX(l) + 16, r.top() + 1, 48, 15);
  chooser_->show();
  chooser_->raise();
}

void SelectionListView::key(LineKey k) {
  const int row = currentIndex().isValid() ? currentIndex().row() : -1;
  if (row < 0) return;
  SelectionLine& line = lines_[static_cast<std::size_t>(row)];
  // In the hierarchy a line opens into a level of its own, and Left goes back up.
  if (expandHook) {
    if (line.expandable && (k == LineKey::right || (k == LineKey::yes && line.changeable()))) {
      if (k == LineKey::yes) line.state = linestate::yes;
      expandHook(row);
      return;
    }
    if (k == LineKey::left) {
      expandHook(-1);
      return;
    }
  }
  const std::int16_t code = line.codeIndex;
  if (!answerLineKey(s_, lines_, row, k)) return;
  model_->reload();
  // The caret stays on the line that was answered.
  for (int i = 0; i < model_->rowCount(); ++i)
    if (lines_[static_cast<std::size_t>(i)].codeIndex == code) {
      setCurrentIndex(model_->index(i));
      break;
    }
}

void SelectionListView::keyPressEvent(QKeyEvent* e) {
  const int row = currentIndex().isValid() ? currentIndex().row() : -1;
  switch (e->key()) {
    case Qt::Key_Right: key(LineKey::right); return;
    case Qt::Key_Left: key(LineKey::left); return;
    case Qt::Key_Space:
      if (row >= 0 && lines_[static_cast<std::size_t>(row)].numeric() && !s_.caseRecord.simulation)
        openValueEdit(row);
      else
        key(LineKey::blank);
      return;
    case Qt::Key_Y:
    case Qt::Key_X:
      if (e->key() == Qt::Key_Y || s_.caseRecord.simulation) key(LineKey::yes);
      return;
    case Qt::Key_N: key(LineKey::no); return;
    case Qt::Key_Question: key(LineKey::unknown); return;
    default: break;
  }
  if (e->text() == "?") {
    key(LineKey::unknown);
    return;
  }
  // Other letters do nothing; movement keys move the caret.
  if (!e->text().isEmpty() && e->text()[0].isLetterOrNumber()) return;
  QListView::keyPressEvent(e);
}

void SelectionListView::mousePressEvent(QMouseEvent* e) {
  const QModelIndex ix = indexAt(e->position().toPoint());
  if (!ix.isValid()) return QListView::mousePressEvent(e);
  if (!takeValueEdit()) return;
  const int row = ix.row();
  setCurrentIndex(ix);
  const SelectionLine& l = lines_[static_cast<std::size_t>(row)];
  const int x = e->position().toPoint().x() - visualRect(ix).left();
  if (onMarker(row, e->position().toPoint())) {
    // The marker shows pressed while the button is held on it; the line opens or closes when
    // the button is let go there.
    markerRow_ = row;
    model_->setMarkerHeld(row);
    return;
  }
  if (l.changeable() && x >= LineGeometry::pictureX(l) && x < LineGeometry::pictureX(l) + LineGeometry::pictureWidth(l)) {
    if (l.numeric()) {
      openValueEdit(row);
    } else if (s_.caseRecord.simulation) {
      lines_[static_cast<std::size_t>(row)].state = l.state == linestate::simOpen ? linestate::simRequested : linestate::simOpen;
      model_->changed(row);
    } else {
      openChooser(row);
    }
  }
}

bool SelectionListView::onMarker(int row, const QPoint& p) const {
  if (row < 0 || row >= model_->rowCount()) return false;
  const SelectionLine& l = lines_[static_cast<std::size_t>(row)];
  if (!l.expandable && !l.expanded) return false;
  const QRect r = visualRect(model_->index(row));
  // The click area reaches a little past the 11-pixel picture, as far as the answer picture.
  const QRect marker(r.left() + LineGeometry::markerX(l), r.top(), 16, r.height());
  return marker.contains(p);
}

void SelectionListView::mouseMoveEvent(QMouseEvent* e) {
  if (markerRow_ < 0) return QListView::mouseMoveEvent(e);
  model_->setMarkerHeld(onMarker(markerRow_, e->position().toPoint()) ? markerRow_ : -1);
}

void SelectionListView::mouseReleaseEvent(QMouseEvent* e) {
  if (markerRow_ < 0) return QListView::mouseReleaseEvent(e);
  const int row = markerRow_;
  markerRow_ = -1;
  model_->setMarkerHeld(-1);
  if (!onMarker(row, e->position().toPoint())) return;
  setCurrentIndex(model_->index(row));
  key(lines_[static_cast<std::size_t>(row)].expanded ? LineKey::left : LineKey::right);
}

void SelectionListView::chooserClick(int x, int y) {
  const int row = chooserRow_;
  chooser_->hide();
  chooserRow_ = -1;
  if (row < 0) return;
  if (y < 0 || y >= 13) {
    s_.messenger.beep();
    return;
  }
  SelectionLine& l = lines_[static_cast<std::size_t>(row)];
  setCurrentIndex(model_->index(row));
  if (x >= 1 && x <= 15 && l.state != linestate::yes) key(LineKey::yes);
  else if (x >= 17 && x <= 31 && l.state != linestate::no) key(LineKey::no);
  else if (x >= 33 && x <= 47 && l.state != linestate::unknown) key(LineKey::unknown);
  else key(LineKey::blank);
}

bool SelectionListView::eventFilter(QObject* o, QEvent* e) {
  if (o == chooser_ && e->type() == QEvent::MouseButtonPress) {
    const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
    chooserClick(p.x(), p.y());
    return true;
  }
  if (o == valueEdit_ && e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab) {
      takeValueEdit();
      return true;
    }
    // An arrow key takes the value and moves the caret on, as it does on any other line.
    if (k == Qt::Key_Down || k == Qt::Key_Up) {
      const int next = editRow_ + (k == Qt::Key_Down ? 1 : -1);
      if (takeValueEdit() && next >= 0 && next < model_->rowCount()) setCurrentIndex(model_->index(next));
      return true;
    }
    if (k == Qt::Key_Escape) {
      cancelValueEdit();
      return true;
    }
  }
  return QListView::eventFilter(o, e);
}

void SelectionListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QListView::currentChanged(current, previous);
  // The chooser closes when another line becomes current; an open value edit is taken.
  if (chooserRow_ >= 0 && (!current.isValid() || current.row() != chooserRow_)) {
    chooser_->hide();
    chooserRow_ = -1;
  }
  if (editRow_ >= 0 && current.isValid() && current.row() != editRow_) takeValueEdit();
}

}  // namespace zorad
