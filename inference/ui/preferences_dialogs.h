// The preference dialogs: PREFS with its three ways on, SIM_PREFS (the simulation settings of
// ZORAD41.PRF), FONT_CHOICE with the font dialog for the two display fonts, and the site prior
// tables and test costs of the Edit menu.
#pragma once

class QWidget;

namespace zorad {

class InferenceFrame;

void runPreferencesDialog(InferenceFrame& frame);
// SIM_PREFS: 1 when OK wrote the preferences, 2 on Cancel.
int runSimulationPreferences(InferenceFrame& frame);
void runFontChoice(InferenceFrame& frame);
// PROBS: make, select or tweak a site prior table.
void runAprioriTablesDialog(InferenceFrame& frame);
// The test-cost editor.
void runCostEditor(InferenceFrame& frame);

}  // namespace zorad
