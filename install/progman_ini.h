// Registering a group with the Program Manager: a "GroupN=path" line in PROGMAN.INI.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorad::install {

// The group number of a "Group<digits>=" line, or nothing for any other line.
std::optional<int> groupLineNumber(std::string_view line);

// PROGMAN.INI's text with the group registered: "Group<n+1>=<groupPath>" right after the last of
// the first run of consecutive Group lines, n being that line's number. A file without Group
// lines gets "Group1=" after its "[Groups]" line, or a "[Groups]" section at its end. The new
// lines end as the file's own do. A file that registers the group already is returned as it is.
std::string insertGroupLine(const std::string& ini, std::string_view groupPath);

// Reads PROGMAN.INI and rewrites it with the group registered. 0, or nonzero when it cannot be
// read or written (it is then left as it was).
int tweakGroupFile(const std::filesystem::path& iniPath, std::string_view groupPath);

}  // namespace zorad::install
