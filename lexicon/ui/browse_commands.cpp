/*
 * Finds the disease frame a command is meant for and shows its profile or its ICD9 codes. A
 * selection in the differential wins over one in the working hypotheses, and with neither the
 * picker asks. Code indexes of 0 or less mean no frame throughout.
 */
#include "lexicon/ui/browse_commands.h"

#include <QWidget>

#include "lexicon/lexicon_context.h"
#include "case/commands.h"
#include "case/differential.h"
#include "case/ui/icd9_dialog.h"
#include "lexicon/ui/lexicon_frame.h"
#include "lexicon/ui/browse_window.h"

namespace zorad {

std::int16_t selectedDiseaseFrame(LexiconFrame& frame) {
  if (const std::int16_t code = selectedFrame(frame.session()); code > 0) return code;
  return frame.selectedHypothesisFrame();
}

void showDiseaseProfile(LexiconFrame& frame, std::int16_t frameCodeIndex) {
  if (frameCodeIndex <= 0) return;
  // Without the equivalence table the ICD9 lookup says so and the profile opens after all.
  if (frame.session().ui.altHeld() && showIcd9Codes(frame, frameCodeIndex)) return;
  BrowseWindow::open(frame, frameCodeIndex);
}

void diseaseProfileCommand(LexiconFrame& frame) {
  if (const std::int16_t code = selectedDiseaseFrame(frame); code > 0)
    showDiseaseProfile(frame, code);
  else
    pickFrame(frame, PickerMode::browse);
}

void icd9Command(LexiconFrame& frame) {
  std::int16_t code = selectedDiseaseFrame(frame);
  if (code <= 0) {
    // The picker is run here rather than through pickFrame(), which in browse mode opens the
    // profile itself and returns 0, leaving no code to look up.
    BrowsePicker picker(frame, PickerMode::browse);
    if (picker.exec() != 1) return;
    code = picker.chosen();
  }
  if (code <= 0) return;
  // Without the equivalence table the lookup says so and the profile opens after all.
  if (!showIcd9Codes(frame, code)) BrowseWindow::open(frame, code);
}

// The handlers keep a reference to the frame, so it must outlive their registration.
void installBrowseCommands(LexiconFrame& frame) {
  frame.setCommandHandler(cmd::explainProfile, [&frame] { diseaseProfileCommand(frame); });
  frame.setCommandHandler(cmd::diseaseProfile, [&frame] { diseaseProfileCommand(frame); });
  frame.setCommandHandler(cmd::icd9Codes, [&frame] { icd9Command(frame); });
}

}  // namespace zorad
