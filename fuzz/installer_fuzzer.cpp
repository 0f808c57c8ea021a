// The installer's files and script: a whole installation from disks laid out as the build's
// distribution (its text files and group file, the programs replaced by small stand-ins), with
// one of INTRO.TXT, SIZES.TXT, SCRIPT.TXT, ZORAD.GRP or the Windows directory's PROGMAN.INI
// replaced by the input. Input: a byte choosing the file, a byte n, n keys for the prompts, then
// the file's content. Once the keys are used up ENTER answers, and after many questions ESC.
// Seeds: the distribution's own files and a PROGMAN.INI as Windows writes it.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "install/console.h"
#include "install/installer.h"

using namespace zorad::install;
namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;

// The distribution as the build assembled it, every file above 64 KB replaced by a stand-in.
const Tree& distribution() {
  static const Tree tree = [] {
    Tree t;
    const fs::path dist = ZORAD_FUZZ_DIST;
    for (fs::recursive_directory_iterator it(dist), end; it != end; ++it) {
      if (!it->is_regular_file()) continue;
      const std::string name = fs::relative(it->path(), dist).generic_string();
      if (it->file_size() > 65536) {
        t[name] = "stand-in for " + name + "\n";
        continue;
      }
      std::ifstream in(it->path(), std::ios::binary);
      t[name] = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    if (t.find("DISK1/SCRIPT.TXT") == t.end()) {
      std::fprintf(stderr, "fuzz: no distribution in %s\n", ZORAD_FUZZ_DIST);
      std::abort();
    }
    t["drive-c/WINDOWS/PROGMAN.INI"] =
        "[Settings]\r\nWindow=60 28 565 388 1\r\n[Groups]\r\nGroup1=C:\\WINDOWS\\MAIN.GRP\r\n"
        "Group2=C:\\WINDOWS\\ACCESSOR.GRP\r\nOrder= 1 2\r\n";
    t["drive-c/WINDOWS/SYSTEM/README"] = "system files\n";
    return t;
  }();
  return tree;
}

constexpr std::array<const char*, 5> kVictims = {"DISK1/SCRIPT.TXT", "DISK1/SIZES.TXT", "DISK1/INTRO.TXT",
                                                 "DISK1/ZORAD.GRP", "drive-c/WINDOWS/PROGMAN.INI"};

void lay(const fs::path& root, const Tree& tree) {
  for (const auto& [name, bytes] : tree) {
    fs::create_directories((root / name).parent_path());
    std::ofstream out(root / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

int keyOf(std::uint8_t b) {
  switch (b % 16) {
    case 6: return key::kEscape;
    case 7: return key::kUp;
    case 8: return key::kDown;
    case 9: return ' ';
    case 10: return key::kBackspace;
    case 11: return '\\';
    case 12: return 'x';
    case 13: return ':';
    case 14: return 'A' + (b >> 4);
    case 15: return '0' + (b >> 4) % 10;
    default: return key::kEnter;
  }
}

class FuzzTerminal : public Terminal {
public:
  explicit FuzzTerminal(std::string_view keys) : keys_(keys) {}
  void present(const Screen&) override {}
  int readKey() override {
    ++reads_;
    if (pos_ < keys_.size()) return keyOf(static_cast<std::uint8_t>(keys_[pos_++]));
    return reads_ < 60 ? key::kEnter : key::kEscape;
  }
  bool keyWaiting() override { return false; }
  void sound(int, int) override {}

private:
  std::string_view keys_;
  std::size_t pos_ = 0;
  int reads_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t pos = 0;
  auto byte = [&] { return pos < size ? data[pos++] : std::uint8_t{0}; };
  const std::string victim = kVictims[byte() % kVictims.size()];
  const std::size_t keyCount = std::min<std::size_t>(byte(), size - pos);
  const std::string_view keys(reinterpret_cast<const char*>(data + pos), keyCount);
  pos += keyCount;
  const std::string content(reinterpret_cast<const char*>(data + pos), size - pos);

  static const fs::path& root = *[] {
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // Never destroyed: the exit handler that removes it runs after the static destructors.
    static const fs::path* r = new fs::path(base / ("zorad-fuzz-install-" + std::to_string(::getpid())));
    std::atexit([] {
      std::error_code e;
      fs::remove_all(*r, e);
    });
    return r;
  }();
  std::error_code ec;
  fs::remove_all(root, ec);
  Tree tree = distribution();
  tree[victim] = content;
  lay(root, tree);

  InstallerHost host;
  host.drives.mapDrive('A', root / "DISK1");
  host.drives.mapDrive('C', root / "drive-c");
  host.drives.setCurrentDrive('A');
  host.applicationsDir = root / "applications";
  host.freeSpace = [](char) { return 100000u; };
  FuzzTerminal terminal(keys);
  Console console(terminal);
  installerMain(console, host, {"A:\\INSTALL"});
  return 0;
}
