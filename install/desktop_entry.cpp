// Desktop entry files are UTF-8 key files; string values escape "\" as "\\", and an Exec argument
// is quoted with ", `, $ and \ escaped inside the quotes (before the string escape), "%" as "%%".
#include "install/desktop_entry.h"

#include <array>

#include "install/cp437.h"
#include "install/host_file.h"

namespace zorad::install {
namespace {

// Code page 1252 from 0x80 to 0x9F; the rest of its upper half is Latin-1.
constexpr std::array<char32_t, 32> kAnsi80 = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Rewrites four characters only, so "C:\new" becomes "C:\\new" and a raw line feed becomes the two
// characters \n. A value therefore stays on its own key line whatever it holds.
std::string escapeString(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

}  // namespace

std::string ansiToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    // Control bytes go before any conversion, so a tab or line feed in a group name leaves no
    // trace in the entry.
    if (b < 0x20 || b == 0x7F) continue;
    // Three ranges: ASCII is copied, 0x80 to 0x9F goes through the table, and from 0xA0 the byte
    // is its own code point. Byte 0x80 gives kAnsi80[0], U+20AC; byte 0xE9 gives U+00E9.
    if (b < 0x80)
      out += c;
    else if (b < 0xA0)
      out += utf8Encode(kAnsi80[b - 0x80]);
    else
      out += utf8Encode(b);
  }
  return out;
}

// Escapes in two layers. A $ in the path becomes \$ inside the quotes and \\$ after the string
// escape; a backslash ends up as four.
std::string desktopExecArgument(const std::filesystem::path& program) {
  std::string quoted = "\"";
  for (char c : program.string()) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%')
      quoted += "%%";
    else
      quoted += c;
  }
  quoted += '"';
  // The string escape must come last because a reader undoes it first and then parses the quoting.
  return escapeString(quoted);
}

std::string formatDesktopEntry(const DesktopEntry& entry) {
  std::string out = "[Desktop Entry]\n";
  out += "Type=Application\n";
  out += "Version=1.0\n";
  // Names are ANSI and need converting; the paths below are host strings and are only escaped.
  out += "Name=" + escapeString(ansiToUtf8(entry.name)) + "\n";
  if (!entry.comment.empty()) out += "Comment=" + escapeString(ansiToUtf8(entry.comment)) + "\n";
  out += "Exec=" + desktopExecArgument(entry.program) + "\n";
  out += "Path=" + escapeString(entry.workingDir.string()) + "\n";
  if (!entry.icon.empty()) out += "Icon=" + escapeString(entry.icon.string()) + "\n";
  out += "Terminal=false\n";
  out += "Categories=Education;Science;MedicalSoftware;\n";
  return out;
}

std::filesystem::path desktopEntryPath(const std::filesystem::path& applicationsDir,
                                       std::string_view fileStem) {
  return applicationsDir / (std::string(fileStem) + ".desktop");
}

bool writeDesktopEntry(const std::filesystem::path& applicationsDir, std::string_view fileStem,
                       const DesktopEntry& entry) {
  std::error_code ec;
  // A folder that already exists is no error here.
  std::filesystem::create_directories(applicationsDir, ec);
  if (ec) return false;
  return replaceFile(desktopEntryPath(applicationsDir, fileStem), formatDesktopEntry(entry));
}

}  // namespace zorad::install
