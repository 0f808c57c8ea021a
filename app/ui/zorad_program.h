// The windowed program's start: the single-instance rule (a case file given to a second start
// opens in the copy that runs, app/ui/instance_channel.h), the frame window with its menus, the
// file-load dialog while the knowledge base loads (every failure ends the program after its
// message), and the start-up dialog loop. Tests run it in-process on any installation directory.
#pragma once

#include <QLockFile>
#include <QString>
#include <filesystem>
#include <memory>

#include "sim/ui/qt_sim_ui.h"

namespace zorad {

struct Session;
class MainFrame;
class InstanceListener;

// The lock file that keeps a second copy from running: in the user's runtime folder.
QString defaultInstanceLockPath();

class ZoradProgram {
public:
  ZoradProgram(std::filesystem::path installationDirectory, const QString& lockPath = defaultInstanceLockPath());
  ~ZoradProgram();

  // The start-up sequence up to the start-up dialog; false when the program must end (its
  // message has been shown).
  bool start();
  // The start-up dialog, shown until a choice leaves it: true to run the message loop, false to
  // end the program (the frame is gone then).
  bool runStartupDialog();
  // Opens the case file the program was started on (a double click on a .CON or .SIM file) in
  // place of the start-up dialog; false when it did not open (its message has been shown).
  bool openStartingCase(const QString& file);
  // A case file another start of the program handed over: the frame comes to the front and the
  // file opens once no dialog is in the way, after the open case has been closed (its save
  // question answered). The start-up dialog gives way to it.
  void openHandedCase(const QString& file);

  Session& session() { return *s_; }
  QtSimUi& port() { return *port_; }
  MainFrame* frame() { return frame_.get(); }

private:
  static void installWindowCommands(MainFrame& frame);
  // One choice of the start-up dialog: 1 go to the menus, 0 end, -1 show the dialog again.
  int startupChoice(int button);

  std::filesystem::path home_;
  QLockFile lock_;
  std::unique_ptr<QtSimUi> port_;
  std::unique_ptr<Session> s_;
  std::unique_ptr<MainFrame> frame_;
  QString lockPath_;
  std::unique_ptr<InstanceListener> listener_;
  QString handedCase_;  // waiting for a dialog to end
};

// Makes the program's resources (bitmaps, help pages) available; once per process.
void initZoradResources();

}  // namespace zorad
