// The run-time switches frame evaluation reads: the evaluation skip mask of the minimal
// differential and the revision flag of propagation. Owned by the Session, so every session
// evaluates on its own.
#pragma once

#include <cstdint>

namespace zorad {

struct FrameEvaluationState {
  // One byte per frame index, or null. While it is set, a bayesian or boolean frame whose byte
  // is nonzero is left exactly as it is by its update (value frames ignore it).
  const std::uint8_t* skipMask = nullptr;
  // Set by propagation while it re-propagates edited findings: an unset threshold item then
  // counts as unknown.
  bool revisionMode = false;
};

}  // namespace zorad
