// The simulation side of the program's commands: New (the method dialog and the start of a
// generated case), Show Differential (the program's top disease may then join the working
// hypotheses), Disease->Findings for a selected hypothesis, and opening a saved simulation;
// and the simulation's dialogs given to the user-interface port.
#pragma once

#include <filesystem>

namespace zorad {

class MainFrame;
class QtUiPort;

// Registers the commands with the frame (New on the consultation side stays beginNewCase).
void installSimulationCommands(MainFrame& frame);
// The port's simulation dialogs, owned by the frame.
void installSimulationDialogs(QtUiPort& port, MainFrame& frame);

// New on the simulation side: true when a case is open afterwards (a simulation, or the
// generated case opened on the consultation side for editing); on failure the base menu.
bool newSimulation(MainFrame& frame);

// Opens a simulation file: on the consultation side after asking how (S_OPENOPTS, worded for
// the start-up dialog when fromStartup). True when a case is open afterwards.
bool openSimulationCase(MainFrame& frame, const std::filesystem::path& path, bool fromStartup);

// S_OPENOPTS: 1 as a simulation, 102 as a consultation, 2 Cancel.
int runOpenOptionsDialog(MainFrame& frame, bool fromStartup);

}  // namespace zorad
