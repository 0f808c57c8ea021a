// Host settings.
#include "install/host_settings.h"

#include <cstdlib>

namespace zorad::install {

std::optional<std::string> processEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // A variable set to nothing counts as unset, so the defaults apply to it.
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

InstallerHost hostFromEnvironment(const std::filesystem::path& installerPath,
                                  const Environment& environment) {
  InstallerHost host;
  // The environment goes first; the defaults below fill in A and C only where it named no folder.
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (auto folder = environment(std::string("ZORAD_DRIVE_") + letter))
      host.drives.mapDrive(letter, *folder);

  const auto home = environment("HOME");
  if (!host.drives.isMapped('A')) host.drives.mapDrive('A', installerPath.parent_path());
  if (!host.drives.isMapped('C'))
    host.drives.mapDrive('C', home ? std::filesystem::path(*home) : std::filesystem::current_path());

  if (auto dir = environment("ZORAD_APPLICATIONS_DIR"))
    host.applicationsDir = *dir;
  else if (auto data = environment("XDG_DATA_HOME"))
    host.applicationsDir = std::filesystem::path(*data) / "applications";
  else
    host.applicationsDir =
        (home ? std::filesystem::path(*home) : std::filesystem::current_path()) / ".local" /
        "share" / "applications";

  // This needs the finished drive map, since the path is looked up on the mapped drives. Both
  // forms of the result begin with a drive letter, which dos[0] takes.
  const std::string dos = installerDosPath(host.drives, installerPath);
  host.drives.setCurrentDrive(dos[0]);
  return host;
}

std::string installerDosPath(const DosDrives& drives, const std::filesystem::path& installerPath) {
  if (auto dos = drives.toDos(installerPath)) return *dos;
  // Only the file name is kept: /mnt/disk/INSTALL on no mapped drive becomes A:\INSTALL.
  return "A:\\" + installerPath.filename().string();
}

}  // namespace zorad::install
