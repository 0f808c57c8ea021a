#include "case/case_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "case/differential.h"
#include "inference/propagation.h"
#include "case/kb_reset.h"
#include "kb/le_bytes.h"
#include "kb/format.h"
#include "case/case_context.h"
#include "kb/value_range.h"

namespace zorad {

// --- the case record ---

bool resetCase(CaseContext& s, bool clearFindings) { return resetKnowledgeBase(s, clearFindings); }

std::int16_t ageFromText(const std::string& text) {
  // The field holds at most 8 characters; an age beyond the 16-bit range is kept at its largest
  // value rather than wrapping to a negative age.
  long age = 0;
  for (std::size_t i = 0; i < text.size() && i < 8; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') break;
    age = age * 10 + (c - '0');
  }
  return static_cast<std::int16_t>(std::min<long>(age, 32767));
}

namespace {

void reportMissing(CaseContext& s, std::initializer_list<std::uint8_t> levels) {
  std::uint8_t entry[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int i = 0;
  for (std::uint8_t b : levels) entry[i++] = b;
  s.messenger.reportUndefinedCode(entry);
}

}  // namespace

void setDemographicFindings(CaseContext& s) {
  KnowledgeBase& kb = s.kb;
  const CaseRecord& r = s.caseRecord;
  if (kb.ageCode >= 0) {
    kb.setCodeStatus(kb.ageCode, status::value);
    kb.setCodeValue(kb.ageCode, static_cast<float>(r.age));
  } else {
    reportMissing(s, {1, 1, 2});
  }
  if (kb.sexCode >= 0)
    kb.setCodeStatus(kb.sexCode, status::notApplicable);
  else
    reportMissing(s, {1, 1, 8});
  if (kb.maleCode >= 0)
    kb.setCodeStatus(kb.maleCode, r.sex == kMale ? status::yes : status::no);
  else
    reportMissing(s, {1, 1, 8, 1});
  if (kb.femaleCode >= 0)
    kb.setCodeStatus(kb.femaleCode, r.sex == kFemale ? status::yes : status::no);
  else
    reportMissing(s, {1, 1, 8, 2});
}

void enterNewCaseDemographics(CaseContext& s, const std::string& name, std::int16_t age,
                              std::int16_t sex, bool critique) {
  CaseRecord& r = s.caseRecord;
  r.patientName = name.substr(0, CaseRecord::kNameLength);
  r.age = age;
  r.sex = sex;
  r.critique = critique;
  applySexRelations(s, sex);
  setDemographicFindings(s);
  buildDemographicLists(s);
}

void changeSex(CaseContext& s, std::int16_t newSex) {
  applySexRelations(s, newSex);
  s.caseRecord.sex = newSex;
}

void changeDemographics(CaseContext& s, const std::string& name, std::int16_t age, std::int16_t sex) {
  CaseRecord& r = s.caseRecord;
  const bool ageChanged = age != r.age;
  const bool sexChanged = sex != r.sex;
  r.patientName = name.substr(0, CaseRecord::kNameLength);
  if (sexChanged) changeSex(s, sex);
  r.age = age;
  r.sex = sex;
  s.propagation.ageCallers.value = static_cast<float>(age);
  s.propagation.sexCallers.value = static_cast<float>(sex);
  setDemographicFindings(s);
  if (ageChanged && sexChanged)
    reevaluateDemographicCallers(s, DemographicLists::both);
  else if (ageChanged)
    reevaluateDemographicCallers(s, DemographicLists::age);
  else if (sexChanged)
    reevaluateDemographicCallers(s, DemographicLists::sex);
  r.modified = true;
}

}  // namespace zorad

namespace zorad {

bool replayFindingListWithCursor(CaseContext& s) {
  bool done;
  {
    WaitCursor wait(s.messenger);
    done = replayFindingList(s);
  }
  refreshDifferential(s);
  return done;
}

}  // namespace zorad
