// Save As with "Create Simulation" ticked: the findings selected in the patient-data window are
// shown at the start, the chief complaint is the first of them or the one picked in SELECT_ONE,
// the diseases selected in the differential are simulated, and S_SAVETYPE makes it a teaching
// or a test case.
#pragma once

#include <filesystem>

namespace zorad {

class SimFrame;

// True when the simulation file was written; every refusal has shown its message.
bool createSimulationFromWindows(SimFrame& frame, const std::filesystem::path& path);

}  // namespace zorad
