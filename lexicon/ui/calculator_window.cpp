/*
 * Shows one frame as a calculator: the user marks findings as present or absent, and the result is
 * worked out again after each change. The constructor loads the texts into profile_ and the
 * choices and values into rows_, and both are indexed by the same row number. columns and
 * rowGeometry work out where everything in a row lies, and size hints, painting and mouse hits all
 * use them, so these agree. Changes to rows_ end in rowsChanged, which repaints the list and
 * refreshes the result boxes. A calculator opened from a row of another one hands its result back
 * to that row when it closes.
 */
#include "lexicon/ui/calculator_window.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "lexicon/lexicon_context.h"
#include "lexicon/ui/lexicon_frame.h"
#include "inference/ui/font_mapping.h"
#include "kb/descriptions.h"
#include "kb/format.h"
#include "lexicon/browse_print.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_classes.h"

namespace zorad {

namespace {

// Width of the whole yes/no picture. A click is split at its middle, so both halves share these 32
// pixels.
constexpr int kPictureWidth = 32;
constexpr int kMargin = 4;

// Numbers as the calculator shows them: rounded to the digits asked for, so that a prior of 0.03
// reads 0.03000000 rather than its single-precision digits.
QString decimals(double v, int digits) { return QString::number(v, 'f', digits); }

// The yes/no picture of a line: the yes and no halves of the answer pictures.
const QPixmap& picture(int state) {
  // Built on the first call and not at namespace scope, because a QPixmap needs the running
  // application. The order is the state that paint computes: 0 unmarked, 1 yes, 2 no.
  static const QPixmap pictures[3] = {QPixmap(":/YN_UNSELECTED").copy(0, 0, kPictureWidth, 15),
                                      QPixmap(":/YES_SELECTED").copy(0, 0, kPictureWidth, 15),
                                      QPixmap(":/NO_SELECTED").copy(0, 0, kPictureWidth, 15)};
  return pictures[std::clamp(state, 0, 2)];
}

// The height of 10000 is only room to wrap in; the returned rectangle is as tall as the text
// needs. The floor of 20 keeps a very narrow window from asking for a zero or negative width.
QRect wrapped(const QFontMetrics& fm, int width, const QString& text) {
  return fm.boundingRect(QRect(0, 0, std::max(width, 20), 10000), Qt::TextWordWrap, text);
}

}  // namespace

// The rows for the list view: one per item slot, drawn by the delegate from the window.
class CalculatorModel : public QAbstractListModel {
public:
  // The window is also the QObject parent, so it deletes the model and the reference held here
  // stays valid for the model's life.
  explicit CalculatorModel(CalculatorWindow& w) : QAbstractListModel(&w), w_(w) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(w_.rows().size());
  }
  // The delegate draws the row from the window directly. This text serves what Qt itself asks the
  // model for, such as finding a row by typing.
  QVariant data(const QModelIndex& ix, int role) const override {
    if (role != Qt::DisplayRole || !ix.isValid() || ix.row() >= static_cast<int>(w_.profile().rows.size())) return {};
    return toQt(w_.profile().rows[static_cast<std::size_t>(ix.row())].phrase);
  }
  // Makes the view lay out its rows again and ask for new size hints. It is needed when the width
  // changes, since the phrases then wrap differently.
  void changed() { emit layoutChanged(); }

private:
  CalculatorWindow& w_;
};

namespace {

class CalculatorDelegate : public QStyledItemDelegate {
public:
  explicit CalculatorDelegate(CalculatorWindow& w) : QStyledItemDelegate(&w), w_(w) {}

  // The height depends on where the phrase wraps, so it is computed for the viewport's present
  // width.
  QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& ix) const override {
    const int width = w_.list()->viewport()->width();
    return QSize(std::max(width, opt.rect.width()), w_.rowGeometry(ix.row(), width).height);
  }

