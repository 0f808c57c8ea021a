// The one open case.
#pragma once

namespace zorad {

struct Session;

struct CaseRecord {};

// What a new case clears: the finding list, the set-aside findings, the test charge, the
// selected hypothesis and the chief complaint text.
void clearCaseRecord(Session& s);

}  // namespace zorad
