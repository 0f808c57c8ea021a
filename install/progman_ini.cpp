// PROGMAN.INI is read with the installer's line reader (lines of at most 254 characters) and
// rewritten as before + new line + rest, the bytes around the new line untouched. The new text
// goes to a file beside it first, so a failed write leaves the old file whole.
#include "install/progman_ini.h"

#include <cctype>
#include <fstream>
#include <iterator>

#include "install/dos_drives.h"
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
      lastNumber = *number;
      insertAt = buffer.pos;
    } else if (insertAt) {
      break;  // the end of the first run of Group lines
    } else if (!groupsSection && sameIgnoringCase(line, "[Groups]")) {
      groupsSection = buffer.pos;
    }
  }

  std::string entry = "Group" + std::to_string(lastNumber + 1) + "=" + std::string(groupPath) + "\r\n";
  std::size_t at = insertAt ? *insertAt : groupsSection ? *groupsSection : ini.size();
  if (!insertAt && !groupsSection) entry = "[Groups]\r\n" + entry;
  // The line before may end at the end of the file without its line break.
  if (at > 0 && ini[at - 1] != '\n' && ini[at - 1] != '\r') entry = "\r\n" + entry;
  return ini.substr(0, at) + entry + ini.substr(at);
}

int tweakGroupFile(const std::filesystem::path& iniPath, std::string_view groupPath) {
  TextBuffer probe;
  if (readFile(iniPath, probe) != 0) return 1;
  std::ifstream in(iniPath, std::ios::binary);
  if (!in) return 1;
  std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::string updated = insertGroupLine(ini, groupPath);

  std::filesystem::path temporary = iniPath;
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(updated.data(), static_cast<std::streamsize>(updated.size()));
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      return 2;
    }
  }
  std::error_code ec;
  auto permissions = std::filesystem::status(iniPath, ec).permissions();
  if (!ec) std::filesystem::permissions(temporary, permissions, ec);
  std::filesystem::rename(temporary, iniPath, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return 3;
  }
  return 0;
}

}  // namespace zorad::install