  // Rectangles from rowGeometry start at the row's own top left corner, so each is translated by
  // the row's position before it is drawn.
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& ix) const override {
    const int row = ix.row();
    const ProfileRow& pr = w_.profile().rows[static_cast<std::size_t>(row)];
    const CalculatorRow& cr = w_.rows()[static_cast<std::size_t>(row)];
    const QRect box = opt.rect;
    const CalculatorWindow::Columns c = w_.columns(box.width());
    const CalculatorWindow::RowGeometry g = w_.rowGeometry(row, box.width());
    const QFontMetrics fm(w_.font());
    const int h = w_.lineHeight();
    const int top = box.top();
    p->save();
    p->fillRect(box, opt.palette.base());
    p->setPen(opt.palette.text().color());
    // Here x and right are both offsets from the row's left edge, not a position and a width. The
    // line counts in steps of lineHeight below the top margin.
    auto text = [&](int x, int right, int line, const QString& t, int align = Qt::AlignLeft) {
      p->drawText(QRect(box.left() + x, top + kMargin + line * h, right - x, h), align | Qt::AlignVCenter, t);
    };
    if (!pr.letter.empty()) text(2, c.phraseLeft, 0, toQt(pr.letter));
    // The phrase, word-wrapped, inverted when the row is selected; a nested frame's framed in red.
    const QString phrase = toQt(pr.phrase);
    // Must wrap at the same width as rowGeometry does, or the lines below the phrase would not
    // meet their pictures.
    const QRect wrap = wrapped(fm, c.phraseRight - c.phraseLeft, phrase);
    const QRect at(box.left() + c.phraseLeft, top + kMargin, c.phraseRight - c.phraseLeft,
                   std::max(wrap.height(), h));
    if (opt.state & QStyle::State_Selected) {
      p->fillRect(QRect(at.topLeft(), QSize(wrap.width() + 2, at.height())), opt.palette.highlight());
      p->setPen(opt.palette.highlightedText().color());
    }
    p->drawText(at.adjusted(1, 0, 0, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, phrase);
    p->setPen(opt.palette.text().color());
    if (pr.nestedFrame) {
      p->setPen(QPen(Qt::red, 1));
      p->drawRect(QRect(at.topLeft(), QSize(wrap.width() + 3, at.height())).adjusted(-2, -1, 0, 0));
      p->setPen(opt.palette.text().color());
      const QRect vb = g.valueBox.translated(box.left(), top);
      p->drawRect(vb.adjusted(0, 0, -1, -1));
      p->drawText(vb, Qt::AlignCenter, w_.valueText(row));
    }
    const int phraseLines = std::max(1, (at.height() + h - 1) / h);
    if (!pr.condition.empty()) text(c.phraseLeft + 24, c.phraseRight, phraseLines, toQt(pr.condition));
    // The key k is 0 for the item itself and 1 upwards for its bins, hence k - 1 as the index into
    // bins.
    for (const auto& [k, rect] : g.pictures) {
      const int lineNo = (rect.top() - kMargin) / h;
      if (k > 0) text(c.phraseLeft + 40, c.phraseRight, lineNo, toQt(pr.bins[static_cast<std::size_t>(k - 1)].range));
      if (w_.bayesian()) {
        text(c.tprLeft, c.tprLeft + c.statWidth, lineNo, w_.statText(row, k, true), Qt::AlignHCenter);
        text(c.fprLeft, c.fprLeft + c.statWidth, lineNo, w_.statText(row, k, false), Qt::AlignHCenter);
      } else {
        text(c.fprLeft, c.fprLeft + c.statWidth, lineNo, w_.statText(row, k, true), Qt::AlignHCenter);
      }
      // Decodes what mark stored: 0 is no choice, 2k + 1 is present and 2k + 2 is absent. For the
      // first bin, k = 1, these are 3 and 4.
      const int state = cr.choice == 2 * k + 1 ? 1 : cr.choice == 2 * k + 2 ? 2 : 0;
      const QRect shown = rect.translated(box.left(), top);
      p->drawPixmap(shown.topLeft(), picture(state));
      // The halves are cut from a wider picture: close its right edge.
      p->drawLine(shown.right(), shown.top(), shown.right(), shown.bottom());
    }
    // Outside Bayesian frames a nested frame without bins has no picture, so the loop above never
    // reaches its statistic.
    if (!w_.bayesian() && pr.nestedFrame)
      text(c.fprLeft, c.fprLeft + c.statWidth, 0, w_.statText(row, 0, true), Qt::AlignHCenter);
    // rowGeometry added one last line for this text. With three lines of 17 the height is 59, and
    // (59 - 4) / 17 - 1 = 2 is that last line.
    if (cr.orFlag) text(c.phraseLeft + 60, c.phraseRight, (g.height - kMargin) / h - 1, "-- or --");
    p->setPen(opt.palette.mid().color());
    p->drawLine(box.left(), box.bottom(), box.right(), box.bottom());
    p->restore();
  }

private:
  CalculatorWindow& w_;
};

}  // namespace

