// Drive letters onto host folders.
#include "install/dos_drives.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <limits>

namespace zorad::install {
namespace {

// toupper is undefined for negative values, which a plain char above 0x7F can have; hence the
// cast.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal reads as many characters from b
  // as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return upper(x) == upper(y);
         });
}

std::filesystem::path findIgnoringCase(const std::filesystem::path& dir, std::string_view name) {
  std::error_code ec;
  std::filesystem::path exact = dir / std::string(name);
  // The link itself is examined, not its target, so a dangling symbolic link counts as an existing
  // entry.
  if (std::filesystem::symlink_status(exact, ec).type() != std::filesystem::file_type::not_found &&
      !ec)
    return exact;
  // A folder that is missing or cannot be read ends the loop at once through ec. The path returned
  // then keeps the caller's spelling, which is how a file yet to be created gets its name.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (sameIgnoringCase(it->path().filename().string(), name)) return it->path();
  return exact;
}

std::string dosFileName(std::string_view dosPath) {
  // The colon counts as a cut, so "A:SCRIPT.TXT" gives "SCRIPT.TXT". A path that ends in a
  // separator gives "".
  auto cut = dosPath.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? dosPath : dosPath.substr(cut + 1));
}

std::string dosDirName(std::string_view dosPath) {
  auto cut = dosPath.find_last_of('\\');
  return cut == std::string_view::npos ? std::string() : std::string(dosPath.substr(0, cut));
}

void DosDrives::mapDrive(char letter, const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(folder, ec).lexically_normal();
  if (ec) absolute = folder;
  // "/mnt/DISK1/" normalizes with an empty last component. It is cut to "/mnt/DISK1" so that
  // insertDisk, which takes the parent to find sibling disks, gets "/mnt" and not the disk folder
  // itself.
  if (!absolute.has_filename() && absolute.has_parent_path() && absolute != absolute.root_path())
    absolute = absolute.parent_path();
  // Mapping a letter again also puts its current directory back to the root.
  drives_[upper(letter)] = Drive{absolute, {}};
}

bool DosDrives::isMapped(char letter) const { return drives_.count(upper(letter)) != 0; }

std::optional<std::filesystem::path> DosDrives::driveFolder(char letter) const {
  auto it = drives_.find(upper(letter));
  if (it == drives_.end()) return std::nullopt;
  return it->second.folder;
}

bool DosDrives::setCurrentDrive(char letter) {
  if (!std::isalpha(static_cast<unsigned char>(letter)) || !isMapped(letter)) return false;
  current_ = upper(letter);
  return true;
}

