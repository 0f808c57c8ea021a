/*
 * Asks the user to choose a dictionary word when a typed one found no match, and passes finding
 * offers on to a dialog supplied from outside. The list is filled in the order of request.words
 * and not sorted, so the row returned is an index into that vector, and -1 means no choice.
 */
#include "lexicon/ui/qt_lexicon_ui.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_text.h"

namespace zorad {

int QtLexiconUi::runLexiconDialog(const LexiconRequest& request) {
  QWidget* owner = dialogOwner();
  // The failed word stays selected in the entry field (102, or 103 in the disease picker) while
  // the list shows.
  QLineEdit* edit = owner ? owner->findChild<QLineEdit*>("ctl102") : nullptr;
  if (!edit && owner) edit = owner->findChild<QLineEdit*>("ctl103");
  // setSelection takes a start and a length, so the end is converted: from 4 to 9 selects 5
  // characters.
  if (edit)
    edit->setSelection(static_cast<int>(request.selectFrom), static_cast<int>(request.selectTo - request.selectFrom));
  QDialog d(owner);
  d.setObjectName("LEXICON");
  d.setWindowTitle("Zorad's Dictionary");
  const DialogUnits du(&d);
  // The word that found nothing may be long: the text wraps onto a second line.
  auto* label = du.place(new QLabel(toQt("No match for \"" + request.failedWord + "\". Words in the dictionary:"), &d), 8, 4, 150, 20);
  label->setObjectName("ctl-1");
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* list = du.place(new QListWidget(&d), 8, 26, 150, 110);
  list->setObjectName("ctl101");
  for (const std::string& w : request.words) list->addItem(toQt(w));
  // A preselected value out of range, such as -1, leaves no row chosen.
  if (request.preselected >= 0 && request.preselected < list->count()) list->setCurrentRow(request.preselected);
  QPushButton* ok = endingButton(&d, du, 1, "OK", 20, 142, 50);
  ok->setDefault(true);
  endingButton(&d, du, 2, "Cancel", 90, 142, 50);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &d, [&d] { d.done(1); });
  d.setFixedSize(du.x(166), du.y(162));
  list->setFocus();
  ArrowWhileOpen arrow;
  // A row can be current without being selected, for example when the list has merely received the
  // focus, so both are checked before OK counts as a choice.
  if (d.exec() != 1 || list->currentRow() < 0 || list->selectedItems().isEmpty()) return -1;
  return list->currentRow();
}

bool QtLexiconUi::answerFindings(const FindingOffer& offer, std::vector<OfferedAnswer>& answers) {
  // With no dialog supplied the answers stay untouched and the caller gets false.
  if (!findingOfferDialog) return false;
  ArrowWhileOpen arrow;
  return findingOfferDialog(offer, answers);
}

}  // namespace zorad
