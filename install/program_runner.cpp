// posix_spawn and waitpid (glibc reports a failed exec from posix_spawn itself). The program's
// own exit status is its business, as it was for the DOS installer: only a program that cannot be
// started counts as a failure.
#include "install/program_runner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

#include "install/interruption.h"

extern char** environ;

namespace zorad::install {

RunOutcome runAndWait(const std::filesystem::path& program, const std::filesystem::path& workingDir) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(program, ec)) return RunOutcome::notFound;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());

  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc == ENOENT) return RunOutcome::notFound;
  if (rc != 0) return RunOutcome::failed;

  // A signal that stops the installer stops the program too; the installer waits for its end.
  int status = 0;
  bool forwarded = false;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return RunOutcome::failed;
    if (interruption() && !forwarded) {
      ::kill(pid, interruption());
      forwarded = true;
    }
  }
  return RunOutcome::ran;
}

}  // namespace zorad::install