// The frame's kind is read once and decides which widgets exist: prior_ only for a Bayesian frame,
// the second result box and logic_ only otherwise. Later code must test bayes_ or the pointer
// before using them.
CalculatorWindow::CalculatorWindow(LexiconFrame& frame, std::int16_t frameIndex)
    : frame_ref_(frame), frame_(frameIndex), bayes_(frame.session().kb.frameKind(frameIndex) == framekind::bayesian) {
  setObjectName(wclass::calculator);
  LexiconContext& s = frame.session();
  setFont(toQFont(fontFor(s.fonts, FontRole::differential)));
  // browseProfile takes the frame's code index, while calculatorRows takes the frame index itself;
  // the two are not interchangeable.
  profile_ = browseProfile(s, s.kb.frameCodeIndex(frame_));
  rows_ = calculatorRows(s.kb, frame_);
  // Keeps both lists the same length, because painting and geometry index them with one row
  // number.
  profile_.rows.resize(rows_.size());

  clear_ = new QPushButton("Clear", this);
  clear_->setObjectName("ctl101");
  connect(clear_, &QPushButton::clicked, this, [this] { clearAll(); });
  auto label = [this](const char* text) {
    auto* l = new QLabel(text, this);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    return l;
  };
  auto resultBox = [this](const char* name) {
    auto* b = new QLabel(this);
    b->setObjectName(name);
    b->setFrameShape(QFrame::Box);
    b->setAlignment(Qt::AlignCenter);
    return b;
  };
  if (bayes_) {
    heads_[0] = label("apriori");
    prior_ = new QLineEdit(decimals(s.kb.framePrior(frame_), 8), this);
    prior_->setObjectName("ctl102");
    // The result follows every keystroke, but a wrong prior is reported only when editing ends, so
    // half-typed numbers raise no message.
    connect(prior_, &QLineEdit::textChanged, this, [this] { refreshResults(); });
    connect(prior_, &QLineEdit::editingFinished, this, [this] { checkTypedPrior(); });
    heads_[1] = label("posteriori");
    box_[0] = resultBox("posteriori");
  } else {
    heads_[0] = label("positive");
    box_[0] = resultBox("positive");
    heads_[1] = label("negative");
    box_[1] = resultBox("negative");
    logic_ = new QLabel(toQt(profile_.rule), this);
    logic_->setObjectName("logic");
    logic_->setWordWrap(true);
    logic_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }

  model_ = new CalculatorModel(*this);
  list_ = new QListView(this);
  list_->setObjectName("ctl103");
  list_->setModel(model_);
  list_->setItemDelegate(new CalculatorDelegate(*this));
  // Rows differ in height with their phrase, condition and bins, so the view must ask for each
  // one's size.
  list_->setUniformItemSizes(false);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With the bar always present, the viewport's width does not depend on how tall the rows are.
  // Otherwise showing the bar would narrow the rows, wrap the phrases again and change the
  // heights.
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setResizeMode(QListView::Adjust);
  // Mouse events of a scroll area arrive at its viewport, so the filter is installed there and not
  // on the list.
  list_->viewport()->installEventFilter(this);
  refreshResults();
}

