#include "lexicon/ui/literature_windows.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "lexicon/lexicon_context.h"
#include "case/commands.h"
#include "case/differential.h"
#include "case/print_job.h"
#include "lexicon/ui/lexicon_frame.h"
#include "case/ui/patient_windows.h"
#include "kb/descriptions.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_classes.h"

namespace zorad {

namespace {

constexpr int kEntryHeight = 65;
constexpr int kCitationNoticeBand = 19;
constexpr int kAbstractNoticeBand = 16;
constexpr int kLineRole = Qt::UserRole + 1;  // + 0, 1, 2: the lines after the title
const QColor kGrey(128, 128, 128);

// Closes the MDI child that holds the window.
void closeChild(QWidget* w) {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
    sub->close();
  else
    w->close();
}

// The source's notice in one line across the band.
void drawNotice(QWidget* w, int band, bool rule) {
  QPainter p(w);
  const QRect r(0, w->height() - band, w->width(), band);
  p.fillRect(r, w->palette().window());
  if (rule) p.drawLine(r.topLeft(), r.topRight());
  p.setPen(w->palette().windowText().color());
  const QFontMetrics fm(w->font());
  const QString notice = fm.elidedText(toQt(kLiteratureNotice), Qt::ElideRight, std::max(0, r.width() - 8));
  p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, notice);
}

// An entry: the title word-wrapped in black, then in grey the next three lines, or two when the
// title needs more than one line; a rule at its bottom; the selected entry inverted.
class CitationDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    p->save();
    p->setClipRect(option.rect);
    p->fillRect(option.rect, selected ? Qt::black : Qt::white);
    p->setFont(option.font);
    const QFontMetrics fm(option.font);
    const QRect text = option.rect.adjusted(3, 1, -3, -1);
    const QString title = index.data(Qt::DisplayRole).toString();
    const QRect titleRect = fm.boundingRect(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, title);
    p->setPen(selected ? Qt::white : Qt::black);
    p->drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, title);
    const bool wide = fm.horizontalAdvance(title) > text.width();
    p->setPen(selected ? QColor(192, 192, 192) : kGrey);
    int y = titleRect.bottom() + 1;
    for (int i = 0; i < (wide ? 2 : 3); ++i) {
      const QString line = fm.elidedText(index.data(kLineRole + i).toString(), Qt::ElideRight, text.width());
      p->drawText(QRect(text.left(), y, text.width(), fm.height()), Qt::AlignLeft | Qt::AlignTop, line);
      y += fm.height();
    }
    p->setPen(selected ? Qt::white : Qt::black);
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    if (option.state & QStyle::State_HasFocus) {
      p->setPen(QPen(selected ? Qt::white : Qt::black, 1, Qt::DotLine));
      p->drawRect(option.rect.adjusted(0, 0, -1, -2));
    }
    p->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(100, kEntryHeight); }
};

// The name of the frame selected in the differential, else the text of the finding selected in
// the patient data (from its first non-blank, at least two characters).
QString searchSuggestion(LexiconFrame& frame) {
  LexiconContext& s = frame.session();
  if (const std::int16_t code = selectedFrame(s); code > 0) return toQt(getDescription(s, code));
  auto* data = qobject_cast<PatientDataWindow*>(frame.findChildWindow(wclass::patientData));
  if (!data) return {};
  const std::vector<int> rows = data->selectedRows();
  if (rows.empty()) return {};
  QString text = data->list()->model()->index(rows.front(), 0).data().toString();
  while (text.startsWith(' ')) text.remove(0, 1);
  return text.size() >= 2 ? text : QString();
}

}  // namespace

