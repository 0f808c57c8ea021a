#include "kb/install_paths.h"

#include "platform/host_paths.h"

namespace zorad {

std::filesystem::path InstallPaths::installPath(std::string_view name) const {
  return resolveDosPath(root_, name);
}

std::filesystem::path InstallPaths::subFolder(std::string_view dir) const {
  if (auto it = folders_.find(dir); it != folders_.end()) return it->second;
  std::filesystem::path found = resolveDosPath(root_, dir);
  std::error_code ec;
  if (std::filesystem::is_directory(found, ec)) folders_.emplace(std::string(dir), found);
  return found;
}

std::filesystem::path InstallPaths::installSubPath(std::string_view dir, std::string_view name) const {
  return resolveDosPath(subFolder(dir), name);
}

}  // namespace zorad
