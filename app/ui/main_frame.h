// The frame window ZoradWClass: the MDI client holding every child window, the menu bar built
// from the command tables for the menu state in force, one updateCommands() that enables the
// commands the mode allows, and one table of command handlers. The commands of a case (New,
// Close, the side switch, the save prompt) live here too; the windows and dialogs they open
// are in the ui/ folders of their subsystems.
#pragma once

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <filesystem>
#include <functional>

#include "platform/ui/qt_print_device.h"

class QMdiArea;
class QMdiSubWindow;
class QAction;
class QMenu;

namespace zorad {

struct Session;
class QtUiPort;
enum class MenuState;

class MainFrame : public QMainWindow {
  Q_OBJECT
public:
  MainFrame(Session& s, QtUiPort& port);
  ~MainFrame() override;

  Session& session() { return s_; }
  QMdiArea* mdi() const { return mdi_; }

  // Builds the menu bar of the menu state in force (after setMenuState).
  void rebuildMenus();
  // Enables every command the mode allows and sets item 101's text.
  void updateCommands();
  // The caption with the case's name and its modified mark.
  void updateTitle();
  // setMenuState, the new menu bar and its enabling.
  void changeMenuState(MenuState state);
  // Runs a command by number; false when it is disabled or unknown.
  bool command(int number);
  // What a command runs: one table for every command, the frame's own set at its construction
  // and each subsystem's by its installer, so that the windows keep their commands beside them.
  // A number given again replaces the handler it had.
  void setCommandHandler(int number, std::function<void()> handler);
  QAction* action(int number) const { return actions_.value(number); }

  // The child whose content widget has that class name, or null.
  QMdiSubWindow* findMdiChild(const QString& className) const;
  QWidget* findChildWindow(const QString& className) const;
  // Shows the content in a new child at the geometry (pixels in the MDI client).
  QMdiSubWindow* addChild(QWidget* content, const QRect& geometry, const QString& caption,
                          bool framed = true);
  // The class name of the active (topmost) child window; empty without one.
  QString topChildClass() const;
  void bringToTop(QMdiSubWindow* w);

  // The case commands.
  bool confirmDiscard(bool forced);
  bool closeCase();
  void switchSide();
  void beginNewCase();
  // Refreshes the differential, the patient windows and whatever else shows the case.
  void refreshCase();
  // Enables or disables one command and updates the menu.
  void enableCommand(int number, bool on);

  // Retracts the findings selected in the patient data, as setting them back to open in the
  // change dialog does.
  void retractPatientData();

  // Places the patient windows on the right of the client area, beside the differential.
  void arrangePatientWindows();
  int patientWindowsLeft() const;
  // The consultation's differential width: the one the user last gave it, else 258.
  int differentialWidth() const;
  // Makes the patient windows follow the differential's right edge as the user drags it.
  void followDifferential(QMdiSubWindow* diff);

  // What heads every printed page: the caption of the window printed (a modal dialog's, else
  // the top child's), the patient's name when a case is open, today's date.
  PageHeading printHeading() const;

  // Saving a case (command 105, and Yes in the save prompt); true when saved.
  bool saveCurrentCase();

  // The directory the open and save dialogs start in: the one last used, remembered between
  // runs, at first the user's documents folder for the program.
  std::filesystem::path caseDirectory() const;
  void setCaseDirectory(const std::filesystem::path& dir);
  // The case's file, as Save wrote it, goes first in File's list of recent cases.
  void noteSavedCase();

signals:
  void commandRun(int number);
  // After refreshCase: every window that shows the case refreshes from the core.
  void caseRefreshed();

protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  bool dispatch(int number);
  // The commands of the case, the files, printing and help, which the frame runs itself.
  void addOwnCommands();
  // The selection buffer from the patient data's selected findings (at most 40); false with none.
  bool fillChangeBuffer();
  void addCommandShortcuts();
  void addRecentCases(QMenu* file);
  void help(const QString& topic);
  void about();
  void printTopWindow();
  void printTopWindowToPdf();
  void showComments();
  void addPatientData();
  void changePatientData();
  void explainFindingCommand();

  Session& s_;
  QtUiPort& port_;
  QMdiArea* mdi_ = nullptr;
  QMap<int, QAction*> actions_;
  QMap<int, std::function<void()>> handlers_;
  std::filesystem::path caseDirectory_;
};

}  // namespace zorad
