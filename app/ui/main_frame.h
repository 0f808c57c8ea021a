// The frame window ZoradWClass: the MDI client holding every child window, the menu bar built
// from the command tables for the menu state in force, one updateCommands() that enables the
// commands the mode allows, and one table of command handlers. The commands of a case (New,
// Close, the side switch, the save prompt) live here too; the windows and dialogs they open
// are in the ui/ folders of their subsystems, which see this frame only through the interfaces
// it implements (WindowFrame and each layer's extension of it, up to SimFrame).
#pragma once

#include <QMap>
#include <QPointer>
#include <filesystem>
#include <functional>

#include "app/session.h"
#include "sim/ui/sim_frame.h"

class QMdiArea;
class QMdiSubWindow;
class QAction;
class QMenu;

namespace zorad {

class QtUiPort;

class MainFrame : public SimFrame {
  Q_OBJECT
public:
  MainFrame(Session& s, QtUiPort& port);
  ~MainFrame() override;

  Session& session() override { return s_; }
  QMdiArea* mdi() const override { return mdi_; }

  void rebuildMenus() override;
  void updateCommands() override;
  void updateTitle() override;
  bool command(int number) override;
  void setCommandHandler(int number, std::function<void()> handler) override;
  QAction* action(int number) const override { return actions_.value(number); }
  void enableCommand(int number, bool on) override;

  QMdiSubWindow* findMdiChild(const QString& className) const override;
  QWidget* findChildWindow(const QString& className) const override;
  QMdiSubWindow* addChild(QWidget* content, const QRect& geometry, const QString& caption,
                          bool framed = true) override;
  QString topChildClass() const override;
  void bringToTop(QMdiSubWindow* w) override;
  void refreshCase() override;
  bool caseOpen() const override { return s_.mode.menuState != MenuState::base; }

  void changeMenuState(MenuState state) override;
  bool confirmDiscard(bool forced) override;
  bool closeCase() override;
  void switchSide() override;
  void beginNewCase() override;
  bool saveCurrentCase() override;
  void retractPatientData() override;
  void arrangePatientWindows() override;
  int patientWindowsLeft() const override;
  int differentialWidth() const override;
  void followDifferential(QMdiSubWindow* diff) override;
  PageHeading printHeading() const override;
  std::filesystem::path caseDirectory() const override;
  void setCaseDirectory(const std::filesystem::path& dir) override;
  void noteSavedCase() override;
  void showDiseaseProfile(std::int16_t frameCodeIndex) override;
  bool openSimulationCase(const std::filesystem::path& path, bool fromStartup) override;

  std::int16_t selectedHypothesisFrame() override;
  EntryNotes entryNotes() override;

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
