// zorad: the windowed program. Finds its installation directory as zorad-cli does, starts, shows
// the start-up dialog and runs the message loop until the frame window is closed.
#include <QApplication>

#include "case/ui/zorad_program.h"
#include "platform/installation_dir.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Zorad");
  const zorad::InstallationDirChoice home = zorad::findInstallationDirectory(std::nullopt, zorad::currentProgramPath(argv[0]));
  zorad::ZoradProgram program(home.directory);
  if (!program.start()) return 1;
  if (!program.runStartupDialog()) return 0;
  return app.exec();
}
