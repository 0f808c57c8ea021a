// Snapshot files of the minimal differential.
#pragma once

namespace zorad {

struct SnapshotState {
  bool diskUsable = false;
};

}  // namespace zorad
