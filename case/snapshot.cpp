#include "case/snapshot.h"

#include "kb/session.h"

namespace zorad {

// Placeholder until the snapshot files are built.
bool testSnapshotDisk(Session& s) {
  s.snapshot.diskUsable = false;
  return false;
}

}  // namespace zorad
