#include "kb/install_paths.h"

#include "platform/host_paths.h"

namespace zorad {

std::filesystem::path InstallPaths::installPath(std::string_view name) const {
  return resolveDosPath(root_, name);
}

std::filesystem::path InstallPaths::installSubPath(std::string_view dir, std::string_view name) const {
  std::string rel(dir);
  rel += '\\';
  rel += name;
  return resolveDosPath(root_, rel);
}

}  // namespace zorad
