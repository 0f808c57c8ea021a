#include "case/ui/icd9_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "case/case_context.h"
#include "case/ui/case_frame.h"
#include "case/commands.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_text.h"

namespace zorad {

namespace {

constexpr int kRowHeight = 16;
constexpr int kDescriptionRole = Qt::UserRole + 1;

// A row: the code, then from the width of "0000.00 " its description; selected rows inverted.
class Icd9RowDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    p->save();
    p->fillRect(option.rect, selected ? Qt::black : Qt::white);
    p->setPen(selected ? Qt::white : Qt::black);
    p->setFont(option.font);
    const QRect r = option.rect.adjusted(2, 0, -2, 0);
    p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
    p->drawText(r.adjusted(descriptionColumn(option.font), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                index.data(kDescriptionRole).toString());
    if (option.state & QStyle::State_HasFocus) {
      p->setPen(QPen(selected ? Qt::white : Qt::black, 1, Qt::DotLine));
      p->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    p->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QFontMetrics fm(option.font);
    return QSize(4 + descriptionColumn(option.font) + fm.horizontalAdvance(index.data(kDescriptionRole).toString()),
                 kRowHeight);
  }

private:
  static int descriptionColumn(const QFont& font) { return QFontMetrics(font).horizontalAdvance("0000.00 "); }
};

}  // namespace

Icd9Dialog::Icd9Dialog(CaseFrame& frame, Icd9List list) : QDialog(&frame), frame_(frame), codes_(std::move(list)) {
  setObjectName("ICD9");
  setWindowTitle(kIcd9Caption);
  const DialogUnits du(this);
  auto* heading = du.place(new QLabel(kIcd9Heading, this), 8, 6, 244, 10);
  heading->setObjectName("ctl-1");
  auto* name = du.place(new QLabel(toQt(codes_.frameText), this), 8, 17, 244, 10);
  name->setObjectName("ctl4");
  list_ = du.place(new QListWidget(this), 8, 31, 244, 92);
  list_->setObjectName("ctl3");
  list_->setItemDelegate(new Icd9RowDelegate(list_));
  list_->setUniformItemSizes(true);
  for (const Icd9Item& item : codes_.items) {
    auto* row = new QListWidgetItem(toQt(formatIcd9Code(item.code)), list_);
    row->setData(kDescriptionRole, toQt(item.description.empty() ? kIcd9TextUnavailable : item.description));
  }
  QPushButton* print = numberedButton(this, du, 1, "&Print", 62, 130, 56);
  QPushButton* ok = endingButton(this, du, 2, "&OK", 142, 130, 56);
  ok->setDefault(true);
  connect(print, &QPushButton::clicked, this, [this] {
    printIcd9List(frame_.session(), codes_);
    done(1);
  });
  setFixedSize(du.x(260), du.y(152));
  if (list_->count() > 0) list_->setCurrentRow(0);
  ok->setFocus();
}

bool showIcd9Codes(CaseFrame& frame, std::int16_t frameCodeIndex) {
  CaseContext& s = frame.session();
  Icd9List list;
  const Icd9Lookup found = lookUpIcd9(s, frameCodeIndex, list);
  if (found == Icd9Lookup::notShown) return false;
  if (found == Icd9Lookup::found) {
    Icd9Dialog d(frame, std::move(list));
    d.exec();
  }
  return true;
}

}  // namespace zorad
