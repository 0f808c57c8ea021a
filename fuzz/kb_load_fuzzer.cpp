// The start-up load with one knowledge-base file damaged, then a short consultation. The first
// byte picks the file among the sample's ZRDFILES; the rest of the input is its new content.
// Seeds: each file of the sample as it is.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

using namespace zorad;

namespace {

std::vector<std::string> knowledgeBaseFiles() {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : fuzz::sampleHome())
    if (name.rfind("ZRDFILES/", 0) == 0) names.push_back(name);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::string> files = knowledgeBaseFiles();
  fuzz::InputReader input(data, size);
  const std::string& victim = files[input.byte() % files.size()];
  fuzz::startAndConsult(victim, input.rest());
  return 0;
}
