// zorad-shots OUTDIR [SUFFIX]: pictures of every window and dialog of the program, each named by
// its window class or dialog resource, with the sample chest-pain case open; then, in
// OUTDIR/shipped, the consultation's windows again on the shipped knowledge base with one of its
// regression cases, so that long real names show. Run offscreen; the scale comes from
// QT_SCALE_FACTOR (scripts/zorad.sh shots runs it at 1 and 2).
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <cstdio>
#include <filesystem>

#include "case/commands.h"
#include "case/differential.h"
#include "case/ui/differential_window.h"
#include "app/ui/main_frame.h"
#include "case/ui/patient_windows.h"
#include "app/ui/startup_dialogs.h"
#include "app/ui/zorad_program.h"
#include "platform/ui/qt_ui_port.h"
#include "platform/ui/window_classes.h"
#include "app/session.h"
#include "tests/support/kb_files.h"
#include "tests/support/sample_kb.h"
#include "tools/cli/case_script.h"

#include "program/tools/shots_support.h"

namespace {

// One run of the program on a copy of the home, the case entered; every area's pictures, or only
// the consultation's. The number of pictures, or -1 when the program or the case failed.
int shoot(const std::filesystem::path& kbHome, const char* caseFile, const QString& outDir, const QString& suffix,
          bool everything) {
  QDir().mkpath(outDir);
  zorad::test::TempDir home;
  zorad::test::copyInstallation(kbHome, home.path());
  // The user's documents and remembered settings stay out of the pictures, and out of the home.
  qputenv("XDG_DOCUMENTS_DIR", QByteArray::fromStdString((home.path() / "Documents").string()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home.path() / "config").string()));
  zorad::ZoradProgram program(home.path(), QDir::tempPath() + "/zorad-shots.lock");
  if (!program.start()) return -1;
  zorad::MainFrame& frame = *program.frame();
  frame.resize(1024, 700);
  frame.showNormal();
  frame.resize(1024, 700);
  zorad::Session& s = program.session();
  zorad::shots::Shots shots{program, frame, s, outDir, suffix};

  if (everything) {
    {
      zorad::FileLoadDialog d(&frame);
      d.show();
      shots.save(&d, d.objectName());
    }
    {
      zorad::StartupDialog d(&frame, true);
      d.show();
      shots.save(&d, d.objectName());
    }
    shots.captureModal([&] { frame.command(zorad::cmd::about); });
  }

  // The case, entered as the program enters it.
  zorad::cli::CaseScript script;
  std::vector<zorad::cli::ScriptError> errors;
  if (!zorad::cli::readCaseScript(s, caseFile, script, errors) || !zorad::cli::enterCaseScript(s, script)) {
    std::fprintf(stderr, "zorad-shots: the case %s could not be entered\n", caseFile);
    return -1;
  }
  s.caseRecord.modified = false;
  frame.changeMenuState(zorad::MenuState::consultation);
  zorad::DifferentialWindow::showFor(frame);
  zorad::refreshPatientWindows(frame);
  frame.arrangePatientWindows();
  // Each area's pictures; a new area adds its function here.
  zorad::shots::shootConsultation(shots);
  // Where a print goes, asked over the differential.
  frame.bringToTop(frame.findMdiChild(zorad::wclass::differential));
  program.port().setPrintFile({});
  shots.captureModal([&] { frame.command(zorad::cmd::print); });
  zorad::shots::shootMinimal(shots);
  zorad::shots::shootLookup(shots);
  if (everything) {
    zorad::shots::shootBrowse(shots);
    zorad::shots::shootScores(shots);
    zorad::shots::shootSimulation(shots);
    frame.changeMenuState(zorad::MenuState::base);
    shots.captureModal([&] { frame.command(zorad::cmd::preferences); });
  }
  s.caseRecord.modified = false;
  return shots.saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: zorad-shots OUTDIR [SUFFIX]\n");
    return 2;
  }
  const QString outDir = argv[1];
  const QString suffix = argc > 2 ? argv[2] : "";
  const int sample = shoot(zorad::test::sampleKbHome(), ZORAD_SOURCE_DIR "/tests/sample_kb/cases/chest_pain.txt", outDir,
                           suffix, true);
  const int shipped = shoot(zorad::test::shippedKbHome(), ZORAD_SOURCE_DIR "/kbsource/cases/chest_pain_stemi.txt",
                            outDir + "/shipped", suffix, false);
  if (sample < 0 || shipped < 0) return 1;
  std::printf("%d pictures, %d of them on the shipped knowledge base\n", sample + shipped, shipped);
  return sample > 0 && shipped > 0 ? 0 : 1;
}
