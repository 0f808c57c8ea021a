// A knowledge base damaged at random bytes is either refused at load with a message or runs a
// consultation to the end: no read outside a table, no crash (the sanitizer build checks the
// reads). Each round damages one file of the compiled sample in a few places.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "app/startup.h"
#include "case/case_record.h"
#include "case/differential.h"
#include "case/explanations.h"
#include "case/finding_phrasing.h"
#include "inference/propagation.h"
#include "kb/descriptions.h"
#include "kb/kb_loader.h"
#include "case/kb_reset.h"
#include "app/session.h"
#include "tests/support/fake_ui.h"
#include "tests/support/kb_files.h"
#include "tests/support/sample_kb.h"

namespace zorad {
namespace {

namespace fs = std::filesystem;

// More rounds with ZORAD_DAMAGE_ROUNDS, for a longer hunt.
const int kRounds = std::getenv("ZORAD_DAMAGE_ROUNDS") ? std::atoi(std::getenv("ZORAD_DAMAGE_ROUNDS")) : 240;

// The compiled sample, or another compiled set named by ZORAD_DAMAGE_FILES (its ZRDFILES folder).
const fs::path kSampleFiles = std::getenv("ZORAD_DAMAGE_FILES")
                                  ? fs::path(std::getenv("ZORAD_DAMAGE_FILES"))
                                  : test::sampleKbHome() / "ZRDFILES";

// Works a case through everything that reads the tables: answers to a spread of findings,
// propagation, the differential, both explanations and the patient data. The patient is of the
// given sex (the letter); excluded counts the rounds in which that sex was entered and excluded
// some finding.
void workACase(Session& s, std::mt19937& rng, std::int16_t sex, int& excluded) {
  ASSERT_TRUE(resetKnowledgeBase(s, true));
  enterNewCaseDemographics(s, "Damaged", 50, sex, false);
  const std::int16_t own = sex == kMale ? s.kb.maleCode : s.kb.femaleCode;
  if (own >= 0 && s.kb.codeStatus(own) == status::yes)
    for (std::int16_t c = 0; c < s.kb.codeCount; ++c)
      if (s.kb.codeStatus(c) == status::notApplicable && c != s.kb.sexCode) {
        ++excluded;
        break;
      }
  const std::int32_t codes = s.kb.codeCount;
  for (int k = 0; k < 25 && codes > 0; ++k) {
    auto c = static_cast<std::int16_t>(rng() % static_cast<unsigned>(codes));
    if (s.kb.isFrameCode(c)) continue;
    const bool numeric = s.kb.valueKind(c) == 1;
    const float value = numeric ? static_cast<float>(rng() % 500) / 10.0f : (rng() % 2 ? codevalue::yes : codevalue::no);
    recordFinding(s, c, value, numeric ? AnswerClass::Value : (value == codevalue::yes ? AnswerClass::Yes : AnswerClass::No));
  }
  propagateFindings(s);
  refreshDifferential(s);
  buildDifferentialRows(s, true);
  for (std::int32_t f = 0; f < s.kb.frameCount; ++f)
    explainDiseaseRows(s, s.kb.frameCodeIndex(static_cast<std::int16_t>(f)));
  std::vector<ExplainLine> lines;
  for (std::int32_t c = 0; c < codes; c += 7) explainFindingLines(s, static_cast<std::int16_t>(c), lines);
  patientDataLines(s);
  replayFindingList(s);
}

TEST(DamagedKnowledgeBase, IsRefusedOrRunsWithoutFault) {
  if (!fs::exists(kSampleFiles / "dcode.zrd")) FAIL() << "the sample knowledge base is not built";
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(kSampleFiles))
    if (fs::file_size(e.path()) > 0) files.push_back(e.path().filename());
  std::sort(files.begin(), files.end());

  std::mt19937 rng(20261222);
  int refused = 0, ran = 0;
  int excludedMale = 0, excludedFemale = 0;
  for (int round = 0; round < kRounds; ++round) {
    test::TempDir home;
    fs::copy(kSampleFiles, home.path() / "ZRDFILES");
    const fs::path victim = home.path() / "ZRDFILES" / files[round % files.size()];
    test::Bytes bytes = test::readBytes(victim);
    const int hits = 1 + static_cast<int>(rng() % 6);
    for (int h = 0; h < hits; ++h) bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
    test::writeBytes(victim, bytes);

    test::FakeUi ui;
    Session s(ui, home.path());
    SCOPED_TRACE(victim.filename().string() + ", round " + std::to_string(round));
    if (std::getenv("ZORAD_TRACE_DAMAGE")) std::fprintf(stderr, "round %d %s\n", round, victim.filename().c_str());
    if (!startUp(s)) {
      EXPECT_FALSE(ui.messages.empty()) << "a refused load says why";
      ++refused;
      continue;
    }
    ++ran;
    const bool male = rng() % 2 == 0;
    workACase(s, rng, male ? kMale : kFemale, male ? excludedMale : excludedFemale);
  }
  EXPECT_GT(ran, 0);
  EXPECT_GT(refused, 0);
  // Both sexes' exclusions ran.
  EXPECT_GT(excludedMale, 0);
  EXPECT_GT(excludedFemale, 0);
}

}  // namespace
}  // namespace zorad
