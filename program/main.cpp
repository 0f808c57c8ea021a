// zorad: the windowed program. Hands a case file named on the command line to the copy already
// running, if one is; else finds its installation directory as zorad-cli does, starts, opens the
// case file or shows the start-up dialog, and runs the message loop until the frame window is
// closed.
#include <QApplication>
#include <QCoreApplication>
#include <QCommandLineParser>

#include "app/ui/instance_channel.h"
#include "app/ui/zorad_program.h"
#include "platform/installation_dir.h"

namespace {

void describe(QCommandLineParser& options) {
  options.setApplicationDescription("Zorad, a diagnostic expert system and teaching tool for internal medicine.");
  options.addHelpOption();
  options.addVersionOption();
  options.addPositionalArgument("case", "A consultation (.CON) or simulation (.SIM) case to open.", "[case]");
}

// --help and --version answer before any window exists, so that they work without a display.
void answerHelpAndVersion(int argc, char** argv) {
  QCoreApplication plain(argc, argv);
  QCoreApplication::setApplicationName("Zorad");
  QCoreApplication::setApplicationVersion(ZORAD_VERSION);
  QCommandLineParser options;
  describe(options);
  // The window system's own options (-platform, -display) are not known here: the full
  // check comes once the application is made.
  options.parse(QCoreApplication::arguments());
  if (options.isSet("help")) options.showHelp(0);
  if (options.isSet("version")) options.showVersion();
}

}  // namespace

int main(int argc, char** argv) {
  answerHelpAndVersion(argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName("Zorad");
  QApplication::setApplicationVersion(ZORAD_VERSION);
  QCommandLineParser options;
  describe(options);
  options.process(app);
  const QStringList cases = options.positionalArguments();
  // A case file given while another copy runs opens there, and this start ends.
  if (!cases.isEmpty() &&
      zorad::handCaseToRunningCopy(zorad::instanceSocketName(zorad::defaultInstanceLockPath()), cases.front()) ==
          zorad::HandOver::opened)
    return 0;
  const zorad::InstallationDirChoice home = zorad::findInstallationDirectory(std::nullopt, zorad::currentProgramPath(argv[0]));
  zorad::ZoradProgram program(home.directory);
  if (!program.start()) return 1;
  // A case named on the command line opens at once; the start-up dialog follows when it cannot.
  if ((cases.isEmpty() || !program.openStartingCase(cases.front())) && !program.runStartupDialog()) return 0;
  return app.exec();
}
