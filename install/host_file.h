// Whole files on the host: read without exceptions (a folder, a pipe or a read error is a plain
// failure), and written beside the old version under a temporary name, then renamed over it, so
// that a failed or interrupted write leaves the old file whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorad::install {

// The bytes of a regular file, or nothing.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// The temporary name a file is written under beside its real one.
std::filesystem::path partialPathOf(const std::filesystem::path& path);

// Writes content to path by way of its partial file; the permission bits are kept from the
// old file, or are mode for a new one. false (the old file untouched, no partial file left) on
// failure, a signal during the write included.
bool replaceFile(const std::filesystem::path& path, std::string_view content, unsigned mode = 0644);

}  // namespace zorad::install
