// The dialogs of the program's start: the modeless FILELOADMSG shown while the knowledge base
// loads, the STARTUP choice of what to do, and the AboutBox.
#pragma once

#include <QDialog>

namespace zorad {

// FILELOADMSG: four centred lines and, once told to paint, the WELCOME_TO_ZORAD bitmap.
class FileLoadDialog : public QDialog {
  Q_OBJECT
public:
  explicit FileLoadDialog(QWidget* parent);
};

// STARTUP: buttons 101 to 107 end the dialog with their number.
class StartupDialog : public QDialog {
  Q_OBJECT
public:
  StartupDialog(QWidget* parent, bool simulationAllowed);
};

void runAboutBox(QWidget* parent);

}  // namespace zorad
