#include "lexicon/ui/browse_window.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "lexicon/lexicon_context.h"
#include "lexicon/ui/lexicon_frame.h"
#include "lexicon/ui/calculator_window.h"
#include "inference/ui/font_mapping.h"
#include "kb/descriptions.h"
#include "lexicon/browse_print.h"
#include "lexicon/keyword_builder.h"
#include "lexicon/keyword_search.h"
#include "lexicon/keyword_text.h"
#include "lexicon/lexicon_offer.h"
#include "lexicon/ui/browse_commands.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_classes.h"

namespace zorad {

namespace {

QFont browseFont(LexiconContext& s) { return toQFont(fontFor(s.fonts, FontRole::differential)); }

bool bayesian(const Profile& p) { return p.kind == framekind::bayesian; }

// Height of the phrase word-wrapped in the phrase column.
QRect phraseRect(const QFontMetrics& fm, int width, const QString& text) {
  return fm.boundingRect(QRect(0, 0, std::max(width, 20), 10000), Qt::TextWordWrap, text);
}

}  // namespace

// The profile's rows for the list: the phrase as display text, the row itself for the delegate.
class ProfileModel : public QAbstractListModel {
public:
  explicit ProfileModel(BrowseWindow& w) : QAbstractListModel(&w), w_(w) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(w_.profile().rows.size());
  }
  QVariant data(const QModelIndex& ix, int role) const override {
    if (!ix.isValid() || ix.row() >= rowCount()) return {};
    const ProfileRow& r = w_.profile().rows[static_cast<std::size_t>(ix.row())];
    if (role == Qt::DisplayRole) return toQt(r.phrase);
    if (role == Qt::ToolTipRole)
      return r.evidence.shown() ? toQt(r.status) + "\n" + toQt(r.evidence.meaning) : toQt(r.status);
    return {};
  }
  void reset() {
    beginResetModel();
    endResetModel();
  }

private:
  BrowseWindow& w_;
};

