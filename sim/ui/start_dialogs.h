// The dialogs at the two ends of a simulation: SIM_INTRO (the welcome text, modeless, beside the
// start dialog), STARTCASE (the patient and the chief complaint, "C&ontinue" or "&Close Case")
// and SIM_CONGRATS (one of the congratulation texts with OK).
#pragma once

#include <QDialog>
#include <string_view>

#include "sim/sim_ui.h"

namespace zorad {

class SimulationIntroDialog : public QDialog {
  Q_OBJECT
public:
  explicit SimulationIntroDialog(QWidget* owner);
};

class StartCaseDialog : public QDialog {
  Q_OBJECT
public:
  StartCaseDialog(QWidget* owner, const StartCaseView& view);
};

class CongratulationsDialog : public QDialog {
  Q_OBJECT
public:
  CongratulationsDialog(QWidget* owner, std::string_view text);
};

// SIM_INTRO shown beside the modal STARTCASE; true for "C&ontinue".
bool runStartCaseDialogs(QWidget* owner, const StartCaseView& view);
void runCongratulations(QWidget* owner, std::string_view text);

}  // namespace zorad
