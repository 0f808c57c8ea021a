// Directories, deletes, free space and program runs.
#include "install/disk_operations.h"

#include <unistd.h>

#include <string>

#include "install/program_runner.h"

namespace zorad::install {

// Entering comes first, so an existing directory is not an error. Success sets the current
// directory of the drive the path names, but leaves the current drive as it is.
int createDir(InstallContext& context, std::string_view path) {
  DosDrives& drives = context.drives();
  if (drives.changeDir(path)) return 0;
  if (drives.makeDir(path) && drives.changeDir(path)) return 0;
  return -1;
}

int deleteFile(InstallContext& context, std::string_view path) {
  auto host = context.drives().resolve(path);
  if (!host) return -1;
  // unlink does not remove directories, so a path that names one gives -1, as a missing file does.
  return ::unlink(host->c_str()) == 0 ? 0 : -1;
}

std::uint32_t freeSpace(InstallContext& context, char drive) {
  // A function set in the host replaces the real measurement.
  if (context.host.freeSpace) return context.host.freeSpace(drive);
  return context.drives().freeKilobytes(drive);
}

std::optional<std::filesystem::path> findProgram(const DosDrives& drives, std::string_view dosPath) {
  std::error_code ec;
  if (auto host = drives.resolve(dosPath); host && std::filesystem::is_regular_file(*host, ec))
    return host;
  // The length must exceed 4: a bare ".EXE" would leave an empty path, which resolves to the
  // current directory. "C:\ZORAD\ZORAD.EXE" is tried again as "C:\ZORAD\ZORAD".
  if (dosPath.size() > 4 && sameIgnoringCase(dosPath.substr(dosPath.size() - 4), ".EXE")) {
    auto host = drives.resolve(dosPath.substr(0, dosPath.size() - 4));
    if (host && std::filesystem::is_regular_file(*host, ec)) return host;
  }
  return std::nullopt;
}

int runProg(InstallContext& context, std::string_view path) {
  Console& console = context.console;
  console.clearScreen();
  console.cputs("Running: <" + std::string(path) + ">\n");
  auto program = findProgram(context.drives(), path);
  // Starting at notFound lets a failed lookup share the branch for a program that runAndWait
  // itself does not find.
  RunOutcome outcome = RunOutcome::notFound;
  if (program) {
    // The "Running" line has to be presented before the program takes over the terminal.
    console.terminal().present(console.screen());
    console.terminal().beginProgram();
    outcome = runAndWait(*program, context.drives().currentHostDir());
    console.terminal().endProgram();
  }
  switch (outcome) {
    case RunOutcome::ran:
      return 0;
    case RunOutcome::notFound:
      console.cputs("\r\nCan't find program.");
      return 1;
    case RunOutcome::failed:
      break;
  }
  console.cputs("\r\nCan't run program... Aborting");
  return -1;
}

}  // namespace zorad::install