namespace {

class ProfileDelegate : public QStyledItemDelegate {
public:
  ProfileDelegate(BrowseWindow& w, QFont font) : QStyledItemDelegate(&w), w_(w), font_(std::move(font)) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& ix) const override {
    const ProfileRow& r = row(ix);
    const QFontMetrics fm(font_);
    const int h = fm.lineSpacing();
    const int phrase = phraseRect(fm, w_.column(0) - 13 - 25, toQt(r.phrase)).height();
    int height;
    if (!bayesian(w_.profile()))
      height = std::max(2 * h, phrase + h);
    else if (!r.bins.empty())
      height = phrase + 3 * h * static_cast<int>(r.bins.size()) + 1;
    else if (!r.condition.empty())
      height = std::max(4 * h, phrase + 2 * h);
    else
      height = std::max(3 * h, phrase + h);
    return QSize(w_.column(3), std::min(height, 255));
  }

  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& ix) const override {
    const ProfileRow& r = row(ix);
    const QRect box = opt.rect;
    const QFontMetrics fm(font_);
    const int h = fm.lineSpacing();
    const int c0 = w_.column(0), c2 = w_.column(1), c4 = w_.column(2), c6 = w_.column(3);
    p->save();
    p->setFont(font_);
    const bool selected = opt.state & QStyle::State_Selected;
    p->fillRect(box, selected ? opt.palette.highlight() : opt.palette.base());
    p->setPen(selected ? opt.palette.highlightedText().color() : opt.palette.text().color());
    const int top = box.top();
    auto line = [&](int n) { return QRect(box.left(), top + n * h, box.width(), h); };
    auto centred = [&](int n, int from, int to, const std::string& text) {
      p->drawText(QRect(box.left() + from, top + n * h, to - from, h), Qt::AlignHCenter | Qt::AlignVCenter, toQt(text));
    };
    // The phrase, word-wrapped; a nested frame's is framed.
    const QString phrase = toQt(r.phrase);
    const QRect wrap = phraseRect(fm, c0 - 13 - 25, phrase);
    const QRect at(box.left() + 25, top + 1, wrap.width(), wrap.height());
    p->drawText(QRect(at.left(), at.top(), c0 - 13 - 25, wrap.height()), Qt::TextWordWrap, phrase);
    if (r.nestedFrame) p->drawRect(at.adjusted(-2, -1, 2, 0));
    const int phraseLines = std::max(1, (wrap.height() + h - 1) / h);
    if (!r.letter.empty()) p->drawText(line(0).adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, toQt(r.letter));
    p->drawText(QRect(box.left() + c0 + 3, top + 1, c2 - c0 - 3, h), Qt::AlignLeft | Qt::AlignTop, toQt(r.status));
    if (bayesian(w_.profile())) {
      if (!r.cost.empty())
        p->drawText(QRect(box.left() + c0, top + h + 1, c2 - c0 - 3, h), Qt::AlignRight | Qt::AlignTop, toQt(r.cost));
      if (r.hasCell) {
        centred(0, c2, c4, r.cell.tpr);
        centred(1, c2, c4, r.cell.fpr);
        centred(0, c4, c6, r.cell.lrPlus);
        centred(1, c4, c6, r.cell.lrMinus);
      }
      if (!r.condition.empty())
        p->drawText(QRect(box.left() + 50, top + phraseLines * h, c0 - 50, h), Qt::AlignLeft, toQt(r.condition));
      for (std::size_t b = 0; b < r.bins.size(); ++b) {
        const int n = phraseLines + 3 * static_cast<int>(b);
        p->drawText(QRect(box.left() + 140, top + n * h, c0 - 140, h), Qt::AlignLeft, toQt(r.bins[b].range));
        centred(n, c2, c4, r.bins[b].cell.tpr);
        centred(n + 1, c2, c4, r.bins[b].cell.fpr);
        centred(n, c4, c6, r.bins[b].cell.lrPlus);
        centred(n + 1, c4, c6, r.bins[b].cell.lrMinus);
      }
    } else {
      centred(0, c2, c4, r.frequency);
      centred(0, c4, c6, r.cost);
    }
    // Evidence at a glance: under the status (and cost) of an answer of the case, what it does
    // to this frame.
    if (r.evidence.shown()) {
      if (!selected) p->setPen(r.evidence.raises() ? QColor(0, 110, 0) : QColor(170, 0, 0));
      // Under the cost when there is one.
      const int n = bayesian(w_.profile()) && !r.cost.empty() ? 2 : 1;
      p->drawText(QRect(box.left() + c0, top + n * h + 1, c2 - c0 - 3, h), Qt::AlignRight | Qt::AlignTop,
                  toQt(r.evidence.text));
      p->setPen(selected ? opt.palette.highlightedText().color() : opt.palette.text().color());
    }
    if (r.orFollows)
      p->drawText(QRect(box.left() + 100, box.bottom() - h, c0 - 100, h), Qt::AlignLeft, "-- or --");
    p->setPen(opt.palette.text().color());
    for (int x : {c0, c2, c4, c6}) p->drawLine(box.left() + x, top, box.left() + x, box.bottom());
    if (r.lastRow) p->drawLine(box.left(), box.bottom(), box.left() + c6, box.bottom());
    p->restore();
  }

private:
  const ProfileRow& row(const QModelIndex& ix) const { return w_.profile().rows[static_cast<std::size_t>(ix.row())]; }
  BrowseWindow& w_;
  QFont font_;
};

}  // namespace

