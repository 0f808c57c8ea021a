#include "sim/ui/simulation_from_consultation.h"

#include "sim/sim_context.h"
#include "case/differential.h"
#include "case/finding_phrasing.h"
#include "sim/ui/sim_frame.h"
#include "case/ui/patient_windows.h"
#include "sim/simulation_from_consultation.h"
#include "sim/ui/cheat_dialogs.h"
#include "platform/ui/window_classes.h"

namespace zorad {

bool createSimulationFromWindows(SimFrame& frame, const std::filesystem::path& path) {
  SimContext& s = frame.session();
  std::vector<std::int16_t> shown;
  if (auto* data = qobject_cast<PatientDataWindow*>(frame.findChildWindow(wclass::patientData)))
    for (int row : data->selectedRows()) {
      const std::int16_t c = data->findingAt(row);
      if (c >= 0 && shown.size() < static_cast<std::size_t>(kMaxShownFindings)) shown.push_back(c);
    }
  const std::vector<std::int16_t> diseases = selectedFrames(s);
  if (shown.empty()) return checkSimulationFromConsultation(s, shown, -1, diseases);

  std::int16_t complaint = shown.front();
  if (shown.size() > 1 && diseases.empty()) {
    SelectOneRequest request;
    request.prompt = kChooseChiefComplaint;
    std::vector<std::int16_t> positive;
    for (std::int16_t c : shown)
      if (s.kb.codeStatus(c) == status::yes) {
        positive.push_back(c);
        request.rows.push_back(findingName(s, c));
      }
    // With no positive finding among them there is nothing to pick from.
    if (positive.empty()) return checkSimulationFromConsultation(s, shown, -1, diseases);
    const int row = s.ui.runSelectOneDialog(request);
    if (row < 0 || row >= static_cast<int>(positive.size())) return false;
    complaint = positive[static_cast<std::size_t>(row)];
  }
  if (!checkSimulationFromConsultation(s, shown, complaint, diseases)) return false;
  const int type = runSaveTypeDialog(&frame);
  if (type < 0) return false;
  return createSimulationFromConsultation(s, path, shown, complaint, diseases, type == 1);
}

}  // namespace zorad
