// The ICD9 files: FICD9.EQU, ICD9.KEY or ICD9.TEX replaced, then the codes of every frame looked
// up and printed as the ICD9 window lists and prints them. Input: a byte choosing the file, then
// its content. Seeds: the sample's ICD9 files.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/session.h"
#include "app/startup.h"
#include "case/icd9.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/fake_ui.h"

using namespace zorad;

namespace {

constexpr std::array<const char*, 3> kFiles = {"ICD9/FICD9.EQU", "ICD9/ICD9.KEY", "ICD9/ICD9.TEX"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SampleSession& l = fuzz::sharedSampleSession();
  Session& s = *l.session;
  fuzz::InputReader input(data, size);
  const std::string victim = kFiles[input.byte() % kFiles.size()];
  fuzz::replaceOneOf(l.home, {kFiles.begin(), kFiles.end()}, victim, input.rest());
  for (std::int32_t f = 0; f < s.kb.frameCount; ++f) {
    l.ui.clear();
    Icd9List list;
    if (lookUpIcd9(s, s.kb.frameCodeIndex(static_cast<std::int16_t>(f)), list) ==
        Icd9Lookup::found) {
      icd9PrintLines(list);
      printIcd9List(s, list);
    }
  }
  return 0;
}
