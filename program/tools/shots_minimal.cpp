// Pictures of the minimal differential on the sample case: its window above the differential
// after the automatic steps, the patient data of the findings the first disease explains, and
// the cancel window shown while the steps run; then the case is restored.
#include <QListView>
#include <QMdiSubWindow>

#include "app/session.h"
#include "app/ui/main_frame.h"
#include "case/commands.h"
#include "case/ui/minimal_window.h"
#include "program/tools/shots_support.h"
#include "platform/ui/window_classes.h"

namespace zorad::shots {

void shootMinimal(Shots& shots) {
  MainFrame& frame = shots.frame;
  // Without the differential the command would only say so in a message box.
  if (!shots.s.differential.windowOpen || !frame.command(cmd::proposeMinimalAuto) ||
      !frame.findMdiChild(wclass::minimal)) {
    shots.save(nullptr, wclass::minimal);
    return;
  }
  shots.save(frame.findMdiChild(wclass::minimal), wclass::minimal);
  shots.save(frame.findMdiChild(wclass::patientData), "HstListWClass-remaining");
  if (auto* list = frame.findChildWindow(wclass::minimal)->findChild<QListView*>("ctl3007");
      list && list->model()->rowCount() > 1) {
    list->setCurrentIndex(list->model()->index(1, 0));
    frame.command(cmd::showExplained);
    shots.save(frame.findMdiChild(wclass::patientData), "HstListWClass-explained");
  }
  // The whole frame with the patient windows in front of what the other pictures left open.
  for (const char* name : {wclass::patientInfo, wclass::patientData, wclass::minimal})
    frame.bringToTop(frame.findMdiChild(name));
  shots.save(&frame, "ZoradWClass-minimal");
  showCancelWindow(frame, true);
  shots.save(frame.findMdiChild(wclass::cancel), wclass::cancel);
  showCancelWindow(frame, false);
  frame.command(cmd::restoreMinimal);
}

}  // namespace zorad::shots