// Beeps and returns nullptr for a frame that is neither Bayesian nor boolean, or for an index out
// of range. Parent and parentRow say where closeEvent delivers the result.
CalculatorWindow* CalculatorWindow::open(LexiconFrame& frame, std::int16_t frameIndex, CalculatorWindow* parent,
                                         int parentRow) {
  LexiconContext& s = frame.session();
  const std::uint8_t kind = frameIndex >= 0 && frameIndex < s.kb.frameCount ? s.kb.frameKind(frameIndex) : 0;
  if (kind != framekind::bayesian && kind != framekind::boolean) {
    s.messenger.beep();
    return nullptr;
  }
  auto* w = new CalculatorWindow(frame, frameIndex);
  w->parent_ = parent;
  w->parentRow_ = parentRow;
  const std::string title = getDescription(s, s.kb.frameCodeIndex(frameIndex), 64);
  // 550 by 370, wider when the font needs it for the boxes and a phrase column.
  QMdiSubWindow* sub = frame.addChild(w, QRect(QPoint(0, 0), w->neededSize().expandedTo(QSize(550, 370))), toQt(title));
  sub->setWindowIcon(QIcon(":/BROWSE"));
  frame.bringToTop(sub);
  return w;
}

QSize CalculatorWindow::neededSize() const {
  const QFontMetrics fm(font());
  const int boxWidth = fm.horizontalAdvance("0.00000000") + 20;
  // Follows the top strip of resizeEvent from left to right: margin, button, gap, first box, gap,
  // second box, right margin. A change there has to be made here too.
  const int top = 8 + clear_->sizeHint().width() + 8 + 2 * boxWidth + 8 + 10;
  // The statistics and pictures at the right of the width w take w - phraseRight of it.
  const Columns c = columns(1000);
  // 1000 is only a trial width: the part right of the phrase is the same at any width. If
  // phraseRight came out at 700, that part would take 300 pixels, to which the left indent and
  // about 16 characters of phrase are added.
  const int rows = 1000 - c.phraseRight + c.phraseLeft + 16 * fm.averageCharWidth() + 20;
  return QSize(std::max(top, rows), 370);
}

// At least 17, so that a picture 15 pixels high fits on a line with a pixel above and below.
int CalculatorWindow::lineHeight() const { return std::max(QFontMetrics(font()).lineSpacing(), 17); }

// Works from the right edge leftwards, so the phrase gets what remains. For a Bayesian frame 550
// wide with a statWidth of 70, pictureLeft is 512, fprLeft 436, tprLeft 366, valueLeft 320 and
// phraseRight 314.
CalculatorWindow::Columns CalculatorWindow::columns(int width) const {
  const QFontMetrics fm(font());
  Columns c{};
  c.statWidth = fm.horizontalAdvance("0.0000000") + 12;
  c.pictureLeft = width - kPictureWidth - 6;
  c.fprLeft = c.pictureLeft - 6 - c.statWidth;
  // Other frames show a single statistic, so both names then mean the same column.
  c.tprLeft = bayes_ ? c.fprLeft - c.statWidth : c.fprLeft;
  // Room for the value box, 40 wide, and a gap of 6.
  c.valueLeft = c.tprLeft - 46;
  c.phraseRight = c.valueLeft - 6;
  c.phraseLeft = bayes_ ? kMargin : fm.horizontalAdvance("AA. ") + 4;
  return c;
}

