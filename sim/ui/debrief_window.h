// The debrief window DebriefWClass: the debrief of the simulated case as text, opened when the
// case ends (after the congratulations, or by the student's "End Case and &Debrief"). It is a
// snapshot built when it opens; Print and Print to PDF print it, Export writes it as text.
#pragma once

#include <QWidget>

#include "sim/debrief.h"

class QPlainTextEdit;

namespace zorad {

struct SimContext;
class SimFrame;

class DebriefWindow : public QWidget {
  Q_OBJECT
public:
  // Builds the debrief and opens the window, or brings the open one to the top.
  static DebriefWindow* showFor(SimFrame& frame);
  static DebriefWindow* find(SimFrame& frame);

  QPlainTextEdit* text() const { return edit_; }
  const std::vector<std::string>& lines() const { return lines_; }

  // Print (108) and Print to PDF (111): the debrief's lines.
  Q_INVOKABLE void printContents();
  // Export (110): the debrief as a text file, through the case's save dialog.
  Q_INVOKABLE void exportContents();

private:
  DebriefWindow(SimFrame& frame, std::vector<std::string> lines);

  SimFrame& frame_;
  SimContext& s_;
  std::vector<std::string> lines_;
  QPlainTextEdit* edit_ = nullptr;
};

// Installs "End Case and &Debrief" (311) and opens the debrief the core asks for after the
// congratulations.
void installDebriefCommand(SimFrame& frame);
void openDueDebrief(SimFrame& frame);

}  // namespace zorad
