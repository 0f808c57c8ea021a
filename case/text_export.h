// The plain-text export of a case: the patient, what the patient presents with, and every line
// of the patient-data window in window order, with CR LF line ends.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zorad {

struct CaseContext;

// The export's lines. complaint is what the patient presents with: the chief complaint text in
// a consultation, the name of the displayed chief complaint in a simulation.
std::vector<std::string> textExportLines(CaseContext& s, const std::string& complaint);

// writeTextExport: the lines, each ended by CR LF, written beside any old file and renamed over
// it; false after a message naming the file when it could not be written.
bool writeTextExport(CaseContext& s, const std::filesystem::path& path, const std::string& complaint);
// The same with the case's chief complaint text.
bool writeTextExport(CaseContext& s, const std::filesystem::path& path);

}  // namespace zorad