BrowseWindow::BrowseWindow(LexiconFrame& frame, std::int16_t frameCodeIndex) : frame_(frame) {
  setObjectName(wclass::browse);
  // A white window, the strip of the calculator's picture included.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Base));
  setPalette(pal);
  LexiconContext& s = frame.session();
  profile_ = browseProfile(s, frameCodeIndex);
  setFont(browseFont(s));
  header_ = new BrowseHeader(*this);
  model_ = new ProfileModel(*this);
  list_ = new QListView(this);
  list_->setObjectName("ctl101");
  list_->setModel(model_);
  list_->setItemDelegate(new ProfileDelegate(*this, font()));
  list_->setUniformItemSizes(false);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setFrameShape(QFrame::NoFrame);
  connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& ix) { rowDoubleClicked(ix.row()); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(header_);
  layout->addWidget(list_, 1);
  if (!bayesian(profile_)) {
    // The logic strip below the list, 32 pixels high.
    logic_ = new QLabel(toQt(profile_.rule), this);
    logic_->setObjectName("logic");
    logic_->setWordWrap(true);
    logic_->setFixedHeight(32);
    logic_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    logic_->setContentsMargins(4, 2, 4, 0);
    layout->addWidget(logic_);
  }
  auto* bottom = new QWidget(this);
  // The strip is the window's own caption, not the case: in the program's font, not the profile's.
  bottom->setFont(QApplication::font());
  auto* row = new QHBoxLayout(bottom);
  row->setContentsMargins(4, 1, 4, 1);
  row->setSpacing(6);
  bayes_ = new QToolButton(bottom);
  bayes_->setObjectName("BAYES");
  bayes_->setIcon(QIcon(":/BAYES"));
  bayes_->setIconSize(QSize(16, 16));
  bayes_->setFixedSize(18, 18);
  bayes_->setAutoRaise(true);
  connect(bayes_, &QToolButton::clicked, this, [this] { bayesClicked(); });
  row->addWidget(bayes_);
  // In a narrow window and a large font the text wraps rather than being cut.
  auto* calculator = new QLabel("<- Bayes/Boolean Calculator", bottom);
  calculator->setWordWrap(true);
  row->addWidget(calculator, 1);
  layout->addWidget(bottom);
}

BrowseWindow* BrowseWindow::open(LexiconFrame& frame, std::int16_t frameCodeIndex) {
  auto* w = new BrowseWindow(frame, frameCodeIndex);
  const QSize area = frame.mdi()->viewport()->size();
  // Wider than that when the font needs it for the columns and the header.
  const QRect at(0, 0, std::max({200, area.width() - 90, w->neededWidth()}), std::max(150, area.height() - 20));
  w->layoutColumns(at.width() - 26);
  QMdiSubWindow* sub = frame.addChild(w, at, toQt(w->profile_.title));
  if (!sub) {
    frame.session().messenger.beep();
    return nullptr;
  }
  sub->setWindowIcon(QIcon(":/BROWSE"));
  // The statuses are those of the case: they follow it.
  connect(&frame, &WindowFrame::caseRefreshed, w, &BrowseWindow::refill);
  frame.bringToTop(sub);
  return w;
}

void BrowseWindow::refill() {
  profile_ = browseProfile(frame_.session(), profile_.frameCodeIndex);
  if (logic_) logic_->setText(toQt(profile_.rule));
  model_->reset();
  header_->update();
}

void BrowseWindow::printContents() { printProfile(frame_.session(), profile_.frameCodeIndex); }

int BrowseWindow::neededWidth() const {
  const QFontMetrics fm(font());
  const int columns = fm.horizontalAdvance(" 0.000 ") +
                      fm.horizontalAdvance(bayesian(profile_) ? " 0.000 " : " Frequency ") + fm.horizontalAdvance(" Status ");
  // A phrase column of some sixteen characters, and room for the header line beside the labels.
  int left = 25 + 13 + 16 * fm.averageCharWidth();
  if (bayesian(profile_) && profile_.header.size() > 1) left = std::max(left, fm.horizontalAdvance(toQt(profile_.header[1])) + 16);
  return left + columns + 26;
}

