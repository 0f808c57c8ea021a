#include "platform/installation_dir.h"

#include <cstdlib>
#include <system_error>

#include "platform/host_paths.h"

namespace zorad {

std::filesystem::path currentProgramPath(const char* argv0) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return self;
  if (argv0) return std::filesystem::absolute(argv0, ec);
  return {};
}

InstallationDirChoice findInstallationDirectory(const std::optional<std::string>& option,
                                                const std::filesystem::path& programPath) {
  std::error_code ec;
  if (option && !option->empty())
    return {std::filesystem::absolute(*option, ec), "--home option"};
  if (const char* env = std::getenv("ZORAD_HOME"); env && *env)
    return {std::filesystem::absolute(env, ec), "ZORAD_HOME"};
  auto programDir = programPath.parent_path();
  if (std::filesystem::is_directory(findEntryIgnoringCase(programDir, "ZRDFILES"), ec))
    return {programDir, "program folder"};
  return {programDir.parent_path() / "home", "home beside the program folder"};
}

}  // namespace zorad
