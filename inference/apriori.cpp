#include "inference/apriori.h"

#include "kb/session.h"

namespace zorad {

// Placeholder until the apriori tables are built.
int currentAprioriTable(Session&) { return -1; }
bool applyAprioriTable(Session&, int) { return true; }

}  // namespace zorad
