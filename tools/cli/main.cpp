// zorad-cli: the program's operations without windows, for scripts, tests and knowledge-base
// authors.
#include <cstdio>
#include <cstring>

#include "tools/cli/commands.h"

namespace {

struct Command {
  const char* name;
  int (*run)(int, char**);
  const char* usage;
};

const Command kCommands[] = {
    {"info", zorad::cli::runInfo, "info [--home DIR]"},
    {"consult", zorad::cli::runConsult, "consult [--home DIR] [--json] CASE"},
    {"explain-finding", zorad::cli::runExplainFinding, "explain-finding [--home DIR] CASE CODE"},
    {"explain-disease", zorad::cli::runExplainDisease, "explain-disease [--home DIR] CASE CODE"},
};

int usage() {
  std::fprintf(stderr, "usage: zorad-cli COMMAND ...\n");
  for (const auto& c : kCommands) std::fprintf(stderr, "  zorad-cli %s\n", c.usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  for (const auto& c : kCommands)
    if (std::strcmp(argv[1], c.name) == 0) return c.run(argc, argv);
  return usage();
}
