// The simulation side of the program's commands: New (the method dialog and the start of a
// generated case), Show Differential (the program's top disease may then join the working
// hypotheses), Disease->Findings for a selected hypothesis, and opening a saved simulation;
// and the simulation's dialogs given to the user-interface port.
#pragma once

#include <filesystem>

#include "case/saving.h"

namespace zorad {

class SimFrame;
class QtSimUi;

// Registers the commands with the frame (New on the consultation side stays beginNewCase).
void installSimulationCommands(SimFrame& frame);
// The port's simulation dialogs, owned by the frame.
void installSimulationDialogs(QtSimUi& port, SimFrame& frame);

// New on the simulation side: true when a case is open afterwards (a simulation, or the
// generated case opened on the consultation side for editing); on failure the base menu.
bool newSimulation(SimFrame& frame);

// Opens a simulation file: on the consultation side after asking how (S_OPENOPTS, worded for
// the start-up dialog when fromStartup). True when a case is open afterwards.
bool openSimulationCase(SimFrame& frame, const std::filesystem::path& path, bool fromStartup);

// The dialogs the saving operations ask through, the simulation's with the case's.
SaveDialogs saveDialogsFor(SimFrame& frame);

// S_OPENOPTS: 1 as a simulation, 102 as a consultation, 2 Cancel.
int runOpenOptionsDialog(SimFrame& frame, bool fromStartup);

}  // namespace zorad
