#include "case/ui/qt_case_ui.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>

#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_text.h"

namespace zorad {

void QtCaseUi::listUndefinedCodes(std::string_view caption, std::string_view text, const std::vector<std::string>& codes) {
  QDialog d(mainWindow());
  d.setObjectName("UNDEFINED_CODES");
  d.setWindowTitle(toQt(caption));
  const DialogUnits du(&d);
  auto* label = du.place(new QLabel(toQt(text), &d), 8, 4, 200, 20);
  label->setWordWrap(true);
  auto* list = du.place(new QListWidget(&d), 8, 26, 200, 100);
  list->setObjectName("ctl101");
  for (const std::string& c : codes) list->addItem(toQt(c));
  endingButton(&d, du, 1, "OK", 80, 132, 50)->setDefault(true);
  d.setFixedSize(du.x(216), du.y(152));
  ArrowWhileOpen arrow;
  d.exec();
}

}  // namespace zorad
