// The quality check of a knowledge-base source that compiles: what a reviewer of the medical
// content would flag, not what the program would refuse. Findings no frame uses, frames whose
// comment names no source, single findings whose likelihood ratio lies beyond 50 or below 0.02,
// a finding whose false positive ratio differs across frames by more than a factor of three
// without a note on the item, and diseases without ICD9 codes.
#pragma once

#include <vector>

#include "tools/kbc/source_model.h"

namespace zorad::kbc {

// Every warning, at the line to change, in source order; empty when the source is clean.
std::vector<Diagnostic> lintKnowledgeBase(const KbSource& src);

}  // namespace zorad::kbc
