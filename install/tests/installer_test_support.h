// Test support for the installer: a scripted terminal that answers key reads from a queue and
// keeps the screen as it was at each read, temporary folders, and distribution disks built in
// them (DISK1, DISK2 side by side, drive C a folder of its own).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "install/console.h"
#include "install/group_file.h"
#include "install/install_context.h"

namespace zorad::install::test {

class TempFolder {
public:
  TempFolder() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("zorad-install-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Lines joined with CR LF, each ended by one, as the installer's files are written.
inline std::string dosText(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (auto line : lines) (out += line) += "\r\n";
  return out;
}

// A terminal whose keys come from a queue. A key queued "ahead" was typed while the installer
// worked: it is what keyWaiting sees. Every other key answers a wait. screens[i] is the screen
// as the installer showed it when it read key i.
class ScriptedTerminal : public Terminal {
public:
  ScriptedTerminal& press(int k) {
    queue_.push_back({k, false});
    return *this;
  }
  ScriptedTerminal& type(std::string_view text) {
    for (char c : text) press(static_cast<unsigned char>(c));
    return *this;
  }
  ScriptedTerminal& pressAhead(int k) {
    queue_.push_back({k, true});
    return *this;
  }

  void present(const Screen& screen) override { shown_ = screen; }
  int readKey() override {
    screens.push_back(shown_);
    if (queue_.empty()) {
      exhausted = true;
      if (++overrun_ > 100) throw std::runtime_error("the installer keeps waiting for keys");
      return key::kEscape;
    }
    const int k = queue_.front().key;
    queue_.pop_front();
    return k;
  }
  bool keyWaiting() override { return !queue_.empty() && queue_.front().ahead; }
  void sound(int hertz, int milliseconds) override { sounds.push_back({hertz, milliseconds}); }
  void beginProgram() override { ++programsRun; }

  const Screen& lastShown() const { return shown_; }
  std::size_t keysLeft() const { return queue_.size(); }
  // The first screen read at a key that shows fragment, or nullptr.
  const Screen* screenShowing(std::string_view fragment) const {
    for (const Screen& s : screens)
      if (s.contains(fragment)) return &s;
    return nullptr;
  }

  std::vector<Screen> screens;
  std::vector<std::pair<int, int>> sounds;
  int programsRun = 0;
  bool exhausted = false;

private:
  struct Press {
    int key;
    bool ahead;
  };
  std::deque<Press> queue_;
  Screen shown_;
  int overrun_ = 0;
};

// A one-item group with a small icon, as a distribution disk carries it.
inline GroupImage sampleGroup() {
  GroupImage image;
  image.header[0] = 'P';
  image.header[1] = 'M';
  image.header[2] = 'C';
  image.header[3] = 'C';
  image.header[group_header::kShowCommand] = 1;
  image.header[group_header::kItemCount] = 1;
  image.header[group_header::kBitsPerPixel] = 4;
  image.header[group_header::kPlanes] = 1;
  image.groupName = "Zorad";
  image.item[item_record::kPosition] = 36;
  image.item[item_record::kIconIndex] = 2;
  image.itemName = "Zorad 4.1";
  image.iconHeader = {0, 0, 0, 0, 32, 0, 32, 0, 4, 0, 1, 4};
  image.andPlane.assign(128, 0xA5);
  image.xorPlane.assign(512, 0x3C);
  return image;
}

inline std::vector<std::uint8_t> sampleGroupFile(std::string_view command = "ZORAD.EXE") {
  return *composeGroupFile(sampleGroup(), command);
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  writeFile(path, std::string(bytes.begin(), bytes.end()));
}

inline void makeExecutable(const std::filesystem::path& path, std::string_view script) {
  writeFile(path, script);
  ::chmod(path.c_str(), 0755);
}

// Distribution disks and a drive C in a temporary folder: A is DISK1, C is "drive-c" holding
// WINDOWS (with SYSTEM and a PROGMAN.INI of six groups).
class DiskSet {
public:
  DiskSet() {
    disk1 = root.path() / "dist" / "DISK1";
    disk2 = root.path() / "dist" / "DISK2";
    driveC = root.path() / "drive-c";
    applications = root.path() / "applications";
    std::filesystem::create_directories(disk1);
    std::filesystem::create_directories(disk2);
    std::filesystem::create_directories(driveC / "WINDOWS" / "SYSTEM");
    writeFile(driveC / "WINDOWS" / "PROGMAN.INI", progmanWithSixGroups());
    host.drives.mapDrive('A', disk1);
    host.drives.mapDrive('C', driveC);
    host.drives.setCurrentDrive('A');
    host.applicationsDir = applications;
    host.freeSpace = [this](char drive) { return drive == 'C' || drive == 'c' ? freeKilobytes : 0; };
  }

  static std::string progmanWithSixGroups() {
    return dosText({"[Settings]", "Window=60 28 565 388 1", "[Groups]", "Group1=C:\\WINDOWS\\MAIN.GRP",
                    "Group2=C:\\WINDOWS\\ACCESSOR.GRP", "Group3=C:\\WINDOWS\\GAMES.GRP",
                    "Group4=C:\\WINDOWS\\STARTUP.GRP", "Group5=C:\\WINDOWS\\APPLICAT.GRP",
                    "Group6=C:\\WINDOWS\\WORD.GRP", "Order= 1 2 3 4 5 6"});
  }

  TempFolder root;
  std::filesystem::path disk1, disk2, driveC, applications;
  std::uint32_t freeKilobytes = 100000;
  InstallerHost host;
};

}  // namespace zorad::install::test
