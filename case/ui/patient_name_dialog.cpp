#include "case/ui/patient_name_dialog.h"

#include <QDialog>
#include <algorithm>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "case/case_record.h"
#include "case/ui/case_frame.h"
#include "case/case_context.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_text.h"

namespace zorad {

int editDemographics(CaseFrame& frame, bool openCase) {
  CaseContext& s = frame.session();
  CaseRecord& r = s.caseRecord;
  QDialog d(&frame);
  d.setObjectName("PATIENT_NAME");
  d.setWindowTitle("Patient");
  const DialogUnits du(&d);
  auto* nameLabel = du.place(new QLabel("&Name:", &d), 8, 10, 30, 10);
  auto* name = du.place(new QLineEdit(&d), 40, 8, 150, 12);
  nameLabel->setBuddy(name);
  name->setObjectName("ctl102");
  name->setMaxLength(255);
  auto* ageLabel = du.place(new QLabel("&Age:", &d), 8, 28, 30, 10);
  auto* age = du.place(new QLineEdit(&d), 40, 26, 30, 12);
  ageLabel->setBuddy(age);
  age->setObjectName("ctl105");
  age->setMaxLength(8);
  // The case keeps what the age field reads as a number; when that is not what was typed, the
  // dialog says what will be kept.
  auto* ageNote = du.place(new QLabel(&d), 74, 28, 120, 10);
  ageNote->setObjectName("ctl111");
  auto noteAge = [age, ageNote] {
    const QString typed = age->text();
    const bool plain = !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isDigit(); });
    const QString kept = QString::number(ageFromText(fromQt(typed.left(8))));
    ageNote->setText(plain ? QString() : typed.isEmpty() ? "No age: taken as 0." : "Not a number: taken as " + kept + ".");
    ageNote->setVisible(!plain);
  };
  QObject::connect(age, &QLineEdit::textChanged, &d, noteAge);
  auto* sexBox = du.place(new QGroupBox("Sex", &d), 8, 44, 86, 40);
  auto* male = du.place(new QRadioButton("&Male", sexBox), 6, 12, 60, 10);
  male->setObjectName("ctl106");
  auto* female = du.place(new QRadioButton("&Female", sexBox), 6, 25, 60, 10);
  female->setObjectName("ctl107");
  auto* modeBox = du.place(new QGroupBox("Mode", &d), 104, 44, 86, 40);
  auto* consult = du.place(new QRadioButton("C&onsult", modeBox), 6, 12, 60, 10);
  consult->setObjectName("ctl109");
  auto* critique = du.place(new QRadioButton("C&ritique", modeBox), 6, 25, 60, 10);
  critique->setObjectName("ctl110");
  (r.critique ? critique : consult)->setChecked(true);
  if (openCase) {
    name->setText(toQt(r.patientName));
    age->setText(QString::number(r.age));
    (r.sex == kFemale ? female : male)->setChecked(true);
    consult->setEnabled(false);
    critique->setEnabled(false);
  } else {
    age->setText(QString::number(r.age));
    male->setChecked(true);
  }
  noteAge();
  QPushButton* ok = endingButton(&d, du, 1, "OK", 40, 92, 50);
  ok->setDefault(true);
  QPushButton* cancel = endingButton(&d, du, 2, "Cancel", 110, 92, 50);
  QWidget::setTabOrder(name, age);
  QWidget::setTabOrder(age, male);
  QWidget::setTabOrder(male, consult);
  QWidget::setTabOrder(consult, ok);
  QWidget::setTabOrder(ok, cancel);
  d.setFixedSize(du.x(200), du.y(114));
  name->setFocus();
  if (d.exec() != 1) return 0;
  const std::int16_t sex = male->isChecked() ? kMale : kFemale;
  const std::string typedName = fromQt(name->text().left(255));
  const std::int16_t typedAge = ageFromText(fromQt(age->text().left(8)));
  if (openCase) {
    changeDemographics(s, typedName, typedAge, sex);
    r.modified = true;
  } else {
    enterNewCaseDemographics(s, typedName, typedAge, sex, !consult->isChecked());
  }
  return 1;
}

}  // namespace zorad
