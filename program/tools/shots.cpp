// zorad-shots OUTDIR [SUFFIX]: pictures of every window and dialog of the program, each named by
// its window class or dialog resource, with the sample chest-pain case open. Run offscreen; the
// scale comes from QT_SCALE_FACTOR (scripts/zorad.sh shots runs it at 1 and 2).
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "case/differential.h"
#include "case/ui/differential_window.h"
#include "case/ui/explain_windows.h"
#include "case/ui/main_frame.h"
#include "case/ui/patient_windows.h"
#include "case/ui/startup_dialogs.h"
#include "case/ui/zorad_program.h"
#include "case/ui/case_file_dialogs.h"
#include "case/ui/comments_window.h"
#include "lexicon/ui/best_info_dialog.h"
#include "platform/ui/qt_ui_port.h"
#include "case/ui/patient_name_dialog.h"
#include "inference/ui/preferences_dialogs.h"
#include "app/session.h"
#include "kb/ui/free_memory_dialog.h"
#include "lexicon/ui/entry_dialogs.h"
#include "tests/support/kb_files.h"
#include "tools/cli/case_script.h"

namespace {

QString outDir;
QString suffix;
int saved = 0;

void save(QWidget* w, const QString& name) {
  QApplication::processEvents();
  const QString path = outDir + "/" + name + suffix + ".png";
  if (w->grab().save(path)) {
    ++saved;
    std::printf("%s\n", path.toUtf8().constData());
  } else {
    std::fprintf(stderr, "zorad-shots: could not write %s\n", path.toUtf8().constData());
  }
}

// Runs the call, which opens a modal dialog, and takes the picture of that dialog once it shows.
void captureModal(const std::function<void()>& open) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    timer->stop();
    save(w, w->objectName());
    if (auto* d = qobject_cast<QDialog*>(w)) d->done(0);
    else w->close();
  });
  timer->start(20);
  open();
  timer->deleteLater();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: zorad-shots OUTDIR [SUFFIX]\n");
    return 2;
  }
  outDir = argv[1];
  suffix = argc > 2 ? argv[2] : "";
  QDir().mkpath(outDir);
  zorad::test::TempDir home;
  std::filesystem::copy(std::filesystem::path(ZORAD_BINARY_DIR) / "sample-home", home.path(),
                        std::filesystem::copy_options::recursive);
  zorad::ZoradProgram program(home.path(), QDir::tempPath() + "/zorad-shots.lock");
  if (!program.start()) return 1;
  zorad::MainFrame& frame = *program.frame();
  frame.resize(1024, 700);
  frame.showNormal();
  frame.resize(1024, 700);
  zorad::Session& s = program.session();

  {
    zorad::FileLoadDialog d(&frame);
    d.show();
    save(&d, d.objectName());
  }
  {
    zorad::StartupDialog d(&frame, true);
    d.show();
    save(&d, d.objectName());
  }
  captureModal([&] { frame.command(109); });

  // The sample case, entered as the program enters it.
  zorad::cli::CaseScript script;
  std::vector<zorad::cli::ScriptError> errors;
  if (!zorad::cli::readCaseScript(s, ZORAD_SOURCE_DIR "/tests/sample_kb/cases/chest_pain.txt", script, errors) ||
      !zorad::cli::enterCaseScript(s, script)) {
    std::fprintf(stderr, "zorad-shots: the sample case could not be entered\n");
    return 1;
  }
  s.caseRecord.modified = false;
  frame.changeMenuState(2);
  zorad::DifferentialWindow::showFor(frame);
  zorad::refreshPatientWindows(frame);
  frame.arrangePatientWindows();
  save(&frame, "ZoradWClass");
  for (const char* name : {"DiffWClass", "PatInfoWClass", "HstListWClass"}) save(frame.findMdiChild(name), name);

  const std::int16_t finding = s.kb.findCode(s.kb.codeBytes(zorad::caseFindings(s).codeIndexAt(1)), 6);
  if (zorad::ExplainWindow::showFor(frame, finding)) save(frame.findMdiChild("ExpWClass"), "ExpWClass");
  if (const std::int16_t top = static_cast<std::int16_t>(s.kb.frameCodeIndex(zorad::frameListEntry(s, 0).frameIndex));
      zorad::WhyWindow::showFor(frame, top))
    save(frame.findMdiChild("WhyWClass"), "WhyWClass");
  if (auto* c = zorad::CommentsWindow::showFor(frame)) {
    save(frame.findMdiChild("ComWClass"), "ComWClass");
    c->parentWidget()->close();
  }

  captureModal([&] { zorad::editDemographics(frame, true); });
  captureModal([&] {
    zorad::KeywordEntryDialog d(frame);
    d.exec();
  });
  captureModal([&] {
    zorad::FindingList& buffer = zorad::selectionBuffer(s);
    buffer.clear();
    for (const char* code : {"1.10.1", "1.10.2"}) {
      std::string error;
      const std::int16_t c = zorad::cli::resolveCode(s, code, error);
      if (c >= 0) zorad::addCandidates(s, c);
    }
    zorad::sortSelectionBuffer(s);
    zorad::SelectDataDialog d(frame, zorad::SelectMode::select);
    d.exec();
  });
  captureModal([&] { zorad::askFreeTextChiefComplaint(frame); });
  captureModal([&] {
    zorad::HierarchyDialog d(frame);
    d.exec();
  });
  captureModal([&] {
    zorad::FindingOffer offer;
    offer.caption = "Most Useful Information";
    offer.header = "Hypothesis under consideration: acute myocardial infarction";
    for (int i = 0; i < 3 && i < s.kb.codeCount; ++i) {
      zorad::OfferLine l;
      l.codeIndex = zorad::caseFindings(s).codeIndexAt(i);
      l.text = "a finding worth asking for";
      l.charge = 10 * (i + 1);
      l.numeric = i == 2;
      offer.lines.push_back(l);
    }
    std::vector<zorad::OfferedAnswer> answers;
    zorad::runBestInfoDialog(frame, offer, answers);
  });
  captureModal([&] { zorad::runOpenDialog(frame); });
  captureModal([&] { zorad::runSaveAsDialog(frame, "CHESTPN", ".CON", true); });
  captureModal([&] { zorad::runFileExistsDialog(frame, "CHESTPN.CON"); });
  captureModal([&] {
    zorad::LexiconRequest r;
    r.failedWord = "chst";
    r.words = {"chest", "chills", "cholesterol", "chronic"};
    r.preselected = 0;
    program.port().runLexiconDialog(r);
  });
  captureModal([&] { zorad::showSelectionSummary(frame); });
  captureModal([&] { zorad::runSimulationPreferences(frame); });
  captureModal([&] { zorad::runFontChoice(frame); });
  captureModal([&] { zorad::showFreeMemory(&frame, false); });
  frame.changeMenuState(1);
  captureModal([&] { frame.command(207); });
  s.caseRecord.modified = false;
  std::printf("%d pictures\n", saved);
  return saved > 0 ? 0 : 1;
}
