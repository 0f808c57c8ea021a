// The operations on the one open case: its finding list, new cases and their demographics, the
// sex exclusions, the rebuild of the list. The record itself is in kb/case_state.h.
#pragma once

#include <cstdint>
#include <string>

#include "kb/case_state.h"

namespace zorad {

struct CaseContext;
struct CodeRecord;

// The knowledge-base reset with the same flag (clearing the case record when it is set). False
// when the finding states could not be reloaded; nothing further is cleared then.
bool resetCase(CaseContext& s, bool clearFindings);

// Leading-digit integer conversion of the age field (at most 8 characters; "abc" gives 0).
std::int16_t ageFromText(const std::string& text);

// Sets the demographic findings from age and sex: age status 4 with the age as value, sex
// status 5, male and female yes or no. A fixed code the knowledge base lacks is reported.
void setDemographicFindings(CaseContext& s);

// The OK step of the name/age/sex dialog for a new case: stores the patient, applies the sex
// exclusions, sets the demographic findings and fills the two demographic caller lists.
void enterNewCaseDemographics(CaseContext& s, const std::string& name, std::int16_t age,
                              std::int16_t sex, bool critique);

// The OK step for an open case: applies changeSex, writes the new age and sex into the caller
// lists, sets the demographic findings again and re-evaluates the callers of what changed.
void changeDemographics(CaseContext& s, const std::string& name, std::int16_t age, std::int16_t sex);

// The sex exclusions when the patient's sex changes in an open case: findings excluded for the
// new sex leave the list and become not applicable; those of the old sex become open again.
void changeSex(CaseContext& s, std::int16_t newSex);

// replayFindingList with the wait cursor, refreshing the differential afterwards; false when
// cancelled.
bool replayFindingListWithCursor(CaseContext& s);

}  // namespace zorad
