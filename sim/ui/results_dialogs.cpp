#include "sim/ui/results_dialogs.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <algorithm>

#include "sim/sim_context.h"
#include "inference/ui/font_mapping.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_text.h"

namespace zorad {

namespace {

constexpr int kAnswerRole = Qt::UserRole + 1;
constexpr int kPhraseRole = Qt::UserRole + 2;
constexpr int kScoreRole = Qt::UserRole + 3;
constexpr int kPositiveRole = Qt::UserRole + 4;

// A line in three columns: the answer, the phrase indented after it, the score at the right;
// positive answers in the emphasised list font.
class ResultLineDelegate : public QStyledItemDelegate {
public:
  ResultLineDelegate(SimContext& s, QObject* parent) : QStyledItemDelegate(parent), s_(s) {}

  QFont fontOf(const QModelIndex& index) const {
    return toQFont(fontFor(s_.fonts, index.data(kPositiveRole).toBool() ? FontRole::patientRecordBold
                                                                         : FontRole::patientRecord));
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->save();
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(option.rect, selected ? Qt::black : Qt::white);
    p->setPen(selected ? Qt::white : Qt::black);
    const QFont font = fontOf(index);
    p->setFont(font);
    const QFontMetrics fm(font);
    const QRect r = option.rect.adjusted(4, 0, -4, 0);
    // The answer column is as wide for either font, so that the phrases line up.
    const QFontMetrics wide(toQFont(fontFor(s_.fonts, FontRole::patientRecordBold)));
    const int answerWidth = wide.horizontalAdvance("OVRFLW") + wide.averageCharWidth() * 3;
    const QString score = index.data(kScoreRole).toString();
    const int scoreWidth = score.isEmpty() ? 0 : fm.horizontalAdvance("(100%)") + fm.averageCharWidth() * 2;
    p->drawText(QRect(r.left(), r.top(), answerWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(kAnswerRole).toString());
    const QRect phrase(r.left() + answerWidth, r.top(), r.width() - answerWidth - scoreWidth, r.height());
    p->drawText(phrase, Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(index.data(kPhraseRole).toString(), Qt::ElideRight, phrase.width()));
    if (!score.isEmpty())
      p->drawText(QRect(r.right() - scoreWidth, r.top(), scoreWidth, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                  score);
    p->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    return QSize(200, fontRowHeight(fontOf(index)));
  }

private:
  SimContext& s_;
};

QLabel* text(QDialog* d, const DialogUnits& du, int id, const QString& t, int x, int y, int w, int h = 10) {
  auto* l = du.place(new QLabel(t, d), x, y, w, h);
  l->setObjectName(QString("ctl%1").arg(id));
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

}  // namespace

ResultsDialog::ResultsDialog(QWidget* owner, SimContext& s, const ResultsView& view)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint) {
  setObjectName("SHOWRESULTS");
  const DialogUnits du(this);
  text(this, du, -1, "Patient findings are as follows:", 8, 6, 200);
  list_ = du.place(new QListWidget(this), 8, 18, 300, 150);
  list_->setObjectName("ctl101");
  list_->setItemDelegate(new ResultLineDelegate(s, list_));
  for (const ResultsLine& l : view.lines) {
    auto* item = new QListWidgetItem(toQt(l.text), list_);
    item->setData(kAnswerRole, toQt(l.answer));
    item->setData(kPhraseRole, toQt(l.phrase));
    item->setData(kScoreRole, toQt(l.score));
    item->setData(kPositiveRole, l.positive);
  }
  // The note stands while the lines carry scores.
  const bool scored = std::any_of(view.lines.begin(), view.lines.end(), [](const ResultsLine& l) { return !l.score.empty(); });
  text(this, du, 105, "(Scores for findings are in parentheses)", 8, 172, 200)->setVisible(scored);
  // Continue stands alone in the middle when the other two are hidden.
  const bool alone = !view.suggestShown && !view.explainShown;
  QPushButton* go = endingButton(this, du, 1, "&Continue", alone ? 123 : 30, 186, 70);
  go->setDefault(true);
  endingButton(this, du, 2, "Zorad &Suggests", 122, 186, 70)->setVisible(view.suggestShown);
  endingButton(this, du, 104, "&Explain Scoring", 214, 186, 70)->setVisible(view.explainShown);
  setFixedSize(du.x(316), du.y(206));
  go->setFocus();
}

ExplainScoreDialog::ExplainScoreDialog(QWidget* owner, const ExplainScoreView& v) : QDialog(owner) {
  setObjectName("S_EXPLAINSCORE");
  setWindowTitle("Explanation of Scoring");
  const DialogUnits du(this);
  QFont bold = font();
  bold.setBold(true);
  // Labels at the left, values in the column at the right.
  constexpr int value = 236, valueWidth = 64;
  text(this, du, 1001, "Hypothesis being pursued:", 8, 6, 110);
  text(this, du, 3, toQt(v.hypothesis), 120, 6, 180)->setFont(bold);
  text(this, du, 1002, "Evidence for the hyp. before your request:", 8, 20, 220);
  text(this, du, 7, toQt(v.evidenceBefore), value, 20, valueWidth);
  text(this, du, 1003, "Your best request:", 8, 38, 110);
  text(this, du, 5, toQt(v.studentRequest), 120, 38, 180, 18)->setFont(bold);
  text(this, du, 6, toQt(v.studentLabel), 20, 58, 212);
  text(this, du, 8, toQt(v.studentValue), value, 58, valueWidth);
  text(this, du, 1004, "at a cost of:", 20, 70, 100);
  text(this, du, 10, toQt(v.studentCost), value, 70, valueWidth);
  text(this, du, 1005, "Zorad's most useful item:", 8, 88, 110);
  // The item's name may take two lines, as the student's request may.
  text(this, du, 13, toQt(v.programItem), 120, 88, 180, 18)->setFont(bold);
  text(this, du, 11, toQt(v.programLabel), 20, 108, 212);
  text(this, du, 12, toQt(v.programValue), value, 108, valueWidth);
  text(this, du, 1006, "at a cost of:", 20, 120, 100);
  text(this, du, 14, toQt(v.programCost), value, 120, valueWidth);
  text(this, du, 1007,
       "'CNFRM' (\"confirmatory\") items are appropriate to the hyp. but cannot supply additional evidence since "
       "alternative item(s) already satisfy the frame logic.  'REDNT' (\"redundant\") has a similiar meaning but these "
       "items are of higher cost (>$2) and would be even less useful to request.",
       8, 138, 292, 40);
  QPushButton* ok = endingButton(this, du, 1, "OK", 134, 184, 40);
  ok->setDefault(true);
  setFixedSize(du.x(308), du.y(204));
  ok->setFocus();
}

ResultsAction runResults(QWidget* owner, SimContext& s, const ResultsView& view) {
  ResultsDialog d(owner, s, view);
  switch (d.exec()) {
    case 2: return ResultsAction::suggest;
    case 104: return ResultsAction::explain;
    default: return ResultsAction::proceed;
  }
}

void runExplainScore(QWidget* owner, const ExplainScoreView& view) {
  ExplainScoreDialog d(owner, view);
  d.exec();
}

}  // namespace zorad
