// Saving a running simulation and reopening a saved one: the running log with its trailer is
// written by the case files; here the score is folded in before writing, and a file's records
// are replayed into a running simulation (the start, the requests and hints, the hypotheses, the
// scores and the hidden patient), so that a reopened simulation goes on where it stopped.
#pragma once

#include <filesystem>

namespace zorad {

struct SimContext;

// Writes the simulation (log, trailer, comments). False when it could not be written.
bool saveSimulation(SimContext& s, const std::filesystem::path& path);

// Reads the file and rebuilds the simulation from it. A file that cannot be read, or whose
// records are damaged, is refused with a message and the open case is left as it was. 1 on
// success.
int openSimulationFile(SimContext& s, const std::filesystem::path& path);

// Opens a simulation file as a consultation: the start, the requests, hints, initial findings
// and the hidden patient entered as findings, descendants of a no left out. 1 on success.
int replaySimulationAsConsultation(SimContext& s, const std::filesystem::path& path);

}  // namespace zorad
