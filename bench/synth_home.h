// The synthetic limit-size knowledge base the benchmarks run on, compiled once per run into a
// temporary folder by zorad-kbc synth.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/kb_files.h"

namespace zorad::bench {

inline const std::filesystem::path& synthHome() {
  static zorad::test::TempDir dir;
  static bool made = [] {
    const std::string cmd = std::string(ZORAD_BIN_DIR) + "/zorad-kbc synth " + dir.path().string() + " > /dev/null";
    return std::system(cmd.c_str()) == 0;
  }();
  if (!made) std::abort();
  return dir.path();
}

}  // namespace zorad::bench
