// Stopping the installer by a signal (SIGTERM, SIGINT, SIGHUP: a kill, a closed terminal). The
// handler only removes the file being written and notes the signal; the installer sees the note
// at its next key read or copy block, aborts the usual way (so the terminal is restored) and then
// ends by the same signal. The state is process-wide because a signal handler can reach nothing
// else.
#pragma once

#include <filesystem>

namespace zorad::install {

// Installs the handlers; call before the terminal is opened, so that ncurses keeps its hands off.
void catchInterruptions();

// The signal that asked the installer to stop, 0 while none did.
int interruption();

// Forgets a caught signal (tests).
void clearInterruption();

// A file being written under a temporary name: a signal removes it, and so does the destructor
// unless the file was kept (renamed into place). One at a time.
class PartialFile {
public:
  explicit PartialFile(const std::filesystem::path& path);
  ~PartialFile();
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The file is in place under its real name: nothing to remove any more.
  void kept();

private:
  std::filesystem::path path_;
  bool pending_ = true;
};

}  // namespace zorad::install
