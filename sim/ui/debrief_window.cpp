/*
 * Shows the debrief of a simulated case as read-only text in a child window of the frame, and
 * prints or exports it. The menu command and the check for a due debrief both go through showFor,
 * which raises an open window or builds a new one. The window keeps the lines it was built with,
 * so display, print and export agree even if the session changes later.
 */
#include "sim/ui/debrief_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "sim/sim_context.h"
#include "case/commands.h"
#include "case/print_job.h"
#include "case/saving.h"
#include "sim/ui/simulation_commands.h"
#include "sim/ui/sim_frame.h"
#include "inference/ui/font_mapping.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_classes.h"

namespace zorad {

DebriefWindow::DebriefWindow(SimFrame& frame, std::vector<std::string> lines)
    : frame_(frame), s_(frame.session()), lines_(std::move(lines)) {
  setObjectName(wclass::debrief);
  // Closing destroys the window, so a pointer from showFor or find must not be kept beyond that.
  setAttribute(Qt::WA_DeleteOnClose);
  edit_ = new QPlainTextEdit(this);
  edit_->setObjectName("DebriefText");
  edit_->setReadOnly(true);
  edit_->setFont(toQFont(fontFor(s_.fonts, FontRole::patientRecord)));
  QString text;
  // Reads the member, since the parameter was already moved from in the initializer list.
  for (const std::string& l : lines_) text += toQt(l) + "\n";
  edit_->setPlainText(text);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit_);
}

DebriefWindow* DebriefWindow::find(SimFrame& frame) {
  QMdiSubWindow* sub = frame.findMdiChild(wclass::debrief);
  return sub ? static_cast<DebriefWindow*>(sub->widget()) : nullptr;
}

DebriefWindow* DebriefWindow::showFor(SimFrame& frame) {
  if (QMdiSubWindow* sub = frame.findMdiChild(wclass::debrief)) {
    frame.bringToTop(sub);
    return static_cast<DebriefWindow*>(sub->widget());
  }
  SimContext& s = frame.session();
  // Cleared as the window is made, so that openDueDebrief does not open the same debrief again.
  s.simulation.debriefDue = false;
  DebriefWindow* w;
  {
    WaitCursor wait(s.messenger);
    w = new DebriefWindow(frame, debriefLines(buildDebrief(s)));
  }
  const QSize area = frame.mdi()->viewport()->size();
  // Leaves a margin but keeps a minimum size: a 1000 by 700 viewport gives 920 by 660, and one 300
  // wide gives 240.
  frame.addChild(w, QRect(4, 0, std::max(240, area.width() - 80), std::max(160, area.height() - 40)), "Debrief");
  return w;
}

void DebriefWindow::printContents() { printTextLines(s_, lines_); }

void DebriefWindow::exportContents() {
  const SaveDialogs dialogs = saveDialogsFor(frame_);
  const std::optional<SaveAsChoice> choice = dialogs.saveAs("debrief", ".TXT");
  if (!choice) return;
  std::filesystem::path path = choice->directory / (caseBaseName(choice->name, false) + ".TXT");
  if (std::filesystem::exists(path) && dialogs.fileExists) {
    // Any answer but overwrite abandons the export and leaves the existing file untouched.
    const ExistingFile e = dialogs.fileExists(path.filename().string());
    if (e != ExistingFile::overwrite) return;
  }
  std::string error;
  if (!exportDebrief(path, lines_, &error)) s_.messenger.showInfo(error);
}

void installDebriefCommand(SimFrame& frame) {
  frame.setCommandHandler(cmd::endCaseAndDebrief, [&frame] { DebriefWindow::showFor(frame); });
}

void openDueDebrief(SimFrame& frame) {
  if (frame.session().simulation.debriefDue) DebriefWindow::showFor(frame);
}

}  // namespace zorad
