// The dialogs of the Cheat menu and of turning a consultation into a simulation case:
// SHOW_FINAL_DX (the simulated diseases, one a line) and S_SAVETYPE (teaching or test case).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace zorad {

// SHOW_FINAL_DX: the heading and the lines in the line controls 3 to 9 (one line in 4; several
// from 4 when fewer than six, else from 3).
void runFinalDiagnosisDialog(QWidget* parent, std::string_view heading, const std::vector<std::string>& lines);

// S_SAVETYPE: 0 for "Teaching Case", 1 for "Test Case", -1 on Cancel.
int runSaveTypeDialog(QWidget* parent);

}  // namespace zorad
