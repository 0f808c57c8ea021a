// The installer program: install [DIRECTORY]. Run it from the first distribution disk.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <csignal>
#include <exception>

#include "install/curses_terminal.h"
#include "install/host_settings.h"
#include "install/installer.h"
#include "install/interruption.h"

namespace {

// The link under /proc gives the real location of the running program, whatever the current folder
// or the way it was started. Only when it cannot be read is argv[0] made absolute, which depends
// on the current folder.
std::filesystem::path ownPath(const char* argv0) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return self;
  return std::filesystem::absolute(argv0, ec);
}

void printUsage() {
  std::puts(
      "usage: install [DIRECTORY]\n"
      "Installs Zorad from the distribution disks (the folders DISK1, DISK2, ... side by side;\n"
      "start the installer from DISK1). DIRECTORY is the DOS path proposed for the installation\n"
      "(default C:\\ZORAD).\n"
      "\n"
      "DOS drives are host folders: ZORAD_DRIVE_A ... ZORAD_DRIVE_Z name them; by default A is\n"
      "the folder of the installer and C the home folder. When the installer asks for a disk,\n"
      "any key but ESC puts the folder of that name beside the current disk into its drive.\n"
      "The desktop entry goes to ZORAD_APPLICATIONS_DIR (default ~/.local/share/applications).");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zorad::install;
  // Answered before the terminal is opened, so the text goes to ordinary standard output.
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    printUsage();
    return 0;
  }
  std::setlocale(LC_ALL, "");
  const auto self = ownPath(argv[0]);
  InstallerHost host = hostFromEnvironment(self);
  std::vector<std::string> args{installerDosPath(host.drives, self)};
  if (argc > 1) args.emplace_back(argv[1]);

  catchInterruptions();
  CursesTerminal terminal;
  std::string why;
  if (!terminal.open(&why)) {
    std::fprintf(stderr, "install: %s\n", why.c_str());
    return 1;
  }
  Console console(terminal);
  // Stays 1 when installerMain throws, so a failure caught below still ends with an error status.
  int rc = 1;
  std::string failure;
  // Nothing may leave main from here by an exception: control has to reach terminal.close below.
  // The message is therefore only stored and printed once the terminal is restored.
  try {
    rc = installerMain(console, host, args);
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown failure";
  }
  // Whatever happened, the terminal is given back before anything else is said.
  terminal.close(console.screen());
  if (!failure.empty()) std::fprintf(stderr, "install: %s; installation aborted\n", failure.c_str());
  if (const int signal = interruption()) {
    std::fprintf(stderr, "install: stopped by signal %d (%s); installation aborted\n", signal,
                 strsignal(signal));
    // The default action must be back before the raise; with onInterruption still in place the
    // signal would merely be noted again and main would return rc. This way the parent process
    // sees an end by that signal.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  return rc;
}
