// zorad-cli info: the start-up load, then the counts of the knowledge base and its fixed codes.
#include <cstdio>
#include <memory>

#include "tools/cli/commands.h"

namespace zorad::cli {

namespace {

int runInfo(const CommonOptions& options, const char* argv0) {
  auto loaded = openSession(options, argv0);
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

}  // namespace

void addInfoCommand(CLI::App& app, CliContext& context) {
  auto options = std::make_shared<CommonOptions>();
  CLI::App* command = app.add_subcommand("info", "load the knowledge base and print its counts");
  addHomeOption(command, *options);
  command->callback([options, &context] { context.exitCode = runInfo(*options, context.argv0); });
}

}  // namespace zorad::cli
