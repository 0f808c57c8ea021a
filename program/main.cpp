// zorad: the windowed program. Finds its installation directory as zorad-cli does, starts, shows
// the start-up dialog and runs the message loop until the frame window is closed.
#include <QApplication>
#include <QCommandLineParser>

#include "case/ui/zorad_program.h"
#include "platform/installation_dir.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Zorad");
  QApplication::setApplicationVersion(ZORAD_VERSION);
  QCommandLineParser options;
  options.setApplicationDescription("Zorad, a diagnostic expert system and teaching tool for internal medicine.");
  options.addHelpOption();
  options.addVersionOption();
  options.process(app);
  const zorad::InstallationDirChoice home = zorad::findInstallationDirectory(std::nullopt, zorad::currentProgramPath(argv[0]));
  zorad::ZoradProgram program(home.directory);
  if (!program.start()) return 1;
  if (!program.runStartupDialog()) return 0;
  return app.exec();
}
