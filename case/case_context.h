// What the case layer works on: the inference engine's context, the minimal differential's
// snapshots, the differential's state, and the simulation's request score counters, which every
// knowledge-base reset clears.
#pragma once

#include "case/differential.h"
#include "case/snapshot.h"
#include "inference/inference_context.h"

namespace zorad {

struct CaseContext : InferenceContext {
  using InferenceContext::InferenceContext;

  SnapshotState snapshot;
  DifferentialState differential;
  // The two data-request score counters and the running score total of a simulation.
  int requestScoreCounters[2] = {0, 0};
  float runningScoreTotal = 0.0f;
};

}  // namespace zorad