void BrowseWindow::layoutColumns(int width) {
  if (width == cols_[3]) return;
  const QFontMetrics fm(font());
  cols_[3] = width;
  cols_[2] = cols_[3] - fm.horizontalAdvance(" 0.000 ");
  cols_[1] = cols_[2] - fm.horizontalAdvance(bayesian(profile_) ? " 0.000 " : " Frequency ");
  cols_[0] = cols_[1] - fm.horizontalAdvance(" Status ");
  header_->update();
  // The rows' heights follow the phrase column's width.
  list_->doItemsLayout();
}

void BrowseWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  layoutColumns(width() - 18);
}

void BrowseWindow::rowDoubleClicked(int row) {
  if (row < 0 || row >= static_cast<int>(profile_.rows.size())) return;
  const ProfileRow& r = profile_.rows[static_cast<std::size_t>(row)];
  if (r.nestedFrame) open(frame_, r.codeIndex);
}

void BrowseWindow::bayesClicked() {
  // Value frames have no calculator.
  if (profile_.kind == framekind::value || profile_.frame < 0) {
    frame_.session().messenger.beep();
    return;
  }
  CalculatorWindow::open(frame_, profile_.frame);
}

BrowseHeader::BrowseHeader(BrowseWindow& window) : QWidget(&window), w_(window) {
  setObjectName("header");
  updateHeight();
}

void BrowseHeader::updateHeight() {
  const int h = QFontMetrics(w_.font()).lineSpacing();
  const int height = bayesian(w_.profile()) ? 3 * h + 5 : 2 * h + 5;
  if (height != this->height() || minimumHeight() != height) setFixedHeight(height);
}

std::vector<BrowseHeader::Label> BrowseHeader::layoutLabels() const {
  const QFontMetrics fm(w_.font());
  const int h = fm.lineSpacing();
  const Profile& p = w_.profile();
  const int c0 = w_.column(0), c2 = w_.column(1), c4 = w_.column(2), c6 = w_.column(3);
  auto text = [&](std::size_t i) { return i < p.header.size() ? toQt(p.header[i]) : QString(); };
  auto at = [&](int x, int line, const QString& t) { return QRect(x, 1 + line * (h + 1), fm.horizontalAdvance(t) + 6, h); };
  std::vector<Label> labels;
  if (bayesian(p)) {
    labels.push_back({18, at(2, 0, text(0)).intersected(QRect(0, 0, w_.width() - 2, 10000))});
    labels.push_back({19, at(2, 1, text(1))});
    labels.push_back({20, QRect(c0, 1 + h + 1, c2 - c0, h)});
    labels.push_back({21, QRect(c2, 1 + h + 1, c4 - c2, h)});
    labels.push_back({22, QRect(c4, 1 + h + 1, c6 - c4, h)});
    labels.push_back({23, QRect(c0, 1 + 2 * (h + 1), c2 - c0, h)});
    labels.push_back({24, QRect(c2, 1 + 2 * (h + 1), c4 - c2, h)});
    labels.push_back({25, QRect(c4, 1 + 2 * (h + 1), c6 - c4, h)});
  } else {
    if (p.kind == framekind::boolean) {
      labels.push_back({26, at(2, 0, text(0))});
      labels.push_back({27, at(std::max(w_.width() / 2, at(2, 0, text(0)).right() + 8), 0, text(1))});
    }
    labels.push_back({20, QRect(c0, 1 + h + 1, c2 - c0, h)});
    labels.push_back({28, QRect(c2, 1 + h + 1, c4 - c2, h)});
    labels.push_back({23, QRect(c4, 1 + h + 1, c6 - c4, h)});
  }
  return labels;
}

int BrowseHeader::labelAt(const QPoint& pt) const {
  for (const Label& l : layoutLabels())
    if (l.rect.contains(pt)) return l.string;
  return 0;
}

QRect BrowseHeader::labelRect(int labelString) const {
  for (const Label& l : layoutLabels())
    if (l.string == labelString) return l.rect;
  return {};
}

void BrowseHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().base());
  p.setFont(w_.font());
  p.setPen(palette().text().color());
  const QFontMetrics fm(w_.font());
  const int h = fm.lineSpacing();
  const Profile& prof = w_.profile();
  const int c0 = w_.column(0), c6 = w_.column(3);
  static const char* names[] = {"Status", "TPR", "LR+", "Cost", "FPR", "LR-", "", "", "Frequency"};
  for (const Label& l : layoutLabels()) {
    QString text;
    if (l.string >= 20 && l.string <= 28 && l.string != 26 && l.string != 27)
      text = names[l.string - 20];
    else if (l.string == 18 || l.string == 26)
      text = prof.header.empty() ? QString() : toQt(prof.header[0]);
    else
      text = prof.header.size() > 1 ? toQt(prof.header[1]) : QString();
    // The prevalence line ends in an ellipsis in a window too narrow for it.
    p.drawText(l.rect, Qt::AlignCenter, fm.elidedText(text, Qt::ElideRight, l.rect.width() - 4));
    p.drawRect(l.rect.adjusted(0, 0, -1, -1));
  }
  if (prof.kind == framekind::value && !prof.header.empty()) p.drawText(QRect(2, 1, width(), h), Qt::AlignLeft, toQt(prof.header[0]));
  const int findingsLine = bayesian(prof) ? 2 : 1;
  p.drawText(QRect(2, 1 + findingsLine * (h + 1), c0 - 4, h), Qt::AlignLeft | Qt::AlignVCenter, "FINDINGS:");
  if (bayesian(prof))
    for (int line : {1, 2}) p.drawLine(c0, line * (h + 1), c6, line * (h + 1));
  for (int i = 0; i < 4; ++i) p.drawLine(w_.column(i), bayesian(prof) ? h + 1 : h + 1, w_.column(i), height());
}

void BrowseHeader::mouseDoubleClickEvent(QMouseEvent* e) {
  if (const int label = labelAt(e->position().toPoint())) showBrowseHelp(this, label, w_.profile().ratios);
}

void showBrowseHelp(QWidget* parent, int labelString, RatioForm form) {
  QDialog d(parent);
  d.setObjectName("BROWSE_HELP");
  d.setWindowTitle("Help");
  const DialogUnits du(&d);
  auto* text = du.place(new QPlainTextEdit(toQt(browseHelpText(labelString, form)), &d), 6, 6, 188, 70);
  text->setObjectName("ctl-1");
  text->setReadOnly(true);
  QPushButton* ok = endingButton(&d, du, 1, "OK", 72, 82, 56);
  ok->setDefault(true);
  d.setFixedSize(du.x(200), du.y(102));
  d.exec();
}

