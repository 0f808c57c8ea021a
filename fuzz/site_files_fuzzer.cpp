// The files of an installation beside the compiled tables: the keyword dictionary (kwKey.zrd,
// kwtxt.zrd), the apriori tables (CURRENT.APR and the table it names), the preferences
// (ZORAD41.PRF) and the fonts (Fonts.cnf). The first byte picks the file, the rest is its
// content; the start-up reads them all, then keywords are looked up and a short consultation
// runs. Seeds: the sample's own files, and preferences and fonts as the program writes them.
#include <array>
#include <cstdint>
#include <string>

#include "app/session.h"
#include "fuzz/fuzz_support.h"
#include "lexicon/keyword_dictionary.h"

using namespace zorad;

namespace {

constexpr std::array<const char*, 6> kFiles = {"ZRDFILES/kwKey.zrd",    "ZRDFILES/kwtxt.zrd",
                                               "APRITABL/CURRENT.APR",  "APRITABL/TABLE000.APR",
                                               "ZORAD41.PRF",           "Fonts.cnf"};

void lookUpKeywords(Session& s) {
  static std::int16_t hits[kMaxWordHits];
  for (const char* word : {"a", "calf", "chest", "pain", "fever", "criter", "zz", "glucose", "sodium"})
    lookupKeyword(s, word, hits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputReader input(data, size);
  const std::string victim = kFiles[input.byte() % kFiles.size()];
  fuzz::startAndConsult(victim, input.rest(), lookUpKeywords);
  return 0;
}