CalculatorWindow::RowGeometry CalculatorWindow::rowGeometry(int row, int width) const {
  RowGeometry g;
  if (row < 0 || row >= static_cast<int>(rows_.size())) return g;
  const ProfileRow& pr = profile_.rows[static_cast<std::size_t>(row)];
  const Columns c = columns(width);
  const int h = lineHeight();
  const QRect wrap = wrapped(QFontMetrics(font()), c.phraseRight - c.phraseLeft, toQt(pr.phrase));
  int lines = std::max(1, (std::max(wrap.height(), h) + h - 1) / h);
  auto pictureAt = [&](int k, int line) {
    g.pictures.emplace_back(k, QRect(c.pictureLeft, kMargin + line * h + (h - 15) / 2, kPictureWidth, 15));
  };
  if (!pr.condition.empty()) ++lines;
  if (!pr.bins.empty()) {
    for (std::size_t b = 0; b < pr.bins.size(); ++b) pictureAt(static_cast<int>(b) + 1, lines++);
  } else if (bayes_ || !pr.nestedFrame) {
    // Without bins the one picture stands beside the first phrase line. A nested frame in a
    // boolean calculator gets none, as it is answered through its value box.
    pictureAt(0, 0);
  }
  if (pr.nestedFrame) g.valueBox = QRect(c.valueLeft, kMargin, 40, std::min(22, h));
  if (rows_[static_cast<std::size_t>(row)].orFlag) ++lines;
  // The height stops at 255: at h = 17, 14 lines give 246, and a fifteenth would give 263 and is
  // cut.
  g.height = std::min(2 * kMargin + lines * h, 255);
  return g;
}

// Zero stands for no value and shows as an empty box. The longest usual text, such as -0.250, is
// six characters, which is what the edit accepts.
QString CalculatorWindow::valueText(int row) const {
  const float v = rows_[static_cast<std::size_t>(row)].value;
  if (v == 0.0f) return {};
  return (v < 0 ? "-" : "") + decimals(std::fabs(v), 3);
}

// For k = 0 the statistic is the item's own; otherwise it is that of a bin, counted from the
// item's detail index. With a detail index of 40, k = 2 reads bin 41. A bin outside the table
// gives an empty text.
QString CalculatorWindow::statText(int row, int k, bool tpr) const {
  const KnowledgeBase& kb = frame_ref_.session().kb;
  const std::int32_t slot = rows_[static_cast<std::size_t>(row)].slot;
  if (k <= 0) return decimals(tpr ? kb.itemTPR(slot) : kb.itemFPR(slot), 7);
  const std::int32_t bin = kb.itemDetailIndex(slot) + k - 1;
  if (bin < 0 || bin >= kb.binCount()) return {};
  return decimals(tpr ? kb.binTPR(bin) : kb.binFPR(bin), 7);
}

// In viewport coordinates, like the mouse positions. Empty when the row does not exist or has no
// picture k.
QRect CalculatorWindow::pictureRect(int row, int k) const {
  const QModelIndex ix = model_->index(row);
  const QRect r = list_->visualRect(ix);
  if (!ix.isValid() || r.isEmpty()) return {};
  for (const auto& [line, rect] : rowGeometry(row, r.width()).pictures)
    if (line == k) return rect.translated(r.topLeft());
  return {};
}

// Empty for a row without a nested frame, which is how openValueEdit knows that there is nothing
// to edit.
QRect CalculatorWindow::valueBoxRect(int row) const {
  const QModelIndex ix = model_->index(row);
  const QRect r = list_->visualRect(ix);
  if (!ix.isValid() || r.isEmpty()) return {};
  const QRect box = rowGeometry(row, r.width()).valueBox;
  return box.isEmpty() ? QRect() : box.translated(r.topLeft());
}

int CalculatorWindow::rowAt(const QPoint& p) const {
  const QModelIndex ix = list_->indexAt(p);
  return ix.isValid() ? ix.row() : -1;
}