KeywordBox::KeywordBox(LexiconFrame& frame) : QDialog(&frame), frame_(frame) {
  LexiconContext& s = frame.session();
  setObjectName("KeyWordBox");
  setWindowTitle("Literature");
  const DialogUnits du(this);
  auto* prompt = du.place(new QLabel("Type in keyword(s):", this), 8, 6, 130, 10);
  prompt->setObjectName("ctl5");
  edit_ = du.place(new QLineEdit(this), 8, 18, 130, 12);
  edit_->setObjectName("ctl4");
  edit_->setMaxLength(255);
  foundLabel_ = du.place(new QLabel("Found:", this), 8, 36, 28, 10);
  foundLabel_->setObjectName("ctl6");
  count_ = du.place(new QLabel(this), 38, 36, 40, 10);
  count_->setObjectName("ctl7");
  foundLabel_->hide();
  count_->hide();
  QPushButton* searchButton = numberedButton(this, du, 1, "&Search", 146, 6, 50);
  searchButton->setDefault(true);
  QPushButton* cancel = numberedButton(this, du, 2, "&Cancel", 146, 42, 50);
  display_ = numberedButton(this, du, 3, "&Display", 146, 24, 50);
  display_->setEnabled(false);
  connect(searchButton, &QPushButton::clicked, this, [this] { search(); });
  connect(display_, &QPushButton::clicked, this, [this] { display(); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
  setFixedSize(du.x(204), du.y(64));

  refs_.reserve(kMaxLiteratureReferences);
  const int loaded = loadLiteratureKeys(s, 0, keys_);
  if (loaded != 1) {
    s.messenger.showInfo(literatureKeyFailure(s, keys_, loaded));
    return;
  }
  ready_ = true;
  edit_->setText(searchSuggestion(frame));
  edit_->selectAll();
  edit_->setFocus();
}

KeywordBox::~KeywordBox() { freeLiteratureKeys(frame_.session(), keys_); }

void KeywordBox::search() {
  LexiconContext& s = frame_.session();
  const std::string text = fromQt(edit_->text().left(255));
  if (text.empty()) return;
  int searched;
  {
    WaitCursor wait(s.messenger);
    searched = searchLiterature(keys_, text, refs_);
  }
  if (searched == 0) {
    s.messenger.showInfo(kLiteratureNoMemory);
    done(0);
    return;
  }
  const bool found = !refs_.empty();
  count_->setText(QString::number(refs_.size()));
  foundLabel_->setVisible(found);
  count_->setVisible(found);
  display_->setEnabled(found);
  if (!found) {
    s.ui.message(MessageOwner::focusWindow, kLiteratureNotFoundCaption, kLiteratureNotFound, MessageIcon::exclamation);
    edit_->selectAll();
    edit_->setFocus();
  }
}

void KeywordBox::display() {
  LexiconContext& s = frame_.session();
  if (refs_.empty()) return;
  freeLiteratureKeys(s, keys_);
  const int loaded = loadLiteratureKeys(s, 1, keys_);
  if (loaded != 1) {
    s.messenger.showInfo(literatureKeyFailure(s, keys_, loaded));
    done(0);
    return;
  }
  bool built;
  {
    WaitCursor wait(s.messenger);
    built = buildArticleList(s, keys_, refs_, articles_);
  }
  // Articles whose files are all missing leave nothing to list.
  done(built && !articles_.empty() ? 1 : 0);
}

CitationWindow::CitationWindow(LexiconFrame& frame, std::vector<ArticleEntry> articles)
    : frame_(frame), articles_(std::move(articles)) {
  setObjectName(wclass::citations);
  setAttribute(Qt::WA_DeleteOnClose);
  setAutoFillBackground(true);
  list_ = new QListWidget(this);
  list_->setObjectName("ctl1");
  list_->setItemDelegate(new CitationDelegate(list_));
  list_->setUniformItemSizes(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  for (const ArticleEntry& e : articles_) {
    auto* item = new QListWidgetItem(e.lines.empty() ? QString() : toQt(e.lines[0]), list_);
    for (int i = 0; i < 3; ++i)
      item->setData(kLineRole + i, static_cast<std::size_t>(i + 1) < e.lines.size() ? toQt(e.lines[i + 1]) : QString());
  }
  if (list_->count() > 0) list_->setCurrentRow(0);
  list_->installEventFilter(this);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { openSelected(); });
}

CitationWindow* CitationWindow::open(LexiconFrame& frame, std::vector<ArticleEntry> articles) {
  auto* w = new CitationWindow(frame, std::move(articles));
  frame.addChild(w, QRect(0, 0, 500, 308), toQt(kLiteratureSourceName));
  frame.enableCommand(cmd::literature, false);
  w->list_->setFocus();
  return w;
}

void CitationWindow::openSelected() {
  const int row = list_->currentRow();
  if (row < 0 || !list_->item(row)->isSelected() || row >= static_cast<int>(articles_.size())) {
    frame_.session().messenger.beep();
    return;
  }
  AbstractWindow::showFor(frame_, articles_[static_cast<std::size_t>(row)]);
}

void CitationWindow::printContents() { printCitations(frame_.session(), articles_); }

void CitationWindow::paintEvent(QPaintEvent*) { drawNotice(this, kCitationNoticeBand, false); }

void CitationWindow::resizeEvent(QResizeEvent*) {
  list_->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, height() - 1 - kCitationNoticeBand));
}

