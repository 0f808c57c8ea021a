// The case-file dialogs: OPEN (drives, directories and case files of the current directory),
// SAVE_AS (the name, the extension label, "Create Simulation") and FILE_EXISTS, and the Open,
// Save, Save As and Export commands that run them over the case files' operations.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "case/saving.h"

namespace zorad {

class CaseFrame;

// OPEN: the path chosen, nothing on Cancel.
std::optional<std::filesystem::path> runOpenDialog(CaseFrame& frame);
// SAVE_AS with the proposed name and the extension label; createSimulation shows the box.
std::optional<SaveAsChoice> runSaveAsDialog(CaseFrame& frame, const std::string& proposed, const std::string& extension,
                                            bool showCreateSimulation);
ExistingFile runFileExistsDialog(CaseFrame& frame, const std::string& name);

// The dialogs the saving operations ask through, but for the simulation's parts (the chief
// complaint shown, writing a simulation, creating one from the windows: saveDialogsFor in
// sim/ui/simulation_commands.h adds them).
SaveDialogs caseSaveDialogs(CaseFrame& frame);

// Command 103: the open dialog, then the case read and its windows shown. True when a case is
// open. From the start-up dialog a simulation's question is worded for it.
bool openCaseCommand(CaseFrame& frame, bool fromStartup = false);
// The case file read and its windows shown, as after the open dialog (from the list of recent
// cases, or the file the program was started on); it goes first among the recent cases.
bool openCaseFile(CaseFrame& frame, const std::filesystem::path& file, bool fromStartup = false);

}  // namespace zorad
