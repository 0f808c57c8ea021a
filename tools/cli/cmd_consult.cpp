#include <cstdio>

#include "tools/cli/commands.h"

namespace zorad::cli {

// Placeholder until the consultation is built.
int runConsult(int, char**) {
  std::fprintf(stderr, "zorad-cli: consult is not available yet\n");
  return 2;
}
int runExplainFinding(int, char**) { return runConsult(0, nullptr); }
int runExplainDisease(int, char**) { return runConsult(0, nullptr); }

}  // namespace zorad::cli