// Marking the same half a second time takes the mark away. Otherwise the mark replaces the row's
// old one and clears the other rows joined to it by or-flags, so a group holds at most one choice.
void CalculatorWindow::mark(int row, int k, bool present) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  const auto choice = static_cast<std::int16_t>(2 * k + (present ? 1 : 2));
  auto& r = rows_;
  if (r[static_cast<std::size_t>(row)].choice == choice) {
    r[static_cast<std::size_t>(row)].choice = 0;
  } else {
    // The other alternatives of the group: up to its head, and down while the or-flag goes on.
    for (int j = row - 1; j >= 0 && r[static_cast<std::size_t>(j)].orFlag; --j) r[static_cast<std::size_t>(j)].choice = 0;
    // A row's or-flag joins it to the row below. With flags on rows 4 and 5, marking row 5 clears
    // row 4 in the loop above and row 6 here.
    for (int j = row; j + 1 < static_cast<int>(r.size()) && r[static_cast<std::size_t>(j)].orFlag; ++j)
      r[static_cast<std::size_t>(j + 1)].choice = 0;
    r[static_cast<std::size_t>(row)].choice = choice;
  }
  rowsChanged();
}

// A positive value is closeness to true, a negative one closeness to false, and 0 means none. Both
// the value edit and a closing nested calculator come through here.
void CalculatorWindow::setNestedValue(int row, float value) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  rows_[static_cast<std::size_t>(row)].value = value;
  rowsChanged();
}

// An open value edit is dropped, not taken; if editedRow_ stayed set, the next takeValueEdit would
// put its text back into the cleared row.
void CalculatorWindow::clearAll() {
  if (valueEdit_) valueEdit_->hide();
  editedRow_ = -1;
  for (CalculatorRow& r : rows_) {
    r.choice = 0;
    r.value = 0;
  }
  rowsChanged();
}

// A repaint is enough, since choices and values do not alter any row's height.
void CalculatorWindow::rowsChanged() {
  list_->viewport()->update();
  refreshResults();
}

// Packs the outcome into one signed number for the parent's row. In a boolean frame 0.2 to true
// and 0.7 to false give -0.7; when both are equal the positive one is returned.
float CalculatorWindow::result() const {
  LexiconContext& s = frame_ref_.session();
  if (bayes_) {
    float prior = s.kb.framePrior(frame_);
    float typed = 0;
    // A prior that cannot be read or lies outside 0 to 1 falls back to the knowledge base's own,
    // whereas refreshResults leaves the box blank.
    if (readTypedNumber(fromQt(prior_->text()), typed) && typed >= 0 && typed <= 1) prior = typed;
    return bayesResult(s.kb, prior, rows_);
  }
  const BooleanResult b = booleanResult(s, frame_, rows_);
  return b.closenessFalse > b.closenessTrue ? -b.closenessFalse : b.closenessTrue;
}

// Gives an empty string for a box this kind of frame does not have.
QString CalculatorWindow::resultText(int box) const { return box >= 0 && box < 2 && box_[box] ? box_[box]->text() : QString(); }

void CalculatorWindow::refreshResults() {
  LexiconContext& s = frame_ref_.session();
  if (bayes_) {
    // A prior that is no probability gives no posterior.
    float prior = 0;
    const bool ok = readTypedNumber(fromQt(prior_->text()), prior) && prior >= 0 && prior <= 1;
    box_[0]->setText(ok ? decimals(bayesResult(s.kb, prior, rows_), 8) : QString());
    return;
  }
  const BooleanResult b = booleanResult(s, frame_, rows_);
  // When the evaluation reports no success both boxes go blank, so no earlier figures remain.
  box_[0]->setText(b.ok ? decimals(b.closenessTrue, 5) : QString());
  box_[1]->setText(b.ok ? decimals(b.closenessFalse, 5) : QString());
}

// One edit is created on first use and then moved from row to row. As a child of the viewport it
// shares the coordinates of valueBoxRect.
void CalculatorWindow::openValueEdit(int row) {
  const QRect box = valueBoxRect(row);
  if (box.isEmpty()) return;
  if (!valueEdit_) {
    valueEdit_ = new QLineEdit(list_->viewport());
    valueEdit_->setObjectName("value");
    valueEdit_->setMaxLength(6);
    valueEdit_->setFrame(false);
    connect(valueEdit_, &QLineEdit::returnPressed, this, [this] { takeValueEdit(); });
  }
  editedRow_ = row;
  valueEdit_->setGeometry(box.left(), box.top(), std::max(box.width(), 32), 22);
  valueEdit_->setText(valueText(row));
  valueEdit_->show();
  valueEdit_->selectAll();
  valueEdit_->setFocus();
}