BrowsePicker::BrowsePicker(LexiconFrame& frame, PickerMode mode) : QDialog(&frame), frame_(frame), mode_(mode) {
  setObjectName("BROWSE");
  setWindowTitle("Disease Profile");
  const DialogUnits du(this);
  auto* prompt = du.place(new QLabel(this), 8, 6, 200, 10);
  prompt->setObjectName("ctl101");
  prompt->setText(mode == PickerMode::browse ? "Enter keywords to select the disease:"
                                             : "Enter keywords to select a working hypothesis:");
  edit_ = du.place(new QLineEdit(this), 8, 18, 170, 12);
  edit_->setObjectName("ctl103");
  edit_->setMaxLength(99);
  QPushButton* enterButton = numberedButton(this, du, 1, "Enter", 184, 17, 44);
  enterButton->setDefault(true);
  found_ = du.place(new QLabel(this), 8, 34, 100, 10);
  found_->setObjectName("ctl102");
  auto* orSelect = du.place(new QLabel("Or select (double click) from among these:", this), 8, 46, 200, 10);
  orSelect->setObjectName("ctl109");
  list_ = du.place(new QListWidget(this), 8, 58, 220, 110);
  list_->setObjectName("ctl108");
  categoriesNote_ = du.place(new QLabel("(Bold-faced items are top level diagnoses)", this), 8, 170, 200, 10);
  categoriesNote_->setObjectName("ctl107");
  selectButton_ = numberedButton(this, du, 104, "Select", 8, 184, 60);
  showCategories_ = numberedButton(this, du, 106, "Show Categories", 84, 184, 70);
  QPushButton* cancel = numberedButton(this, du, 2, "Cancel", 168, 184, 60);
  setFixedSize(du.x(236), du.y(206));

  connect(edit_, &QLineEdit::textEdited, this, [this] { keywordMode_ = true; });
  connect(enterButton, &QPushButton::clicked, this, [this] { enter(); });
  connect(selectButton_, &QPushButton::clicked, this, [this] { select(); });
  connect(showCategories_, &QPushButton::clicked, this, [this] { showCategories(); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    if (!list_->currentItem()) return;
    edit_->clear();
    selectButton_->setEnabled(true);
    keywordMode_ = false;
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { select(); });
  showCategories();
  edit_->setFocus();
}

void BrowsePicker::fill(const std::vector<std::int16_t>& codes, bool allBold) {
  LexiconContext& s = frame_.session();
  list_->clear();
  std::vector<std::pair<std::string, std::int16_t>> sorted;
  for (std::int16_t c : codes) sorted.emplace_back(getDescription(s, c, 64), c);
  std::sort(sorted.begin(), sorted.end());
  for (const auto& [text, code] : sorted) {
    auto* item = new QListWidgetItem(toQt(text), list_);
    item->setData(Qt::UserRole, code);
    QFont f = list_->font();
    f.setBold(allBold || isTopLevelFrameCode(s.kb, code));
    item->setFont(f);
  }
  selectButton_->setEnabled(false);
}

void BrowsePicker::showCategories() {
  categories_ = true;
  fill(frameCategories(frame_.session()), true);
  showCategories_->hide();
  categoriesNote_->hide();
  found_->clear();
}

void BrowsePicker::enter() {
  if (!keywordMode_) {
    if (selectButton_->isEnabled()) select();
    return;
  }
  LexiconContext& s = frame_.session();
  std::string typed = fromQt(edit_->text()).substr(0, 99);
  normalizeKeywordText(typed);
  if (typed.empty()) return;
  KeywordSearchResult found;
  const int rc = searchKeywords(s, typed, KeywordFilter::frames, found);
  if (rc == kSearchFound) {
    std::vector<std::int16_t> frames = found.results;
    if (mode_ == PickerMode::workingHypothesis)
      std::erase_if(frames, [&s](std::int16_t c) {
        const std::int16_t f = s.kb.frameOfCode(c);
        return f >= 0 && s.kb.frameKind(f) == framekind::value;
      });
    categories_ = false;
    fill(frames, false);
    found_->setText(QString("Found: %1").arg(frames.size()));
    showCategories_->show();
    categoriesNote_->show();
  } else if (rc == kSearchRefused) {
    edit_->selectAll();
  } else {
    const LexiconOffer o = offerLexicon(s, typed, found.failedWord, keywordlexicon::frames);
    if (o.replaced) {
      edit_->setText(toQt(typed));
      edit_->setCursorPosition(0);
    }
  }
  edit_->setFocus();
}

void BrowsePicker::select() {
  QListWidgetItem* item = list_->currentItem();
  if (!item) return;
  const auto code = static_cast<std::int16_t>(item->data(Qt::UserRole).toInt());
  if (categories_) {
    categories_ = false;
    fill(categoryFrames(frame_.session(), code, mode_ == PickerMode::workingHypothesis), false);
    showCategories_->show();
    categoriesNote_->show();
    return;
  }
  chosen_ = code;
  done(1);
}

std::int16_t pickFrame(LexiconFrame& frame, PickerMode mode) {
  BrowsePicker d(frame, mode);
  if (d.exec() != 1 || d.chosen() <= 0) return 0;
  if (mode != PickerMode::browse) return d.chosen();
  showDiseaseProfile(frame, d.chosen());
  return 0;
}

}  // namespace zorad