// Works on text alone and never looks at the host. Nothing comes back for a prefix that is not a
// letter, an unmapped drive, or a ".." above the root.
std::optional<std::pair<char, std::vector<std::string>>> DosDrives::parse(
    std::string_view dosPath) const {
  char letter = current_;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    if (!std::isalpha(static_cast<unsigned char>(dosPath[0]))) return std::nullopt;
    letter = upper(dosPath[0]);
    dosPath.remove_prefix(2);
  }
  auto drive = drives_.find(letter);
  if (drive == drives_.end()) return std::nullopt;
  std::vector<std::string> parts;
  // Without a leading separator the path continues from that drive's own current directory:
  // "A:FILE" starts in A's directory even while C is current.
  if (dosPath.empty() || !isSeparator(dosPath.front())) parts = drive->second.currentDir;
  std::size_t start = 0;
  // With currentDir {ZORAD}, "..\WINDOWS" pops ZORAD and adds WINDOWS, while "..\.." fails at its
  // second part. Empty parts, from doubled or trailing separators, are skipped.
  while (start <= dosPath.size()) {
    std::size_t end = start;
    while (end < dosPath.size() && !isSeparator(dosPath[end])) ++end;
    std::string_view part = dosPath.substr(start, end - start);
    if (part == "..") {
      if (parts.empty()) return std::nullopt;  // above the drive's root
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return std::make_pair(letter, std::move(parts));
}

// Matches one component at a time, so each folder's spelling on the host is found before the next
// is looked up in it. Existence is not required: missing components are appended as given.
std::optional<std::filesystem::path> DosDrives::resolve(std::string_view dosPath) const {
  auto parsed = parse(dosPath);
  if (!parsed) return std::nullopt;
  std::filesystem::path host = drives_.at(parsed->first).folder;
  for (const std::string& part : parsed->second) host = findIgnoringCase(host, part);
  return host;
}

std::optional<std::string> DosDrives::toDos(const std::filesystem::path& hostPath) const {
  std::error_code ec;
  // Both sides are made canonical, so links and ".." do not hide that a path lies inside a folder.
  // The weak form also accepts a tail that does not exist yet.
  const auto target = std::filesystem::weakly_canonical(hostPath, ec);
  if (ec) return std::nullopt;
  std::optional<std::string> best;
  std::size_t bestLength = 0;
  for (const auto& [letter, drive] : drives_) {
    auto root = std::filesystem::weakly_canonical(drive.folder, ec);
    if (ec) continue;
    auto rel = target.lexically_relative(root);
    // A relative path that starts with ".." leaves this drive's folder.
    if (rel.empty() || *rel.begin() == "..") continue;
    // With nested mappings the deepest folder wins: for C on /srv and D on /srv/disk, /srv/disk/a
    // is "D:\a". Equal folders keep the first letter.
    if (best && root.string().size() <= bestLength) continue;
    std::string dos(1, letter);
    dos += ":";
    for (const auto& part : rel)
      if (part != ".") dos += "\\" + part.string();
    // The drive's own folder has "." as its relative path, which adds nothing above; it becomes
    // "C:\", not "C:".
    if (dos.size() == 2) dos += "\\";
    best = dos;
    bestLength = root.string().size();
  }
  return best;
}

bool DosDrives::isDirectory(std::string_view dosPath) const {
  auto host = resolve(dosPath);
  std::error_code ec;
  return host && std::filesystem::is_directory(*host, ec);
}

bool DosDrives::changeDir(std::string_view dosPath) {
  auto parsed = parse(dosPath);
  if (!parsed || !isDirectory(dosPath)) return false;
  // Stored only once the directory is known to exist, with the caller's spelling; resolve matches
  // the case again on each use.
  drives_[parsed->first].currentDir = parsed->second;
  return true;
}

bool DosDrives::makeDir(std::string_view dosPath) {
  auto parsed = parse(dosPath);
  // No components means the drive's root, which cannot be made.
  if (!parsed || parsed->second.empty()) return false;
  auto host = resolve(dosPath);
  std::error_code ec;
  // The parent must already exist, which limits this to one level.
  if (!host || !std::filesystem::is_directory(host->parent_path(), ec)) return false;
  return std::filesystem::create_directory(*host, ec) && !ec;
}

std::filesystem::path DosDrives::currentHostDir() const {
  auto host = resolve(".");
  return host ? *host : std::filesystem::path();
}

std::uint32_t DosDrives::freeKilobytes(char letter) const {
  auto folder = driveFolder(letter);
  if (!folder) return 0;
  struct statvfs info {};
  if (statvfs(folder->c_str(), &info) != 0) return 0;
  // Widened before multiplying so that the product does not overflow 32 bits: 1,000 blocks of
  // 4,096 bytes give 4,000 kilobytes. The cap below keeps a huge disk from wrapping round to a
  // small number.
  const unsigned long long kilobytes =
      static_cast<unsigned long long>(info.f_bavail) * info.f_frsize / 1024;
  return static_cast<std::uint32_t>(
      std::min<unsigned long long>(kilobytes, std::numeric_limits<std::uint32_t>::max()));
}

bool DosDrives::insertDisk(char letter, std::string_view diskName) {
  auto it = drives_.find(upper(letter));
  // A name with separators or dots alone could lead away from the sibling folders, so it is
  // refused.
  if (it == drives_.end() || diskName.empty() || diskName == "." || diskName == ".." ||
      diskName.find_first_of("\\/:") != std::string_view::npos)
    return false;
  std::filesystem::path parent = it->second.folder.parent_path();
  std::filesystem::path disk = findIgnoringCase(parent, diskName);
  std::error_code ec;
  if (!std::filesystem::is_directory(disk, ec)) return false;
  it->second.folder = disk;
  // The old disk's directory need not exist on the new one, so the drive starts at its root.
  it->second.currentDir.clear();
  return true;
}

}  // namespace zorad::install