// Returns true when no edit is open or its value was taken, false when the text is no closeness.
// With sayWhy the user is told and the edit stays open; without it the text is dropped and the row
// keeps its old value.
bool CalculatorWindow::takeValueEdit(bool sayWhy) {
  if (!valueEdit_ || editedRow_ < 0) return true;
  const int row = editedRow_;
  std::string text = fromQt(valueEdit_->text().trimmed());
  // Text beginning with "-" is minus the closeness to false.
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  float v = 0;
  // Tested after the sign is removed, so a lone "-" counts as empty too and sets the row to 0.
  const bool empty = text.empty();
  // The range applies to the number without its sign: "-0.25" is checked as 0.25 and stored as
  // -0.25, while "--0.5" is refused.
  const bool closeness = empty || (readTypedNumber(text, v) && v >= 0 && v <= 1);
  if (!closeness && sayWhy) {
    // The value stays as it was and the edit stays open for a correction.
    frame_ref_.session().messenger.showInfoAtFocus(kBadCloseness);
    valueEdit_->setFocus();
    valueEdit_->selectAll();
    return false;
  }
  editedRow_ = -1;
  valueEdit_->hide();
  if (closeness) setNestedValue(row, empty ? 0.0f : negative ? -v : v);
  return closeness;
}

// The wrong text is left in place but selected, so that typing replaces it.
void CalculatorWindow::checkTypedPrior() {
  float prior = 0;
  if (checkingPrior_ || (readTypedNumber(fromQt(prior_->text()), prior) && prior >= 0 && prior <= 1)) return;
  // The message takes the focus from the edit: that must not ask again.
  checkingPrior_ = true;
  frame_ref_.session().messenger.showInfoAtFocus(kBadPrior);
  prior_->setFocus();
  prior_->selectAll();
  checkingPrior_ = false;
}

// Passes this window and the row along, so that the new calculator's result comes back here. Rows
// whose item is not a frame are ignored.
void CalculatorWindow::openNested(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  LexiconContext& s = frame_ref_.session();
  const std::int16_t code = s.kb.itemCodeIndex(rows_[static_cast<std::size_t>(row)].slot);
  if (code < 0 || code >= s.kb.codeCount || !s.kb.isFrameCode(code)) return;
  open(frame_ref_, s.kb.frameOfCode(code), this, row);
}

