// A session started as the program starts, on a fresh copy of a built installation directory
// (the sample or the shipped home), so that what it writes there (snapshots, the simulation log,
// the linked word relations) stays its own while other tests read the build's home.
#pragma once

#include <filesystem>

#include "app/session.h"
#include "app/startup.h"
#include "tests/support/fake_ui.h"
#include "tests/support/kb_files.h"

namespace zorad::test {

struct CopiedSession {
  explicit CopiedSession(const std::filesystem::path& home) : s(ui, copied(home)) { loaded = startUp(s); }

  TempDir dir;
  FakeUi ui;
  Session s;
  bool loaded = false;

private:
  std::filesystem::path copied(const std::filesystem::path& home) {
    copyInstallation(home, dir.path());
    return dir.path();
  }
};

}  // namespace zorad::test
