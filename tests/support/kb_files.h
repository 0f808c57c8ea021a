// A small knowledge base written as files, for tests of loading and resetting: four
// demographic codes, a few findings, one bayesian frame with a nested boolean frame, and a
// determined relation. Tests change single bytes of it to show how damage is handled.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zorad::test {

using Bytes = std::vector<std::uint8_t>;

struct KbFiles {
  std::map<std::string, Bytes> files;  // by file name in ZRDFILES
  std::map<std::string, Bytes> wordRelations;  // by file name in WORDRELS

  Bytes& operator[](const std::string& name) { return files[name]; }

  // The small knowledge base described above.
  static KbFiles small();
  // Writes every file into dir/ZRDFILES and dir/WORDRELS (creating them).
  void write(const std::filesystem::path& home) const;
};

// A whole file's bytes (empty when it cannot be read), and a file written with exactly these bytes.
Bytes readBytes(const std::filesystem::path& p);
void writeBytes(const std::filesystem::path& p, const Bytes& bytes);

// A fresh empty folder below the system's temporary folder, removed by the destructor.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

// Copies an installation directory (a built home) into `to`: its knowledge-base folders and
// files, not the scratch files a running program writes there (*.tmp, the simulation log, saved
// .CON and .SIM cases), and without failing on a file that another process removes meanwhile.
// Tests run on such copies, so that none writes into a home that other tests read.
void copyInstallation(const std::filesystem::path& from, const std::filesystem::path& to);

// Indexes of the codes of KbFiles::small(), in table order.
namespace smallkb {
constexpr int age = 0;       // 1.1.2
constexpr int sex = 1;       // 1.1.8
constexpr int male = 2;      // 1.1.8.1
constexpr int female = 3;    // 1.1.8.2
constexpr int fever = 4;     // 2.1
constexpr int cough = 5;     // 2.2
constexpr int xray = 6;      // 7.1
constexpr int pneumonia = 7; // {.1.1 (bayesian)
constexpr int infiltrate = 8;// {.1.2 (boolean, nested)
constexpr int codeCount = 9;
}  // namespace smallkb

}  // namespace zorad::test
