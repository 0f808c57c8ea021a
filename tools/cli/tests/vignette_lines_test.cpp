// The case-file lines of the independent vignettes on the sample knowledge base: findings named
// by the words a user types (one plausible line, or a loud failure naming the words and the
// lines), values with units converted into the knowledge base's unit, and the lenient reading
// that sets a bad finding line aside and keeps a diagnosis the knowledge base lacks as a miss.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session.h"
#include "kb/format.h"
#include "tests/support/copied_session.h"
#include "tests/support/sample_kb.h"
#include "tools/cli/case_script.h"

namespace zorad::cli {
namespace {

struct VignetteLines : ::testing::Test {
  void SetUp() override {
    if (!std::filesystem::exists(test::sampleKbHome() / "ZRDFILES" / "dcode.zrd")) GTEST_FAIL() << "the sample knowledge base is not built";
    run = std::make_unique<test::CopiedSession>(test::sampleKbHome());
    ASSERT_TRUE(run->loaded);
  }
  std::string dotted(std::int16_t c) { return dottedDecimal(run->s.kb.codeBytes(c)); }
  std::unique_ptr<test::CopiedSession> run;
};

TEST_F(VignetteLines, WordsFindTheOnePlausibleLine) {
  struct Case {
    const char* line;
    const char* code;  // "" when the line must fail
    const char* error;  // a part of the message
  } cases[] = {
      {"yes words \"chest pain\"", "1.10.1", ""},                 // the symptom, not its details
      {"yes words \"pleuritic chest pain\"", "1.10.1.2", ""},     // the detail carries every word
      {"no words \"SOB\"", "1.10.2", ""},                         // through the word relations
      {"yes words \"fever\"", "1.11.1", ""},                      // the numeric temperature is no yes/no line
      {"value words \"temperature\" 38.5", "6.1.1", ""},
      {"yes words \"zzqq\"", "", "the words \"zzqq\" find nothing"},
      {"yes words \"pain\"", "", "fit 2 lines equally: 1.10.1 \"presenting symptoms chest pain\"; 1.16.1"},
      {"value words \"temperature\" 38 ng/mL", "", "find no measured value in ng/mL"},
  };
  for (const Case& c : cases) {
    CaseScript script;
    std::vector<ScriptError> errors;
    const bool ok = parseCaseScript(run->s, std::string("age 40\n") + c.line + "\n", script, errors);
    if (*c.code) {
      ASSERT_TRUE(ok) << c.line << ": " << (errors.empty() ? "" : errors[0].message);
      ASSERT_EQ(script.findings.size(), 1u) << c.line;
      EXPECT_EQ(dotted(script.findings[0].codeIndex), c.code) << c.line;
    } else {
      ASSERT_FALSE(ok) << c.line;
      ASSERT_EQ(errors.size(), 1u) << c.line;
      EXPECT_EQ(errors[0].line, 2) << c.line;
      EXPECT_NE(errors[0].message.find(c.error), std::string::npos) << c.line << ": " << errors[0].message;
    }
  }
}

TEST_F(VignetteLines, ValuesConvertToTheFindingsUnit) {
  struct Case {
    const char* line;
    float value;  // in the knowledge base's unit; negative when refused
    const char* error;
  } cases[] = {
      {"value 6.1.1 101.3 F", 38.5f, ""},
      {"value 6.1.1 38.5 °C", 38.5f, ""},
      {"value 6.1.4 16 kPa", 120.0f, ""},
      {"value 7.1.2 4.1 mmol/L", 4.1f, ""},             // univalent: mEq/L and mmol/L alike
      {"value 6.1.1 38.5 ng/mL", -1, "6.1.1: ng/mL does not convert to "},
      {"value 6.1.1 38.5 furlongs", -1, "unknown unit \"furlongs\""},
      {"value 6.1.4 -20", -1, "is not a possible value"},
      // the knowledge base's limits lines: a molar mass, a unit of its own, the possible range
      {"value 7.2.1 5.9 mmol/L", 106.3f, ""},
      {"value 7.1.2 19.6 mg/dL", 5.01f, ""},
      {"value 7.1.3 4 mg/dL", -1, "mg/dL does not convert to mEq/L without the finding's molar mass"},
      {"value 6.1.1 50", -1, "50 \xB0" "C is not a possible value (20 to 46)"},
  };
  for (const Case& c : cases) {
    CaseScript script;
    std::vector<ScriptError> errors;
    const bool ok = parseCaseScript(run->s, c.line, script, errors);
    if (c.value >= 0) {
      ASSERT_TRUE(ok) << c.line << ": " << (errors.empty() ? "" : errors[0].message);
      EXPECT_NEAR(script.findings.at(0).value, c.value, 0.05) << c.line;
    } else {
      ASSERT_FALSE(ok) << c.line;
      EXPECT_NE(errors.at(0).message.find(c.error), std::string::npos) << c.line << ": " << errors[0].message;
    }
  }
}

TEST_F(VignetteLines, AValueFarOutsideTheUsualRangeIsWarnedOf) {
  CaseScript script;
  std::vector<ScriptError> errors;
  ASSERT_TRUE(parseCaseScript(run->s, "value 6.1.1 38.5\nvalue 7.2.1 2000\n", script, errors));
  ASSERT_EQ(script.findings.size(), 2u);
  ASSERT_EQ(script.warnings.size(), 1u);
  EXPECT_EQ(script.warnings[0].line, 2);
  EXPECT_EQ(script.warnings[0].message, "7.2.1: 2000 mg/dL lies far outside the usual range (15 to 1500)");
}

TEST_F(VignetteLines, AVignetteSetsBadLinesAsideAndKeepsAnUnknownDiagnosis) {
  const std::string text =
      "# source: our summary of a textbook presentation\n"
      "specialty cardiology\n"
      "critical\n"
      "yes words \"chest pain\"\n"
      "yes words \"zzqq\"\n"
      "value 6.1.1 38.5 ng/mL\n"
      "yes words \"chest pain\"\n"  // said twice alike: entered once
      "expect first \"takotsubo cardiomyopathy\"\n";
  CaseScript script;
  std::vector<ScriptError> errors;
  ASSERT_TRUE(parseCaseScript(run->s, text, script, errors, ScriptReading::vignette));
  EXPECT_EQ(script.specialty, "cardiology");
  EXPECT_TRUE(script.critical);
  EXPECT_EQ(script.source, "our summary of a textbook presentation");
  ASSERT_EQ(script.findings.size(), 1u);
  ASSERT_EQ(script.unresolved.size(), 2u);
  EXPECT_EQ(script.unresolved[0].line, 5);
  EXPECT_EQ(script.unresolved[1].line, 6);
  ASSERT_EQ(script.expectations.size(), 1u);
  EXPECT_EQ(script.expectations[0].codeIndex, -1);
  ASSERT_TRUE(enterCaseScript(run->s, script));
  const std::vector<std::string> missed = missedExpectations(run->s, script);
  ASSERT_EQ(missed.size(), 1u);
  EXPECT_NE(missed[0].find("not in the knowledge base"), std::string::npos) << missed[0];

  // Read as a consultation the same lines are errors of the file, each with its line.
  CaseScript strict;
  EXPECT_FALSE(parseCaseScript(run->s, text, strict, errors));
  std::vector<int> lines;
  for (const ScriptError& e : errors) lines.push_back(e.line);
  EXPECT_EQ(lines, (std::vector<int>{5, 6, 7, 8}));
}

TEST_F(VignetteLines, AVignetteNamesItsDiagnosisWithoutTheParenthesis) {
  CaseScript script;
  std::vector<ScriptError> errors;
  ASSERT_TRUE(parseCaseScript(run->s, "expect first \"Sepsis\"\n", script, errors, ScriptReading::vignette));
  ASSERT_EQ(script.expectations.size(), 1u);
  EXPECT_EQ(dotted(script.expectations[0].codeIndex), "123.2.2");  // "sepsis (inflammatory response to an infection)"
}

// On the shipped knowledge base, the words people write in notes: British spellings, a grade
// or a positive result the texts leave out, a negative result that answers the test's line no,
// a one-letter word, and a value whose fluid is the blood unless another is named, each finding
// its one line.
TEST(ShippedVignetteLines, NotesWordsFindTheirLine) {
  if (!std::filesystem::exists(test::shippedKbHome() / "ZRDFILES" / "dcode.zrd")) GTEST_FAIL() << "the knowledge base is not built";
  test::CopiedSession run(test::shippedKbHome());
  ASSERT_TRUE(run.loaded);
  struct Case {
    const char* line;
    const char* code;
    float value = codevalue::yes;  // what a yes/no line enters
  } cases[] = {
      {"yes words \"negative pregnancy test\"", "10.2.1", codevalue::no},
      {"no words \"normal EEG\"", "12.17.1", codevalue::yes},
      {"yes words \"retinal haemorrhages\"", "6.14.3"},
      {"yes words \"severe headache\"", "1.7.1"},
      {"yes words \"ANA positive\"", "14.9.1"},
      {"yes words \"peaked T waves\"", "11.1.9"},
      {"value words \"creatinine\" 2.1 mg/dL", "7.2.2"},
      {"value words \"urine sodium\" 12", "10.3.1"},
      {"value words \"sodium\" 128", "7.1.1"},
      {"value words \"albumin\" 2.8 g/dL", "7.5.6"},
      {"value words \"pH\" 7.21", "9.1.1"},
  };
  for (const Case& c : cases) {
    CaseScript script;
    std::vector<ScriptError> errors;
    const bool ok = parseCaseScript(run.s, std::string("age 40\n") + c.line + "\n", script, errors);
    ASSERT_TRUE(ok) << c.line << ": " << (errors.empty() ? "" : errors[0].message);
    ASSERT_EQ(script.findings.size(), 1u) << c.line;
    EXPECT_EQ(dottedDecimal(run.s.kb.codeBytes(script.findings[0].codeIndex)), c.code) << c.line;
    if (run.s.kb.valueKind(script.findings[0].codeIndex) != 1) {
      EXPECT_EQ(script.findings[0].value, c.value) << c.line;
    }
  }
}

}  // namespace
}  // namespace zorad::cli
