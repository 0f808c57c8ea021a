// PROGMAN.INI is read with the installer's line reader (lines of at most 254 characters) and
// rewritten as before + new line + rest, the bytes around the new line untouched. The new text
// goes to a file beside it first, so a failed write leaves the old file whole. A reinstallation
// finds its group registered and adds no second line for it.
#include "install/progman_ini.h"

#include <cctype>

#include "install/dos_drives.h"
#include "install/host_file.h"
#include "install/text_file.h"

namespace zorad::install {

std::optional<int> groupLineNumber(std::string_view line) {
  if (line.substr(0, 5) != "Group") return std::nullopt;
  std::size_t i = 5;
  int number = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && number < 100000)
    number = number * 10 + (line[i++] - '0');
  if (i == 5 || i >= line.size() || line[i] != '=') return std::nullopt;
  return number;
}

std::string insertGroupLine(const std::string& ini, std::string_view groupPath) {
  TextBuffer buffer;
  buffer.text = ini.substr(0, ini.find('\0'));
  std::optional<std::size_t> insertAt;
  std::optional<std::size_t> groupsSection;
  int lastNumber = 0;
  std::string line;
  for (;;) {
    int limit = kProgmanLineLimit;
    if (getNextString(buffer, line, limit) != 0) break;
    if (auto number = groupLineNumber(line)) {
      if (sameIgnoringCase(std::string_view(line).substr(line.find('=') + 1), groupPath)) return ini;
      lastNumber = *number;
      insertAt = buffer.pos;
    } else if (insertAt) {
      break;  // the end of the first run of Group lines
    } else if (!groupsSection && sameIgnoringCase(line, "[Groups]")) {
      groupsSection = buffer.pos;
    }
  }

  const std::string lineBreak(lineBreakOf(ini));
  std::string entry = "Group" + std::to_string(lastNumber + 1) + "=" + std::string(groupPath) + lineBreak;
  std::size_t at = insertAt ? *insertAt : groupsSection ? *groupsSection : ini.size();
  if (!insertAt && !groupsSection) entry = "[Groups]" + lineBreak + entry;
  // The line before may end at the end of the file without its line break.
  if (at > 0 && ini[at - 1] != '\n' && ini[at - 1] != '\r') entry = lineBreak + entry;
  return ini.substr(0, at) + entry + ini.substr(at);
}

int tweakGroupFile(const std::filesystem::path& iniPath, std::string_view groupPath) {
  auto ini = readWholeFile(iniPath);
  if (!ini) return 1;
  const std::string updated = insertGroupLine(*ini, groupPath);
  if (updated == *ini) return 0;
  return replaceFile(iniPath, updated) ? 0 : 2;
}

}  // namespace zorad::install
