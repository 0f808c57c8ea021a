// Pictures of the disease-profile browser and the calculator: the picker BROWSE, the profiles of
// a bayesian, a boolean and a value frame, the label help BROWSE_HELP and the calculators of both frames,
// with the printouts of a profile and of a calculator.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/session.h"
#include "app/ui/main_frame.h"
#include "lexicon/ui/calculator_window.h"
#include "kb/descriptions.h"
#include "lexicon/browse_profile.h"
#include "lexicon/ui/browse_window.h"
#include "program/tools/shots_support.h"
#include "platform/ui/window_classes.h"

namespace zorad::shots {

namespace {

std::int16_t frameNamed(Session& s, const std::string& name) {
  for (std::int16_t code = 1; code < s.kb.codeCount; ++code)
    if (s.kb.isFrameCode(code) && getDescription(s, code, 64) == name) return code;
  return -1;
}

void closeTop(MainFrame& frame) {
  if (QMdiSubWindow* w = frame.mdi()->activeSubWindow()) w->close();
}

}  // namespace

void shootBrowse(Shots& shots) {
  MainFrame& frame = shots.frame;
  Session& s = shots.s;
  shots.captureModal([&] { pickFrame(frame, PickerMode::browse); });

  const std::int16_t ami = frameNamed(s, "acute myocardial infarction");
  BrowseWindow* profile = ami > 0 ? BrowseWindow::open(frame, ami) : nullptr;
  if (!profile) return;
  shots.save(profile->parentWidget(), wclass::browse);
  shots.printPdf(wclass::browse);
  shots.captureModal([&] { showBrowseHelp(profile, 21); });

  auto* calculator = CalculatorWindow::open(frame, profile->profile().frame);
  if (calculator) {
    calculator->mark(6, 0, true);
    calculator->mark(9, 3, true);
    shots.save(calculator->parentWidget(), wclass::calculator);
    shots.printPdf(wclass::calculator);
    closeTop(frame);
  }
  // A nested frame's row with its value box, in heart failure's calculator.
  const std::int16_t chf = frameNamed(s, "congestive heart failure");
  if (auto* nested = chf > 0 ? CalculatorWindow::open(frame, s.kb.frameOfCode(chf)) : nullptr) {
    nested->setNestedValue(3, 0.85f);
    shots.save(nested->parentWidget(), "BayesWClass-nested");
    closeTop(frame);
  }
  closeTop(frame);

  // A boolean frame: its letters, its logic strip and its calculator.
  const std::int16_t diabetes = frameNamed(s, "diabetes mellitus");
  if (BrowseWindow* b = diabetes > 0 ? BrowseWindow::open(frame, diabetes) : nullptr) {
    shots.save(b->parentWidget(), "BrowseWClass-boolean");
    if (auto* c = CalculatorWindow::open(frame, b->profile().frame)) {
      c->mark(0, 0, true);
      shots.save(c->parentWidget(), "BayesWClass-boolean");
      closeTop(frame);
    }
    closeTop(frame);
  }
  // A value frame: its value, its logic, and no calculator.
  const std::int16_t gap = frameNamed(s, "anion gap, mEq/L");
  if (BrowseWindow* v = gap > 0 ? BrowseWindow::open(frame, gap) : nullptr) {
    shots.save(v->parentWidget(), "BrowseWClass-value");
    closeTop(frame);
  }
}

}  // namespace zorad::shots
