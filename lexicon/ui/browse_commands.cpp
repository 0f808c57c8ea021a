#include "lexicon/ui/browse_commands.h"

#include <QMetaObject>
#include <QWidget>

#include "app/session.h"
#include "case/commands.h"
#include "case/differential.h"
#include "case/ui/icd9_dialog.h"
#include "app/ui/main_frame.h"
#include "lexicon/ui/browse_window.h"
#include "sim/best_information.h"
#include "sim/working_hypotheses.h"
#include "platform/ui/window_classes.h"

namespace zorad {

std::int16_t selectedDiseaseFrame(MainFrame& frame) {
  Session& s = frame.session();
  if (const std::int16_t code = selectedFrame(s); code > 0) return code;
  // The working-hypotheses window tells its selected line (selectedLine); without the window
  // there is nothing selected there.
  QWidget* hyp = frame.findChildWindow(wclass::hypotheses);
  int line = -1;
  if (hyp && QMetaObject::invokeMethod(hyp, "selectedLine", Q_RETURN_ARG(int, line)) && line >= 0)
    return selectedWorkingHypothesis(s, line);
  return 0;
}

void showDiseaseProfile(MainFrame& frame, std::int16_t frameCodeIndex) {
  if (frameCodeIndex <= 0) return;
  // Without the equivalence table the ICD9 lookup says so and the profile opens after all.
  if (frame.session().ui.altHeld() && showIcd9Codes(frame, frameCodeIndex)) return;
  BrowseWindow::open(frame, frameCodeIndex);
}

void diseaseProfileCommand(MainFrame& frame) {
  if (const std::int16_t code = selectedDiseaseFrame(frame); code > 0)
    showDiseaseProfile(frame, code);
  else
    pickFrame(frame, PickerMode::browse);
}

bool selectHypothesis(MainFrame& frame) {
  const std::int16_t code = pickFrame(frame, PickerMode::hypothesis);
  if (code <= 0) return false;
  Session& s = frame.session();
  s.propagation.userAction = true;
  collectDataFor(s, code, true);
  return true;
}

void installBrowseCommands(MainFrame& frame) {
  frame.setCommandHandler(cmd::explainProfile, [&frame] { diseaseProfileCommand(frame); });
  frame.setCommandHandler(cmd::diseaseProfile, [&frame] { diseaseProfileCommand(frame); });
  frame.setCommandHandler(cmd::selectHypothesis, [&frame] {
    if (selectHypothesis(frame)) frame.refreshCase();
  });
  // Hypothesis-based data entry without a hypothesis lets the user pick one.
  frame.setCommandHandler(cmd::hypothesisDataEntry, [&frame] {
    if (hypothesisBasedDataEntry(frame.session()) || selectHypothesis(frame)) frame.refreshCase();
  });
}

}  // namespace zorad
