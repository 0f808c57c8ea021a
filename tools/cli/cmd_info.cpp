#include <cstdio>
#include <string>

#include "tools/cli/cli_common.h"
#include "tools/cli/commands.h"

namespace zorad::cli {

int runInfo(int argc, char** argv) {
  Arguments args;
  std::string error;
  if (!parseArguments(argc, argv, 2, args, error)) {
    std::fprintf(stderr, "zorad-cli info: %s\n", error.c_str());
    return 2;
  }
  auto loaded = openSession(args, argv[0]);
  if (!loaded) return 1;
  const Session& s = *loaded->session;
  const KnowledgeBase& kb = s.kb;
  std::printf("installation directory: %s\n", s.paths.root().string().c_str());
  std::printf("codes: %d\n", kb.codeCount);
  std::printf("item slots: %d\n", kb.slotCount);
  std::printf("frames: %d\n", kb.frameCount);
  std::printf("relation keys: %d\n", kb.relationKeyCount);
  std::printf("top-level frames: %d\n", s.work.topLevelFrameCount);
  std::printf("intermediate frames: %d\n", s.work.intermediateFrameCount);
  std::printf("ageCode: %d\n", kb.ageCode);
  std::printf("sexCode: %d\n", kb.sexCode);
  std::printf("maleCode: %d\n", kb.maleCode);
  std::printf("femaleCode: %d\n", kb.femaleCode);
  return 0;
}

}  // namespace zorad::cli
