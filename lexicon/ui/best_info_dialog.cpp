#include "lexicon/ui/best_info_dialog.h"

#include <QDialog>
#include <QLabel>

#include "lexicon/lexicon_context.h"
#include "lexicon/ui/lexicon_frame.h"
#include "lexicon/ui/selection_list.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_text.h"

namespace zorad {

bool runBestInfoDialog(LexiconFrame& frame, const FindingOffer& offer, std::vector<OfferedAnswer>& answers) {
  LexiconContext& s = frame.session();
  // The offered findings as the answer list shows them in this mode: under their headings,
  // each after the ancestors it is read with, and with their costs in their texts.
  std::vector<std::int16_t> codes;
  for (const OfferLine& o : offer.lines) codes.push_back(o.codeIndex);
  fillSelectionBuffer(s, codes);
  SelectionLines lines = openSelectionLines(s, SelectMode::bestInformation);
  QDialog d(&frame);
  d.setObjectName("BESTINFO");
  d.setWindowTitle(toQt(offer.caption));
  const DialogUnits du(&d);
  auto* label = du.place(new QLabel(toQt(offer.header), &d), 8, 4, 300, 10);
  label->setObjectName("ctl102");
  auto* list = new SelectionListView(s, lines, &d);
  list->setObjectName("ctl101");
  du.place(list, 8, 16, 300, 180);
  QPushButton* process = numberedButton(&d, du, 1, "&Process", 90, 202);
  QPushButton* exitButton = numberedButton(&d, du, 2, "E&xit", 170, 202);
  process->setDefault(true);
  QObject::connect(process, &QPushButton::clicked, &d, [&] {
    // A value being typed is taken first; Process does nothing more.
    if (list->valueEditOpen()) {
      list->takeValueEdit();
      return;
    }
    d.done(1);
  });
  QObject::connect(exitButton, &QPushButton::clicked, &d, [&] {
    if (list->valueEditOpen()) {
      list->cancelValueEdit();
      return;
    }
    d.done(0);
  });
  d.setFixedSize(du.x(316), du.y(222));
  list->reload();
  list->setFocus();
  if (d.exec() != 1) return false;
  answers.clear();
  for (const SelectionLine& l : lines) {
    OfferedAnswer a;
    a.codeIndex = l.codeIndex;
    switch (l.state) {
      case linestate::yes: a.kind = OfferedAnswerKind::yes; break;
      case linestate::no: a.kind = OfferedAnswerKind::no; break;
      case linestate::unknown: a.kind = OfferedAnswerKind::unknown; break;
      case linestate::value:
        a.kind = OfferedAnswerKind::value;
        a.value = l.value;
        break;
      default: continue;
    }
    answers.push_back(a);
  }
  return true;
}

}  // namespace zorad
