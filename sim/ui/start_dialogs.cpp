#include "sim/ui/start_dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_text.h"

namespace zorad {

namespace {

constexpr int kWidth = 150, kHeight = 184;  // both start dialogs, in dialog units

QLabel* text(QDialog* d, const DialogUnits& du, int id, const QString& t, int x, int y, int w, int h) {
  auto* l = du.place(new QLabel(t, d), x, y, w, h);
  l->setObjectName(QString("ctl%1").arg(id));
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

// A dialog owned by the main window at a place given in dialog units inside it.
void placeInOwner(QDialog* d, const DialogUnits& du, QWidget* owner, int x, int y) {
  const QPoint origin = owner ? owner->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
  d->move(origin + QPoint(du.x(x), du.y(y)));
}

}  // namespace

SimulationIntroDialog::SimulationIntroDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("SIM_INTRO");
  setWindowTitle(" ");
  setModal(false);
  const DialogUnits du(this);
  QFont small = font();
  small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
  auto* heading = text(this, du, 106, "  WELCOME TO ZORAD'S SIMULATION MODE", 2, 4, kWidth - 4, 10);
  heading->setAlignment(Qt::AlignCenter);
  QFont bold = small;
  bold.setBold(true);
  heading->setFont(bold);
  heading->setGeometry(du.x(2), du.y(4), du.x(kWidth - 4), heading->heightForWidth(du.x(kWidth - 4)));
  // Items 107 to 112 are the parts of three paragraphs, each part continuing the one before
  // it; each paragraph is shown whole under the number of its first part. The words the text
  // once broke across lines ("dif- ferential", "indica-" "ion") are shown whole.
  const char* parts[] = {
      "The hypothetical case presented has been generated from Zorad's knowledge base.  Your task is to gather the "
      "most appropriate data for the patient at the lowest cost.  Once the",
      "top item on Zorad's differential exceeds a preselected threshold, you will be required to enter a "
      "hypothesis and scoring will begin.",
      "The hypothesis score is an indication of how the hypothesis currently at the top of your differential list "
      "compares to the diagnosis currently at the top of Zorad's differential.  Note that this score is based only "
      "on information",
      "currently appearing in the patient window.",
      "Scores for requested findings are based on their usefulness (i.e. information content divided by cost) for "
      "acquiring information about the hypothesis you are currently pursuing.  The percentage shown is an indica",
      "tion of how your item compares to the item Zorad finds to be most useful.",
  };
  int y = heading->geometry().bottom() + du.y(4);
  const int w = du.x(kWidth - 8);
  for (int i = 0; i < 6; i += 2) {
    const QString first = parts[i];
    const QString paragraph = first + (first.endsWith("indica") ? "" : " ") + parts[i + 1];
    QLabel* l = text(this, du, 107 + i, paragraph, 4, 0, kWidth - 8, 10);
    l->setFont(small);
    const int h = l->heightForWidth(w);
    l->setGeometry(du.x(4), y, w, h);
    y += h + du.y(4);
  }
  setFixedSize(du.x(kWidth), std::max(du.y(kHeight), y));
}

StartCaseDialog::StartCaseDialog(QWidget* owner, const StartCaseView& view) : QDialog(owner) {
  setObjectName("STARTCASE");
  setWindowTitle("Simulated Patient");
  const DialogUnits du(this);
  auto* heading = text(this, du, 102, "Your patient:", 10, 16, kWidth - 20, 10);
  heading->setAlignment(Qt::AlignCenter);
  auto* name = text(this, du, 103, toQt(view.name), 10, 36, kWidth - 20, 12);
  name->setAlignment(Qt::AlignCenter);
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  text(this, du, 104, toQt(view.description), 10, 52, kWidth - 20, 12)->setAlignment(Qt::AlignCenter);
  text(this, du, 105, "and presents with", 10, 68, kWidth - 20, 10)->setAlignment(Qt::AlignCenter);
  auto* complaint = text(this, du, 106, toQt(view.complaint), 10, 84, kWidth - 20, 48);
  complaint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  complaint->setFont(bold);
  QPushButton* go = endingButton(this, du, 1, "C&ontinue", 14, 150, 56);
  go->setDefault(true);
  endingButton(this, du, 2, "&Close Case", 80, 150, 56);
  setFixedSize(du.x(kWidth), du.y(kHeight));
  go->setFocus();
}

CongratulationsDialog::CongratulationsDialog(QWidget* owner, std::string_view message)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("SIM_CONGRATS");
  const DialogUnits du(this);
  // Without a title bar the dialog keeps its frame.
  auto* border = new QLabel(this);
  border->setFrameStyle(QFrame::Box | QFrame::Plain);
  border->setLineWidth(2);
  border->setGeometry(0, 0, du.x(171), du.y(74));
  text(this, du, 100, toQt(message), 31, 9, 130, 56);
  QPushButton* ok = endingButton(this, du, 1, "OK", 7, 27, 15, 12);
  // 15 units hold "OK" in the system font; a wider font gets the few pixels more it needs.
  ok->setFixedWidth(std::max(ok->width(), ok->fontMetrics().horizontalAdvance("OK") + 8));
  ok->setDefault(true);
  setFixedSize(du.x(171), du.y(74));
  ok->setFocus();
}

bool runStartCaseDialogs(QWidget* owner, const StartCaseView& view) {
  SimulationIntroDialog intro(owner);
  StartCaseDialog start(owner, view);
  const DialogUnits du(&start);
  placeInOwner(&intro, du, owner, 5, 2);
  placeInOwner(&start, du, owner, 156, 2);
  intro.show();
  return start.exec() == 1;
}

void runCongratulations(QWidget* owner, std::string_view message) {
  CongratulationsDialog d(owner, message);
  if (owner) {
    const DialogUnits du(&d);
    d.move(owner->mapToGlobal(QPoint(du.x(54), du.y(42))));
  }
  d.exec();
}

}  // namespace zorad
