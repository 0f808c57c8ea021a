// The frame as the case's windows see it: the open case's commands (New, Close, the side
// switch, the save prompt), the patient windows' place beside the differential, the printed
// page's heading and the case folder; and what those windows ask of the layers above, which
// the frame answers (a disease's profile, opening a simulation case).
#pragma once

#include <cstdint>
#include <filesystem>

#include "case/case_context.h"
#include "case/menus.h"
#include "inference/ui/inference_frame.h"
#include "platform/ui/qt_print_device.h"

namespace zorad {

class CaseFrame : public InferenceFrame {
public:
  using InferenceFrame::InferenceFrame;

  CaseContext& session() override = 0;

  // setMenuState, the new menu bar and its enabling.
  virtual void changeMenuState(MenuState state) = 0;

  // The case commands.
  virtual bool confirmDiscard(bool forced) = 0;
  virtual bool closeCase() = 0;
  virtual void switchSide() = 0;
  virtual void beginNewCase() = 0;
  // Saving a case (command 105, and Yes in the save prompt); true when saved.
  virtual bool saveCurrentCase() = 0;

  // Retracts the findings selected in the patient data, as setting them back to open in the
  // change dialog does.
  virtual void retractPatientData() = 0;
  // Places the patient windows on the right of the client area, beside the differential.
  virtual void arrangePatientWindows() = 0;
  virtual int patientWindowsLeft() const = 0;
  // The consultation's differential width: the one the user last gave it, else 258.
  virtual int differentialWidth() const = 0;
  // Makes the patient windows follow the differential's right edge as the user drags it.
  virtual void followDifferential(QMdiSubWindow* diff) = 0;

  // What heads every printed page: the caption of the window printed (a modal dialog's, else
  // the top child's), the patient's name when a case is open, today's date.
  virtual PageHeading printHeading() const = 0;

  // The directory the open and save dialogs start in: the one last used, remembered between
  // runs, at first the user's documents folder for the program.
  virtual std::filesystem::path caseDirectory() const = 0;
  virtual void setCaseDirectory(const std::filesystem::path& dir) = 0;
  // The case's file, as Save wrote it, goes first in File's list of recent cases.
  virtual void noteSavedCase() = 0;

  // The disease profile of a frame (the browser's window, or its ICD9 codes with Alt held).
  virtual void showDiseaseProfile(std::int16_t frameCodeIndex) = 0;
  // Opens a saved simulation (any case file but a .CON); false when it did not open.
  virtual bool openSimulationCase(const std::filesystem::path& path, bool fromStartup) = 0;
};

}  // namespace zorad