// A press first settles any open value edit, then marks a picture or opens a value box. It is
// still passed on afterwards, so the list selects the row as usual.
bool CalculatorWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched != list_->viewport()) return QWidget::eventFilter(watched, e);
  if (e->type() == QEvent::MouseButtonPress) {
    const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
    // A value that is no closeness keeps its edit open, and the click does nothing more.
    if (valueEdit_ && valueEdit_->isVisible() && !valueEdit_->geometry().contains(at) && !takeValueEdit()) return true;
    const int row = rowAt(at);
    if (row >= 0) {
      const QRect r = list_->visualRect(model_->index(row));
      const RowGeometry g = rowGeometry(row, r.width());
      for (const auto& [k, rect] : g.pictures) {
        const QRect p = rect.translated(r.topLeft());
        // Left of the middle means yes, the rest no. For a picture from 512 to 543 the centre is
        // 527, so x = 526 is yes and 527 is no.
        if (p.contains(at)) mark(row, k, at.x() < p.center().x());
      }
      if (!g.valueBox.isEmpty() && g.valueBox.translated(r.topLeft()).contains(at)) openValueEdit(row);
    }
  } else if (e->type() == QEvent::MouseButtonDblClick) {
    const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
    const int row = rowAt(at);
    // The value box is left out because a click there edits the value; a double click elsewhere on
    // the row opens the nested frame.
    if (row >= 0 && profile_.rows[static_cast<std::size_t>(row)].nestedFrame && !valueBoxRect(row).contains(at)) {
      openNested(row);
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

void CalculatorWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const int w = width(), h = height();
  const QFontMetrics fm(font());
  const int line = fm.height() + 4;
  // The button and the boxes as large as the window's font needs, at least their given size.
  clear_->setGeometry(QRect(QPoint(8, 8), clear_->sizeHint().expandedTo(QSize(64, 24))));
  const int boxHeight = std::max(22, fm.height() + 8);
  // The same sum as in neededSize, which relies on it for the least width.
  const int boxWidth = fm.horizontalAdvance("0.00000000") + 20;
  // Centred and at the right, as long as they keep clear of the button and of each other.
  const int left = std::max(clear_->geometry().right() + 8, w / 2 - boxWidth / 2);
  // In a window 550 wide with boxes of 100 and the button ending at 71, left is max(79, 225) = 225
  // and right is max(333, 440) = 440. In a narrow window the first figures win and nothing
  // overlaps.
  const int right = std::max(left + boxWidth + 8, w - boxWidth - 10);
  heads_[0]->setGeometry(left, 4, boxWidth, line);
  heads_[1]->setGeometry(right, 4, boxWidth, line);
  (bayes_ ? static_cast<QWidget*>(prior_) : box_[0])->setGeometry(left, 4 + line, boxWidth, boxHeight);
  (bayes_ ? box_[0] : box_[1])->setGeometry(right, 4 + line, boxWidth, boxHeight);
  // The extra line at the end is the strip where paintEvent writes the column heads.
  const int listTop = std::max(4 + line + boxHeight + 6, clear_->geometry().bottom() + 6) + line;
  // Room for three lines of the rule, taken from the bottom of the list; a Bayesian frame has no
  // rule and gives the list all of it.
  const int logicHeight = logic_ ? 3 * fm.lineSpacing() + 6 : 0;
  list_->setGeometry(0, listTop, w, std::max(40, h - listTop - logicHeight));
  if (logic_) logic_->setGeometry(6, h - logicHeight + 2, w - 12, logicHeight - 4);
  // The rows' heights follow the width.
  model_->changed();
}

void CalculatorWindow::paintEvent(QPaintEvent*) {
  // The column heads over the list.
  QPainter p(this);
  const QFontMetrics fm(font());
  const int top = list_->y() - fm.height() - 4;
  // The heads are painted on the window but the columns are measured inside the viewport, so its
  // offset is added to line them up.
  const int x0 = list_->x() + list_->viewport()->x();
  const Columns c = columns(list_->viewport()->width());
  const QRect head(0, top, 0, fm.height() + 2);
  auto at = [&](int left, int width, const char* text) {
    p.drawText(QRect(x0 + left, head.top(), width, head.height()), Qt::AlignHCenter | Qt::AlignVCenter, text);
  };
  p.drawText(QRect(x0 + c.phraseLeft, head.top(), c.phraseRight - c.phraseLeft, head.height()),
             Qt::AlignLeft | Qt::AlignVCenter, "FINDINGS");
  if (bayes_) {
    at(c.tprLeft, c.statWidth, "Disease");
    at(c.fprLeft, c.statWidth, "No Disease");
  } else {
    at(c.fprLeft, c.statWidth, "Frequency");
  }
}

void CalculatorWindow::printContents() { printCalculator(frame_ref_.session(), frame_, rows_); }

// The open edit is taken first, so that result() already counts its value. The parent then
// recalculates, and on closing passes its own result on in the same way.
void CalculatorWindow::closeEvent(QCloseEvent* e) {
  takeValueEdit(false);  // a value that is no closeness goes with the window
  // The result goes back into the row of the calculator this one was opened from.
  if (parent_ && parentRow_ >= 0) parent_->setNestedValue(parentRow_, result());
  QWidget::closeEvent(e);
}

}  // namespace zorad
