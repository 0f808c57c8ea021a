// The handler does no more than async-signal-safe work: unlink the registered file and store the
// signal number.
#include "install/interruption.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace zorad::install {
namespace {

volatile sig_atomic_t caughtSignal = 0;
// The partial file's path; partialArmed says whether the handler may use it.
char partialPath[4096];
volatile sig_atomic_t partialArmed = 0;

extern "C" void onInterruption(int signal) {
  if (partialArmed) ::unlink(partialPath);
  partialArmed = 0;
  caughtSignal = signal;
}

}  // namespace

void catchInterruptions() {
  struct sigaction action {};
  action.sa_handler = onInterruption;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting key read returns and sees the note
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

int interruption() { return caughtSignal; }

void clearInterruption() { caughtSignal = 0; }

PartialFile::PartialFile(const std::filesystem::path& path) : path_(path) {
  const std::string& text = path_.native();
  partialArmed = 0;
  if (text.size() < sizeof partialPath) {
    std::memcpy(partialPath, text.c_str(), text.size() + 1);
    partialArmed = 1;
  }
}

PartialFile::~PartialFile() {
  partialArmed = 0;
  if (pending_) ::unlink(path_.c_str());
}

void PartialFile::kept() {
  partialArmed = 0;
  pending_ = false;
}

}  // namespace zorad::install
