// Pictures of the consultation's windows and dialogs, with the sample case open.
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include "app/session.h"
#include "case/differential.h"
#include "case/ui/case_file_dialogs.h"
#include "case/ui/comments_window.h"
#include "case/ui/differential_window.h"
#include "case/ui/explain_windows.h"
#include "app/ui/main_frame.h"
#include "case/ui/patient_name_dialog.h"
#include "case/ui/patient_windows.h"
#include "app/ui/zorad_program.h"
#include "inference/ui/preferences_dialogs.h"
#include "kb/ui/free_memory_dialog.h"
#include "lexicon/ui/best_info_dialog.h"
#include "lexicon/ui/entry_dialogs.h"
#include "platform/ui/qt_ui_port.h"
#include "platform/ui/window_classes.h"
#include "program/tools/shots_support.h"
#include "tools/cli/case_script.h"

namespace zorad::shots {

void shootConsultation(Shots& shots) {
  MainFrame& frame = shots.frame;
  Session& s = shots.s;
  shots.save(&frame, wclass::frame);
  for (const char* name : {wclass::differential, wclass::patientInfo, wclass::patientData})
    shots.save(frame.findMdiChild(name), name);
  // The printouts of the differential and of the patient record.
  for (const char* name : {wclass::differential, wclass::patientData}) {
    frame.bringToTop(frame.findMdiChild(name));
    shots.printPdf(name);
  }

  const std::int16_t finding = s.kb.findCode(s.kb.codeBytes(caseFindings(s).codeIndexAt(1)), 6);
  if (ExplainWindow::showFor(frame, finding))
    shots.save(frame.findMdiChild(wclass::explainFinding), wclass::explainFinding);
  if (const std::int16_t top = s.kb.frameCodeIndex(frameListEntry(s, 0).frameIndex);
      WhyWindow::showFor(frame, top))
    shots.save(frame.findMdiChild(wclass::explainDisease), wclass::explainDisease);
  if (auto* c = CommentsWindow::showFor(frame)) {
    c->edit()->setPlainText("Pain began at rest two hours ago.\nNo earlier episodes; father had a heart attack at 58.");
    shots.save(frame.findMdiChild(wclass::comments), wclass::comments);
    shots.printPdf(wclass::comments);
    c->parentWidget()->close();
  }

  shots.captureModal([&] { editDemographics(frame, true); });
  shots.captureModal([&] {
    KeywordEntryDialog d(frame);
    d.exec();
  });
  shots.captureModal([&] {
    FindingList& buffer = selectionBuffer(s);
    buffer.clear();
    for (const char* code : {"1.10.1", "1.10.2"}) {
      std::string error;
      const std::int16_t c = cli::resolveCode(s, code, error);
      if (c >= 0) addCandidates(s, c);
    }
    sortSelectionBuffer(s);
    SelectDataDialog d(frame, SelectMode::select);
    d.exec();
  });
  shots.captureModal([&] { askFreeTextChiefComplaint(frame); });
  shots.captureModal([&] {
    HierarchyDialog d(frame);
    d.exec();
  });
  shots.captureModal([&] {
    FindingOffer offer;
    offer.caption = "Most Useful Information";
    offer.header = "Hypothesis under consideration: acute myocardial infarction";
    for (int i = 0; i < 3 && i < s.kb.codeCount; ++i) {
      OfferLine l;
      l.codeIndex = caseFindings(s).codeIndexAt(i);
      l.text = "a finding worth asking for";
      l.charge = 10 * (i + 1);
      l.numeric = i == 2;
      offer.lines.push_back(l);
    }
    std::vector<OfferedAnswer> answers;
    runBestInfoDialog(frame, offer, answers);
  });
  shots.captureModal([&] { runOpenDialog(frame); });
  shots.captureModal([&] { runSaveAsDialog(frame, "CHESTPN", ".CON", true); });
  shots.captureModal([&] { runFileExistsDialog(frame, "CHESTPN.CON"); });
  shots.captureModal([&] {
    LexiconRequest r;
    r.failedWord = "chst";
    r.words = {"chest", "chills", "cholesterol", "chronic"};
    r.preselected = 0;
    shots.program.port().runLexiconDialog(r);
  });
  shots.captureModal([&] { showSelectionSummary(frame); });
  shots.captureModal([&] { runSimulationPreferences(frame); });
  shots.captureModal([&] { runFontChoice(frame); });
  shots.captureModal([&] { showFreeMemory(&frame, false); });
}

}  // namespace zorad::shots
