#include "platform/host_paths.h"

#include <system_error>

namespace zorad {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::vector<std::string> splitDosPath(std::string_view dosPath) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : dosPath) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

std::filesystem::path findEntryIgnoringCase(const std::filesystem::path& dir, std::string_view name) {
  std::error_code ec;
  std::filesystem::path exact = dir / std::string(name);
  if (std::filesystem::exists(exact, ec)) return exact;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return exact;
  for (const auto& entry : it) {
    if (equalsIgnoringAsciiCase(entry.path().filename().string(), name)) return entry.path();
  }
  return exact;
}

std::filesystem::path resolveDosPath(const std::filesystem::path& base, std::string_view dosPath) {
  std::filesystem::path p = base;
  for (const auto& part : splitDosPath(dosPath)) {
    if (part == ".") continue;
    if (part == "..") {
      p = p.parent_path();
      continue;
    }
    p = findEntryIgnoringCase(p, part);
  }
  return p;
}

}  // namespace zorad
