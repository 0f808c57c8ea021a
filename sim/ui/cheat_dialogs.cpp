/*
 * Builds two modal dialogs laid out in dialog units and runs each until it is closed. One spreads
 * text lines over a fixed set of labels, and the other turns the button that ended it into a save
 * type.
 */
#include "sim/ui/cheat_dialogs.h"

#include <QDialog>
#include <QLabel>

#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_text.h"

namespace zorad {

namespace {
constexpr int kFirstLine = 3, kLastLine = 9;
}  // namespace

void runFinalDiagnosisDialog(QWidget* parent, std::string_view heading, const std::vector<std::string>& lines) {
  QDialog d(parent);
  d.setObjectName("SHOW_FINAL_DX");
  d.setWindowTitle("Final Diagnosis");
  const DialogUnits du(&d);
  du.place(new QLabel(toQt(heading), &d), 8, 6, 240, 10)->setObjectName("ctl101");
  // Five lines fill controls 4 to 8 and leave 3 blank, while seven need all of 3 to 9.
  const int first = lines.size() < 6 ? 4 : kFirstLine;
  for (int n = kFirstLine; n <= kLastLine; ++n) {
    auto* line = du.place(new QLabel(&d), 16, 20 + 11 * (n - kFirstLine), 232, 10);
    line->setObjectName(QString("ctl%1").arg(n));
    const std::size_t i = static_cast<std::size_t>(n - first);
    if (n >= first && i < lines.size()) line->setText(toQt(lines[i]));
  }
  endingButton(&d, du, 1, "OK", 103, 102, 50)->setDefault(true);
  d.setFixedSize(du.x(256), du.y(122));
  d.exec();
}

int runSaveTypeDialog(QWidget* parent) {
  QDialog d(parent);
  d.setObjectName("S_SAVETYPE");
  d.setWindowTitle(" ");
  const DialogUnits du(&d);
  du.place(new QLabel("Please indicate the type of case you want to save:", &d), 8, 8, 220, 10);
  endingButton(&d, du, 101, "Teaching Case", 8, 26, 72)->setDefault(true);
  endingButton(&d, du, 102, "Test Case", 86, 26, 72);
  endingButton(&d, du, 2, "Cancel", 164, 26, 72);
  d.setFixedSize(du.x(244), du.y(48));
  // The dialog ends with the number of the pressed button. Closing it from its title bar gives
  // another result, which falls to the default and counts as Cancel.
  switch (d.exec()) {
    case 101: return 0;
    case 102: return 1;
    default: return -1;
  }
}

}  // namespace zorad