void CitationWindow::closeEvent(QCloseEvent* e) {
  articles_.clear();
  frame_.enableCommand(cmd::literature, true);
  e->accept();
}

bool CitationWindow::eventFilter(QObject* o, QEvent* e) {
  if (o == list_ && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Escape) {
      closeChild(this);
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      openSelected();
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

AbstractWindow::AbstractWindow(LexiconFrame& frame, const ArticleEntry& entry, const std::string& text)
    : frame_(frame), year_(entry.year), offset_(entry.offset) {
  setObjectName(wclass::article);
  setAttribute(Qt::WA_DeleteOnClose);
  setAutoFillBackground(true);
  edit_ = new QPlainTextEdit(this);
  edit_->setObjectName("ctl1");
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setFrameShape(QFrame::NoFrame);
  // Every line end shows as one, with or without its line feed.
  QString shown = toQt(text);
  shown.replace("\r\n", "\n");
  shown.replace('\r', '\n');
  edit_->setPlainText(shown);
  edit_->installEventFilter(this);
}

AbstractWindow* AbstractWindow::showFor(LexiconFrame& frame, const ArticleEntry& entry) {
  for (QMdiSubWindow* sub : frame.mdi()->subWindowList()) {
    auto* w = qobject_cast<AbstractWindow*>(sub->widget());
    if (w && w->shows(entry)) {
      frame.bringToTop(sub);
      return w;
    }
  }
  LexiconContext& s = frame.session();
  std::string text;
  int opened;
  {
    WaitCursor wait(s.messenger);
    opened = openArticle(s, entry, text);
  }
  if (opened != 1) {
    s.messenger.showInfo(opened < 0 ? kArticleNoMemory : kArticleUnreadable);
    return nullptr;
  }
  auto* w = new AbstractWindow(frame, entry, text);
  frame.addChild(w, QRect(10, 10, 400, 300), "Abstract");
  w->edit_->setFocus();
  return w;
}

void AbstractWindow::printContents() { printTextLines(frame_.session(), textLines(edit_->toPlainText())); }

void AbstractWindow::paintEvent(QPaintEvent*) { drawNotice(this, kAbstractNoticeBand, true); }

void AbstractWindow::resizeEvent(QResizeEvent*) {
  edit_->setGeometry(4, 0, std::max(0, width() - 4), std::max(0, height() - kAbstractNoticeBand));
}

bool AbstractWindow::eventFilter(QObject* o, QEvent* e) {
  if (o == edit_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
    closeChild(this);
    return true;
  }
  return QWidget::eventFilter(o, e);
}

void installLiteratureCommands(LexiconFrame& frame) {
  frame.setCommandHandler(cmd::literature, [&frame] {
    if (QMdiSubWindow* sub = frame.findMdiChild(wclass::citations)) {
      frame.bringToTop(sub);
      return;
    }
    KeywordBox box(frame);
    if (!box.ready() || box.exec() != 1) return;
    CitationWindow::open(frame, std::move(box.articles()));
  });
}

}  // namespace zorad
