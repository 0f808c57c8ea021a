// Starting a program from the distribution disk and waiting for it: the program's host path is
// executed directly (never through a shell), without arguments, in the given working folder.
#pragma once

#include <filesystem>

namespace zorad::install {

enum class RunOutcome { ran, notFound, failed };

RunOutcome runAndWait(const std::filesystem::path& program, const std::filesystem::path& workingDir);

}  // namespace zorad::install
