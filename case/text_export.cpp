#include "case/text_export.h"

#include "case/case_context.h"
#include "case/case_file_io.h"
#include "case/finding_phrasing.h"

namespace zorad {

std::vector<std::string> textExportLines(CaseContext& s, const std::string& complaint) {
  const CaseRecord& r = s.caseRecord;
  std::vector<std::string> lines = {
      "Name: " + r.patientName,
      "Age: " + std::to_string(r.age),
      std::string("Sex: ") + (r.sex == kFemale ? "Female" : "Male"),
      "Patient presents with: ",
      "\t" + complaint,
      "Patient has the following findings: ",
  };
  for (const PatientDataLine& l : patientDataLines(s)) lines.push_back(l.text);
  return lines;
}

bool writeTextExport(CaseContext& s, const std::filesystem::path& path, const std::string& complaint) {
  std::vector<std::uint8_t> bytes;
  for (const std::string& line : textExportLines(s, complaint)) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
  }
  return writeCaseFile(s, path, bytes);
}

bool writeTextExport(CaseContext& s, const std::filesystem::path& path) {
  return writeTextExport(s, path, s.caseRecord.chiefComplaintText);
}

}  // namespace zorad
