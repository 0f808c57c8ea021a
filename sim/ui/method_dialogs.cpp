#include "sim/ui/method_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_text.h"

namespace zorad {

namespace {

QLabel* label(QDialog* d, const DialogUnits& du, const QString& text, int x, int y, int w, int h = 10) {
  auto* l = du.place(new QLabel(text, d), x, y, w, h);
  l->setObjectName("ctl-1");
  return l;
}

}  // namespace

SimulationMethodDialog::SimulationMethodDialog(QWidget* parent, int lastChoice) : QDialog(parent) {
  setObjectName("SIM_METHOD");
  setWindowTitle("Simulation");
  const DialogUnits du(this);
  label(this, du, "Select a disease at random:", 8, 6, 160);
  struct Choice {
    int id;
    const char* text;
    int y;
  };
  const Choice choices[] = {{102, "Over all diseases.", 18},
                            {103, "Within a particular subspecialty.", 30},
                            {104, "From chief complaint (alphabetic list).", 42},
                            {105, "From History/PE finding (using keywords).", 54},
                            {107, "Choose a specific disease.", 82}};
  auto* group = new QButtonGroup(this);
  for (const Choice& c : choices) {
    auto* r = du.place(new QRadioButton(c.text, this), 16, c.y, 190, 10);
    r->setObjectName(QString("ctl%1").arg(c.id));
    group->addButton(r, c.id);
  }
  label(this, du, "-or-", 16, 68, 30);
  if (QAbstractButton* last = group->button(lastChoice)) last->setChecked(true);
  else group->button(102)->setChecked(true);
  editing_ = du.place(new QCheckBox("Open to consult for editing.", this), 8, 100, 190, 10);
  editing_->setObjectName("ctl110");
  QPushButton* generate = endingButton(this, du, 1, "&Generate Simulation", 20, 118, 90);
  generate->setDefault(true);
  endingButton(this, du, 2, "&Cancel", 130, 118, 60);
  setFixedSize(du.x(214), du.y(140));
  group->checkedButton()->setFocus();
}

SimulationMethodChoice SimulationMethodDialog::choice() const {
  SimulationMethodChoice c;
  for (int id : {102, 103, 104, 105, 107})
    if (auto* r = findChild<QRadioButton*>(QString("ctl%1").arg(id)); r && r->isChecked()) c.button = id;
  c.openForEditing = editing_->isChecked();
  return c;
}

SelectOneDialog::SelectOneDialog(QWidget* parent, const SelectOneRequest& request) : QDialog(parent) {
  setObjectName("SELECT_ONE");
  setWindowTitle(" ");
  const DialogUnits du(this);
  // A prompt longer than the list is wide takes a second line from the list's top.
  const QString text = toQt(request.prompt);
  const int extra = fontMetrics().horizontalAdvance(text) > du.x(220) ? 9 : 0;
  auto* prompt = label(this, du, text, 8, 6, 220, 10 + extra);
  prompt->setObjectName("ctl100");
  prompt->setWordWrap(true);
  list_ = du.place(new QListWidget(this), 8, 18 + extra, 220, 140 - extra);
  list_->setObjectName("ctl101");
  for (const std::string& row : request.rows) list_->addItem(toQt(row));
  select_ = endingButton(this, du, 1, "&Select", 50, 164, 56);
  select_->setDefault(true);
  select_->setEnabled(false);
  endingButton(this, du, 2, "&Cancel", 130, 164, 56);
  connect(list_, &QListWidget::itemSelectionChanged, this,
          [this] { select_->setEnabled(!list_->selectedItems().isEmpty()); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { done(1); });
  setFixedSize(du.x(236), du.y(184));
  list_->setFocus();
}

int SelectOneDialog::chosenRow() const {
  const QList<QListWidgetItem*> chosen = list_->selectedItems();
  return chosen.isEmpty() ? -1 : list_->row(chosen.front());
}

SimpleSearchDialog::SimpleSearchDialog(QWidget* parent, const std::string& prompt, const std::string& text)
    : QDialog(parent) {
  setObjectName("SIMPLE_SEARCH");
  setWindowTitle(" ");
  const DialogUnits du(this);
  label(this, du, toQt(prompt), 8, 6, 160)->setObjectName("ctl101");
  edit_ = du.place(new QLineEdit(toQt(text), this), 8, 18, 160, 12);
  edit_->setObjectName("ctl102");
  edit_->setMaxLength(255);
  endingButton(this, du, 1, "Search", 30, 38, 50)->setDefault(true);
  endingButton(this, du, 2, "Cancel", 96, 38, 50);
  setFixedSize(du.x(176), du.y(58));
  edit_->selectAll();
  edit_->setFocus();
}

std::string SimpleSearchDialog::text() const { return fromQt(edit_->text()); }

SimulationMethodChoice runSimulationMethodDialog(QWidget* parent, int lastChoice) {
  SimulationMethodDialog d(parent, lastChoice);
  if (d.exec() != 1) return {};
  return d.choice();
}

int runSelectOneDialog(QWidget* parent, const SelectOneRequest& request) {
  SelectOneDialog d(parent, request);
  return d.exec() == 1 ? d.chosenRow() : -1;
}

bool runSimpleSearchDialog(QWidget* parent, std::string_view prompt, std::string& text) {
  SimpleSearchDialog d(parent, std::string(prompt), text);
  if (d.exec() != 1) return false;
  text = d.text();
  return true;
}

}  // namespace zorad
