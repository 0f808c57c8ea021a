// What the commands that work on one case share: a case file entered as consult enters it, and
// the consultation printed as consult prints it.
#pragma once

#include <memory>
#include <string>

#include "tools/cli/cli_common.h"

namespace zorad::cli {

struct LoadedCase {
  std::unique_ptr<LoadedSession> loaded;
  Session* s = nullptr;
};

// Loads the knowledge base and enters the case file; the exit code on failure (after printing
// the file's bad lines).
int loadCase(const CommonOptions& options, const char* argv0, const std::string& path, const char* command,
             LoadedCase& out);

// The differential's rows and the patient data, as text or as JSON.
void printConsultation(Session& s, bool json);

}  // namespace zorad::cli
