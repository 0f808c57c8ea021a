// The snapshot files of the minimal differential: raw copies of the changeable tables and of the
// finding lists, in the installation directory.
#pragma once

namespace zorad {

struct Session;

struct SnapshotState {
  bool diskUsable = false;  // the start-up disk test succeeded
};

// Writes the seven snapshot files once at full size; records and returns whether it worked.
bool testSnapshotDisk(Session& s);

}  // namespace zorad
