// The frame window as the windows of every layer see it: the MDI client and its children, the
// commands by number with their enabling, and the refresh after the case changed. The program's
// frame (app/ui/main_frame.h) implements it; each layer's ui/ extends it with what that layer's
// windows ask of the frame (inference/ui/inference_frame.h and up), so that no window includes
// the frame itself.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <QString>
#include <functional>

class QAction;
class QMdiArea;
class QMdiSubWindow;

namespace zorad {

class WindowFrame : public QMainWindow {
  Q_OBJECT
public:
  using QMainWindow::QMainWindow;

  virtual QMdiArea* mdi() const = 0;

  // Builds the menu bar of the menu state in force (after setMenuState).
  virtual void rebuildMenus() = 0;
  // Enables every command the mode allows and sets item 101's text.
  virtual void updateCommands() = 0;
  // The caption with the case's name and its modified mark.
  virtual void updateTitle() = 0;
  // Runs a command by number; false when it is disabled or unknown.
  virtual bool command(int number) = 0;
  // What a command runs: one table for every command, the frame's own set at its construction
  // and each subsystem's by its installer, so that the windows keep their commands beside them.
  // A number given again replaces the handler it had.
  virtual void setCommandHandler(int number, std::function<void()> handler) = 0;
  virtual QAction* action(int number) const = 0;
  // Enables or disables one command and updates the menu.
  virtual void enableCommand(int number, bool on) = 0;

  // The child whose content widget has that class name, or null.
  virtual QMdiSubWindow* findMdiChild(const QString& className) const = 0;
  virtual QWidget* findChildWindow(const QString& className) const = 0;
  // Shows the content in a new child at the geometry (pixels in the MDI client).
  virtual QMdiSubWindow* addChild(QWidget* content, const QRect& geometry, const QString& caption,
                                  bool framed = true) = 0;
  // The class name of the active (topmost) child window; empty without one.
  virtual QString topChildClass() const = 0;
  virtual void bringToTop(QMdiSubWindow* w) = 0;

  // Refreshes the differential, the patient windows and whatever else shows the case.
  virtual void refreshCase() = 0;
  // Whether a case is open (the menus are not the base menu's).
  virtual bool caseOpen() const = 0;

signals:
  void commandRun(int number);
  // After refreshCase: every window that shows the case refreshes from the core.
  void caseRefreshed();
};

}  // namespace zorad
