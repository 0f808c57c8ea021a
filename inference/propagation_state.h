// The state finding entry and propagation keep between calls: the queue's count and position,
// the flags the entering commands set, and the two lazily evaluated demographic caller lists.
// The queue entries themselves live in the session's 3,600-byte work block.
#pragma once

#include <cstdint>

namespace zorad {

// One caller of a demographic code: the item reference and, in the sex list, which of the
// three sex codes it uses (0 the question, 1 male, 2 female).
struct DemographicCaller {
  std::uint8_t ref[4] = {0, 0, 0, 0};
  std::uint8_t which = 0;
};

// Entries [0, pending) have not been evaluated yet; [pending, total) have.
struct DemographicList {
  static constexpr int kCapacity = 300;
  std::int16_t total = 0;
  std::int16_t pending = 0;
  float value = 0.0f;  // the age, or the sex letter as a number
  DemographicCaller entries[kCapacity];
};

struct PropagationState {
  std::int16_t count = 0;     // queue entries
  std::int16_t position = 0;  // the entry being processed
  bool busy = false;
  // Set by the commands that enter data: the next propagation first snapshots every frame's
  // closeness into previousProbabilities (the differential's "Probability Changes").
  bool userAction = false;
  // While the cancel window is shown, Escape cancels a propagation.
  bool cancelWindowShown = false;
  bool cancelled = false;  // the last propagation was cancelled
  // While a case is entered again its finding list stays as it was saved: the family pass of a
  // question answered no marks no entries Removed (those it removed are not replayed, and
  // answers given after it must stay).
  bool replaying = false;
  DemographicList ageCallers;
  DemographicList sexCallers;
};

}  // namespace zorad
