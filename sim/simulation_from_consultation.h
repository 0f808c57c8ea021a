// Turning a consultation into a simulation case: the findings the user selected are shown at
// the start (the chief complaint first), the diseases selected in the differential are the ones
// simulated, and every other finding of the case becomes the hidden patient.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace zorad {

struct SimContext;

constexpr const char* kHighlightComplaint =
    "Please highlight a chief complaint or multiple findings to be shown at simulation startup.";
constexpr const char* kPositiveComplaint = "Please select a chief complaint that is a positive finding.";
constexpr const char* kSelectDiseases = "Please bring up the differential and select disease(s) being simulated.";
constexpr const char* kSevenDiseases = "You may select a maximum of 7 diseases.";
constexpr const char* kBelowThreshold = " has not reached its treatment threshold.  Please add more findings.";

constexpr const char* kChooseChiefComplaint = "Please select (double click) one item as the chief complaint:";
constexpr int kMaxShownFindings = 40;

// The checks in their order, each failing one with its message: something selected, a positive
// chief complaint, one to seven diseases each past its treatment threshold.
bool checkSimulationFromConsultation(SimContext& s, const std::vector<std::int16_t>& shown,
                                     std::int16_t chiefComplaint, const std::vector<std::int16_t>& diseases);

// The checks in their order, then the simulation file. shown: the selected findings (code
// indexes, the chief complaint among them); diseases: frame indexes. False after the message of
// the first check that fails, or when the file could not be written; the consultation is left
// as it was either way.
bool createSimulationFromConsultation(SimContext& s, const std::filesystem::path& path,
                                      const std::vector<std::int16_t>& shown, std::int16_t chiefComplaint,
                                      const std::vector<std::int16_t>& diseases, bool testCase);

}  // namespace zorad
