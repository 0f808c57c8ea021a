#include "case/case_record.h"

#include "kb/session.h"

namespace zorad {

// Placeholder until the case record is built.
void clearCaseRecord(Session&) {}

}  // namespace zorad
