/*
 * Builds the dialogs of the program's start in code, from positions in dialog units that
 * DialogUnits turns into pixels, and fixes each one's size. The labels and buttons are children of
 * their dialog and go with it. Callers show the load message and the start-up choice themselves,
 * while runAboutBox runs its dialog and returns once it is closed.
 */
#include "app/ui/startup_dialogs.h"

#include <QLabel>
#include <QPushButton>

#include "platform/ui/dialog_units.h"

namespace zorad {

namespace {

// The object name comes from the control number: 101 becomes ctl101.
QLabel* centred(QDialog* d, const DialogUnits& du, int id, const QString& text, int x, int y, int w, int h) {
  auto* l = du.place(new QLabel(text, d), x, y, w, h);
  l->setObjectName(QString("ctl%1").arg(id));
  l->setAlignment(Qt::AlignCenter);
  return l;
}

}  // namespace

// CustomizeWindowHint with the title hint alone leaves out the close button and the system menu.
FileLoadDialog::FileLoadDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("FILELOADMSG");
  setWindowTitle("Zorad");
  setModal(false);
  const DialogUnits du(this);
  // The bitmap sits at (15, 15) in pixels, 308 by 27.
  auto* welcome = new QLabel(this);
  welcome->setObjectName("WELCOME_TO_ZORAD");
  welcome->setPixmap(QPixmap(":/WELCOME_TO_ZORAD"));
  welcome->setGeometry(15, 15, 308, 27);
  // Pixels and dialog units mix here: 42 is the bitmap's lower edge (15 + 27), with 8 units of
  // space below it. The lines are therefore placed at 0, 0 and then moved in pixels.
  const int top = du.y(8) + 42;
  centred(this, du, 101, "A Medical Diagnostic Expert System", 0, 0, 220, 10)->move(0, top);
  centred(this, du, 102, "and Teaching Tool  -  Version 4.1", 0, 0, 220, 10)->move(0, top + du.y(11));
  centred(this, du, 103, "Loading the knowledge base...", 0, 0, 220, 10)->move(0, top + du.y(26));
  centred(this, du, 104, "Please wait.", 0, 0, 220, 10)->move(0, top + du.y(37));
  // 338 is the bitmap with 15 pixels on each side. If 220 units give 400 pixels, the lines widen
  // to 400 and the bitmap moves to x = 46.
  const int width = std::max(338, du.x(220));
  for (QLabel* l : findChildren<QLabel*>())
    if (l != welcome) l->resize(width, l->height());
  welcome->move((width - 308) / 2, 15);
  setFixedSize(width, top + du.y(50));
}

StartupDialog::StartupDialog(QWidget* parent, bool simulationAllowed) : QDialog(parent) {
  setObjectName("STARTUP");
  setWindowTitle("Zorad Medical Expert System");
  const DialogUnits du(this);
  struct B {
    int id;
    const char* text;
  };
  const B buttons[] = {{101, "&Consultation"},    {102, "Criti&que"},      {103, "&Simulation"},
                       {104, "&Open Saved Case"}, {105, "&Browse"},        {106, "&Go To Menus"},
                       {107, "E&xit Zorad"}};
  auto* prompt = du.place(new QLabel("What would you like to do?", this), 10, 6, 140, 10);
  prompt->setObjectName("ctl-1");
  int y = 20;
  for (const B& b : buttons) {
    QPushButton* p = endingButton(this, du, b.id, b.text, 30, y, 100);
    if (b.id == 101) p->setDefault(true);
    if (b.id == 103) p->setEnabled(simulationAllowed);
    // The wider step after 103 and 105 sets the buttons in groups: y runs 20, 37, 54, 76, 93, 115,
    // 132 and ends at 149, so the dialog is 153 units high.
    y += b.id == 103 || b.id == 105 ? 22 : 17;
  }
  setFixedSize(du.x(160), du.y(y + 4));
}

void runAboutBox(QWidget* parent) {
  QDialog d(parent);
  d.setObjectName("AboutBox");
  d.setWindowTitle("About Zorad");
  const DialogUnits du(&d);
  auto* icon = du.place(new QLabel(&d), 8, 8, 20, 20);
  icon->setPixmap(QPixmap(":/A_ZORAD"));
  centred(&d, du, 101, "Zorad Version 4.1", 26, 8, 172, 10);
  centred(&d, du, 102, "A Medical Diagnostic Expert System", 26, 20, 172, 10);
  centred(&d, du, 103, "and Teaching Tool for Internal Medicine", 26, 30, 172, 10);
  centred(&d, du, 104, "Rebuilt for Linux with Qt 6", 26, 44, 172, 10);
  QPushButton* ok = endingButton(&d, du, 1, "OK", 84, 62, 40);
  ok->setDefault(true);
  d.setFixedSize(du.x(206), du.y(84));
  d.exec();
}

}  // namespace zorad
