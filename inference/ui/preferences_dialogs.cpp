#include "inference/ui/preferences_dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "inference/ui/inference_frame.h"
#include "inference/preferences.h"
#include "inference/ui/font_mapping.h"
#include "inference/inference_context.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_text.h"

namespace zorad {

void runPreferencesDialog(InferenceFrame& frame) {
  InferenceContext& s = frame.session();
  for (;;) {
    QDialog d(&frame);
    d.setObjectName("PREFS");
    d.setWindowTitle("Zorad Preferences");
    const DialogUnits du(&d);
    struct B {
      int id;
      const char* text;
    };
    int y = 8;
    for (const B& b : {B{1, "Edit &Costs"}, B{4, "&Simulation Preferences"}, B{5, "Change &Fonts"}, B{2, "E&xit"}}) {
      QPushButton* p = numberedButton(&d, du, b.id, b.text, 20, y, 100);
      QObject::connect(p, &QPushButton::clicked, &d, [&d, id = b.id] { d.done(id); });
      if (b.id == 2) p->setDefault(true);
      y += 18;
    }
    // How likelihood ratios below 1 read in the profiles, the explanations and their prints: as
    // the numbers they are, or inverted into strengths of 1 or more. Kept in the file at once.
    auto* inverted = du.place(new QCheckBox("&Inverted likelihood ratios", &d), 14, y, 122, 10);
    inverted->setObjectName("ctl6");
    inverted->setToolTip("Show an LR- and a factor below 1 as a strength of 1 or more: the LR- as (1 - FPR) / (1 - TPR), "
                         "a factor of 0.25 as \u00f74.0");
    inverted->setChecked(s.preferences.invertedRatios);
    QObject::connect(inverted, &QCheckBox::toggled, &d, [&frame, &s](bool on) {
      setInvertedRatios(s, on);
      // The windows that show ratios read them again (a profile may be open without a case).
      if (frame.caseOpen()) frame.refreshCase();
      else emit frame.caseRefreshed();
    });
    y += 14;
    d.setFixedSize(du.x(140), du.y(y + 4));
    switch (d.exec()) {
      case 1: runCostEditor(frame); break;
      case 4: runSimulationPreferences(frame); break;
      case 5:
        if (s.windows31OrLater)
          runFontChoice(frame);
        else
          s.messenger.showInfo("Sorry - this function only implemented on Windows version 3.1 or greater");
        break;
      default: return;
    }
  }
}

int runSimulationPreferences(InferenceFrame& frame) {
  InferenceContext& s = frame.session();
  auto& bytes = s.preferences.bytes;
  QDialog d(&frame);
  d.setObjectName("SIM_PREFS");
  d.setWindowTitle("Simulation Preferences");
  const DialogUnits du(&d);
  auto edit = [&](int id, const char* label, int value, int y) {
    auto* l = du.place(new QLabel(label, &d), 8, y + 2, 156, 10);
    auto* e = du.place(new QLineEdit(QString::number(value), &d), 166, y, 30, 12);
    l->setBuddy(e);
    e->setObjectName(QString("ctl%1").arg(id));
    e->setMaxLength(9);
    return e;
  };
  QLineEdit* threshold = edit(103, "Simulation &threshold (percent):", bytes[prefbyte::threshold], 8);
  QLineEdit* pre = edit(104, "Findings asked &before a hypothesis:", bytes[prefbyte::preHypothesisQuestions], 24);
  QLineEdit* post = edit(105, "Findings asked &after a hypothesis:", bytes[prefbyte::postHypothesisQuestions], 40);
  auto* automatic = du.place(new QCheckBox("Enable Automatic Simulations", &d), 8, 58, 160, 10);
  automatic->setObjectName("ctl107");
  automatic->setChecked(bytes[prefbyte::automaticSimulations] != 0);
  QObject::connect(automatic, &QCheckBox::clicked, &d, [&bytes] {
    bytes[prefbyte::automaticSimulations] = bytes[prefbyte::automaticSimulations] ? 0 : 1;
  });
  auto* cheat = du.place(new QCheckBox("Enable \"Cheat\" Menu", &d), 8, 72, 160, 10);
  cheat->setObjectName("ctl108");
  cheat->setChecked(bytes[prefbyte::noCheatMenu] == 0);
  QObject::connect(cheat, &QCheckBox::clicked, &d, [&bytes] {
    bytes[prefbyte::noCheatMenu] = bytes[prefbyte::noCheatMenu] ? 0 : 1;
  });
  QPushButton* ok = numberedButton(&d, du, 1, "OK", 40, 90, 50);
  ok->setDefault(true);
  QPushButton* cancel = numberedButton(&d, du, 2, "Cancel", 114, 90, 50);
  QObject::connect(cancel, &QPushButton::clicked, &d, [&d] { d.done(2); });
  QObject::connect(ok, &QPushButton::clicked, &d, [&] {
    auto number = [](QLineEdit* e) {
      bool good = false;
      const long v = e->text().trimmed().toLong(&good);
      return good ? v : -1L;
    };
    if (acceptSimulationPreferences(s, number(threshold), number(pre), number(post))) d.done(1);
  });
  d.setFixedSize(du.x(206), du.y(112));
  const int result = d.exec();
  if (result == 1) frame.updateCommands();
  return result == 1 ? 1 : 2;
}

void runFontChoice(InferenceFrame& frame) {
  InferenceContext& s = frame.session();
  QDialog d(&frame);
  d.setObjectName("FONT_CHOICE");
  d.setWindowTitle("Which Font?");
  const DialogUnits du(&d);
  auto choose = [&](LogicalFont& lf) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, toQFont(lf), &d, "Font", QFontDialog::ScalableFonts);
    if (ok) lf = fromQFont(chosen, lf);
  };
  QPushButton* diff = numberedButton(&d, du, 101, "&Differential Font", 20, 8, 100);
  QPushButton* patient = numberedButton(&d, du, 102, "&Patient Record Font", 20, 26, 100);
  QPushButton* done = numberedButton(&d, du, 103, "&Done", 20, 44, 100);
  done->setDefault(true);
  QObject::connect(diff, &QPushButton::clicked, &d, [&] { choose(s.fonts.differential); });
  QObject::connect(patient, &QPushButton::clicked, &d, [&] { choose(s.fonts.patientRecord); });
  QObject::connect(done, &QPushButton::clicked, &d, [&] {
    saveFonts(s);
    d.done(103);
  });
  d.setFixedSize(du.x(140), du.y(66));
  d.exec();
  if (frame.caseOpen()) frame.refreshCase();
}

}  // namespace zorad
