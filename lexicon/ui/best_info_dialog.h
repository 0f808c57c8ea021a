// BESTINFO: the findings best information offers ("Most Useful Information", or "Hypothesis-
// based Data Entry"), answered in the same owner-drawn list as SELECTDATA.
#pragma once

#include <vector>

#include "lexicon/lexicon_ui.h"

namespace zorad {

class LexiconFrame;

// True for Process with the answers given (open lines are not listed), false for Exit.
bool runBestInfoDialog(LexiconFrame& frame, const FindingOffer& offer, std::vector<OfferedAnswer>& answers);

}  // namespace zorad
