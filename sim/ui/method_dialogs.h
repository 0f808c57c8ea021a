// The dialogs that choose what to simulate: SIM_METHOD (how the disease is chosen, and whether
// the case opens to the consultation side for editing), SELECT_ONE (a prompt over a list, one
// row chosen by a double click or Select) and SIMPLE_SEARCH (keywords for a finding).
#pragma once

#include <QDialog>
#include <string>

#include "sim/sim_ui.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zorad {

// SIM_METHOD: Generate (1) or Cancel (2); choice() reads the radio button and the check box.
class SimulationMethodDialog : public QDialog {
  Q_OBJECT
public:
  SimulationMethodDialog(QWidget* parent, int lastChoice);
  SimulationMethodChoice choice() const;

private:
  QCheckBox* editing_ = nullptr;
};

// SELECT_ONE: ends with 1 and the row chosen, or 2.
class SelectOneDialog : public QDialog {
  Q_OBJECT
public:
  SelectOneDialog(QWidget* parent, const SelectOneRequest& request);
  int chosenRow() const;
  QListWidget* list() const { return list_; }

private:
  QListWidget* list_ = nullptr;
  QPushButton* select_ = nullptr;
};

// SIMPLE_SEARCH: Search (1) with the keywords typed, or Cancel (2).
class SimpleSearchDialog : public QDialog {
  Q_OBJECT
public:
  SimpleSearchDialog(QWidget* parent, const std::string& prompt, const std::string& text);
  std::string text() const;

private:
  QLineEdit* edit_ = nullptr;
};

// The port's answers from these dialogs, owned by the parent.
SimulationMethodChoice runSimulationMethodDialog(QWidget* parent, int lastChoice);
int runSelectOneDialog(QWidget* parent, const SelectOneRequest& request);
bool runSimpleSearchDialog(QWidget* parent, std::string_view prompt, std::string& text);

}  // namespace zorad
