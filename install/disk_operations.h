// The installer's directory, delete, free-space and program-run operations on the mapped drives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "install/install_context.h"

namespace zorad::install {

// Enters the directory, creating it (one level) when it cannot be entered: 0, or -1 when it
// cannot be created.
int createDir(InstallContext& context, std::string_view path);

// The delete call's result: 0, or -1 when the file could not be deleted.
int deleteFile(InstallContext& context, std::string_view path);

// Free kilobytes on the drive (either case), 0 for an invalid drive.
std::uint32_t freeSpace(InstallContext& context, char drive);

// The host file of a DOS program name: the name itself, or without its ".EXE" (host programs
// have no extension). Nothing when neither exists.
std::optional<std::filesystem::path> findProgram(const DosDrives& drives, std::string_view dosPath);

// Clears the screen, shows "Running: <path>" and runs the program without arguments, waiting for
// it: 0 ran, 1 not found, -1 it could not be run (messages shown).
int runProg(InstallContext& context, std::string_view path);

}  // namespace zorad::install
