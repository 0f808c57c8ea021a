// DOS drives on the Linux host: each drive letter is a host folder, and DOS paths ("C:\ZORAD",
// "A:\SCRIPT.TXT", "ZRDFILES\dcode.zrd") are found below it whatever the case of the host's names.
// The model keeps the DOS current drive and each drive's current directory, so that the process's
// own working directory is never changed. A path that names an unmapped drive or climbs above a
// drive's folder with ".." resolves to nothing, so nothing outside the mapped folders is touched.
//
// A floppy drive's folder can be swapped for a sibling folder named after the disk the installer
// asks for (DISK1, DISK2, ... side by side): that is how a disk is "inserted".
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorad::install {

class DosDrives {
public:
  // Maps a drive letter (either case) onto a host folder.
  void mapDrive(char letter, const std::filesystem::path& folder);
  bool isMapped(char letter) const;
  std::optional<std::filesystem::path> driveFolder(char letter) const;

  char currentDrive() const { return current_; }
  bool setCurrentDrive(char letter);  // false (and no change) for an unmapped drive

  // The host path of a DOS path, or nothing when it lies outside the mapped drives.
  std::optional<std::filesystem::path> resolve(std::string_view dosPath) const;
  // The DOS path of a host path inside a mapped folder ("A:\install"), or nothing.
  std::optional<std::string> toDos(const std::filesystem::path& hostPath) const;

  bool isDirectory(std::string_view dosPath) const;
  bool changeDir(std::string_view dosPath);  // sets that drive's current directory
  bool makeDir(std::string_view dosPath);    // one level; false when it exists or cannot be made
  std::filesystem::path currentHostDir() const;

  // Free kilobytes on the drive's file system (capped to 32 bits), 0 for an unmapped drive.
  std::uint32_t freeKilobytes(char letter) const;

  // Puts the disk named diskName into the drive: the drive's folder becomes the sibling folder of
  // that name when there is one. false when there is none (the drive keeps its disk).
  bool insertDisk(char letter, std::string_view diskName);

private:
  struct Drive {
    std::filesystem::path folder;
    std::vector<std::string> currentDir;  // DOS components below the drive's root
  };
  // The drive and the components a DOS path names, after "." and "..".
  std::optional<std::pair<char, std::vector<std::string>>> parse(std::string_view dosPath) const;

  std::map<char, Drive> drives_;
  char current_ = 'C';
};

// The entry of dir whose name equals name ignoring ASCII case (an exact match first), or dir/name.
std::filesystem::path findIgnoringCase(const std::filesystem::path& dir, std::string_view name);

bool sameIgnoringCase(std::string_view a, std::string_view b);

// The last component of a DOS path ("A:\ZRDFILES\dcode.zrd" gives "dcode.zrd").
std::string dosFileName(std::string_view dosPath);
// Everything before the last "\" ("C:\WINDOWS\ZORAD.GRP" gives "C:\WINDOWS"), "" when none.
std::string dosDirName(std::string_view dosPath);

}  // namespace zorad::install
