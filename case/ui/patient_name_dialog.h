// PATIENT_NAME: the patient's name, age and sex, and for a new case whether it is a
// consultation or a critique.
#pragma once

namespace zorad {

class CaseFrame;

// For a new case (openCase false) or the open one; 1 on OK (the case takes the answers),
// 0 on Cancel.
int editDemographics(CaseFrame& frame, bool openCase);

}  // namespace zorad
