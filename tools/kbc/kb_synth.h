// A synthetic knowledge base at the formats' limits, for tests and benchmarks: every table just
// under 65,536 bytes (the texts just under 320,000), frames nested 16 levels deep, every kind of
// frame and item. Built as a source, so it passes every check of a real one.
#pragma once

#include "tools/kbc/source_model.h"

namespace zorad::kbc {

KbSource synthesizeSource();

}  // namespace zorad::kbc
