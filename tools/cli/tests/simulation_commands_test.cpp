// zorad-cli simulate, student and selftest on the sample knowledge base, with the sample student
// scripts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/cli/tests/cli_test.h"

namespace zorad::test {
namespace {

class SimulationCommands : public CliTest {};

TEST_F(SimulationCommands, SimulateShowsTheHiddenPatientTheSameWayForTheSameSeed) {
  // The disease code is quoted so that the shell passes its brace on unchanged.
  const Output a = run("simulate --home \"" + home_.string() + "\" --seed 5 --disease \"{.1.1\" --json");
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_NE(a.out.find("\"acute myocardial infarction\""), std::string::npos);
  EXPECT_NE(a.out.find("\"answers\""), std::string::npos);
  const Output b = run("simulate --home \"" + home_.string() + "\" --seed 5 --disease \"{.1.1\" --json");
  // The outputs of two separate processes must agree byte for byte, so nothing but the seed and
  // the arguments may influence the simulated patient.
  EXPECT_EQ(a.out, b.out);
  // Without --disease the program has to choose one itself, and the text form names it on its
  // first line.
  const Output text = run("simulate --home \"" + home_.string() + "\" --seed 5");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.rfind("disease: ", 0), 0u);
  EXPECT_NE(run("simulate --home \"" + home_.string() + "\" --method 1").status, 0);
}

TEST_F(SimulationCommands, SimulateAsJsonIsDataAloneWithItsTextsTrimmed) {
  // The chest pain of an infarction starts the scoring at once, whose message is no data.
  for (const char* disease : {"{.1.1", "{.3.1", "{.5.2"}) {
    const Output r = run("simulate " + home() + "--seed 3 --disease \"" + disease + "\" --json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << disease;
    const auto doc = nlohmann::json::parse(r.out);
    std::vector<std::string> texts = {doc["disease"]["name"], doc["patient"]["name"], doc["chiefComplaint"]};
    for (const auto& a : doc["answers"]) texts.push_back(a["text"]);
    for (const std::string& text : texts) {
      ASSERT_FALSE(text.empty()) << disease;
      EXPECT_NE(text.front(), ' ') << disease << ": \"" << text << "\"";
      EXPECT_NE(text.back(), ' ') << disease << ": \"" << text << "\"";
    }
  }
  // A failure still says why on standard error.
  const Output bad = run("simulate " + home() + "--disease \"{.2.3\" --json");
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.err.find("no simulation could be generated"), std::string::npos) << bad.err;
}

TEST_F(SimulationCommands, TheSampleStudentScriptsRunThroughTheFlow) {
  // Copied, so that the case a script saves lands beside the copy.
  const auto scripts = dir_.path() / "students";
  // The copy goes into the scratch folder of this test, next to the home.
  std::filesystem::copy(sampleKbSource() / "students", scripts);
  for (const char* name : {"chest_pain.txt", "two_hypotheses.txt"}) {
    const Output r = run("student --home \"" + home_.string() + "\" --seed 7 \"" + (scripts / name).string() + "\"");
    ASSERT_EQ(r.status, 0) << name << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find("final report:"), std::string::npos) << name;
    EXPECT_NE(r.out.find("%)"), std::string::npos) << name;  // scored answers
  }
  // The loop looks only for what both scripts share. The chest pain script is run once more with
  // the same seed for the two texts expected of it alone.
  const Output chest = run("student --home \"" + home_.string() + "\" --seed 7 \"" + (scripts / "chest_pain.txt").string() + "\"");
  EXPECT_NE(chest.out.find("Congratulations!"), std::string::npos);
  EXPECT_NE(chest.out.find("HINT"), std::string::npos);
  const Output bad = run("student --home \"" + home_.string() + "\" \"" + caseFile("start {.1.1\nfly away\n") + "\"");
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.err.find(":2: unknown line"), std::string::npos) << bad.err;
}

// A script that starts no simulation is refused: nothing was solved. A folder is no script.
TEST_F(SimulationCommands, AStudentScriptThatStartsNothingIsRefused) {
  std::ofstream(dir_.path() / "comment.txt") << "# only a comment\n\n";
  struct Case {
    std::string script;
    const char* error;
  } cases[] = {
      {dir_.path().string(), "it is a folder, not a file"},
      {caseFile(""), "the script starts no simulation"},
      {(dir_.path() / "comment.txt").string(), "the script starts no simulation"},
  };
  for (const Case& c : cases) {
    const Output r = run("student " + home() + "\"" + c.script + "\"");
    EXPECT_EQ(WEXITSTATUS(r.status), 2) << c.script;
    EXPECT_EQ(r.out.find("Case solved"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
}

TEST_F(SimulationCommands, TheStudentSeesChargesInDollarsTheProgramsBestItemAndPlainTexts) {
  const Output r = run("student " + home() + "--seed 7 \"" +
                       caseFile("start {.1.1\nhypothesis {.1.1\nexplain\nask 12.1\nask 11.1\nask 7.4\nend\n") + "\"");
  ASSERT_EQ(r.status, 0) << r.err;
  // The radiograph's charge as dollars, where its square root used to stand; the program's item
  // by name; the evidence as a percentage.
  EXPECT_NE(r.out.find("your best request: chest radiograph can raise"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(", cost $120 ."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Zorad's best item: presenting symptoms chest pain"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("evidence before 15%\n"), std::string::npos) << r.out;
  // The report counts what the tests cost without any window: radiograph, tracing and troponin.
  EXPECT_NE(r.out.find("    Cumulative charge for tests/procedures is $ 230.\n"), std::string::npos) << r.out;
  // A test with an abnormal result is no "NORM-" heading; a normal one still is.
  EXPECT_EQ(r.out.find("NORM- 12-lead electrocardiogram"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("NORM- cardiac troponin"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("NORM- chest radiograph."), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("==="), std::string::npos) << r.out;
  // The script's end ends the case: the debrief follows the report.
  const std::size_t debrief = r.out.find("\n  DEBRIEF\n");
  ASSERT_NE(debrief, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Your requests (3 questions, $230):", debrief), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Zorad's best-information work-up of the same patient (", debrief), std::string::npos);
  EXPECT_NE(r.out.find("  Illness script of acute myocardial infarction", debrief), std::string::npos);
}

TEST_F(SimulationCommands, SelftestPrintsTheSameTableForAnyNumberOfJobs) {
  const std::string base = "selftest --home \"" + home_.string() + "\" --per-disease 2 --seed 4";
  const Output one = run(base + " --jobs 1");
  const Output four = run(base + " --jobs 4");
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, four.out);
  EXPECT_NE(one.out.find("Total"), std::string::npos);
  const Output json = run(base + " --json");
  EXPECT_NE(json.out.find("\"total\""), std::string::npos);
  // The calibration of the final differentials: every patient's disease is one right
  // prediction, whether ranked or not, and the table shows the bins and the Brier score.
  const auto doc = nlohmann::json::parse(json.out);
  int right = 0, counted = 0;
  for (const auto& b : doc["calibration"]["bins"]) {
    counted += b["count"].get<int>();
    right += static_cast<int>(b["observed"].get<double>() * b["count"].get<int>() + 0.5);
  }
  EXPECT_EQ(right, doc["total"]["patients"].get<int>());
  EXPECT_EQ(counted, doc["calibration"]["predictions"].get<int>());
  EXPECT_NE(one.out.find("Brier score"), std::string::npos) << one.out;
}

TEST_F(SimulationCommands, SelftestDrawsOutsideFindingsAtBaseRatesUnlessToldToLeaveThemUnknown) {
  const std::string base = "selftest --home \"" + home_.string() + "\" --per-disease 2 --seed 4 --jobs 2";
  const Output byDefault = run(base);
  const Output baseRate = run(base + " --outside base-rate");
  const Output unknown = run(base + " --outside unknown");
  ASSERT_EQ(unknown.status, 0) << unknown.err;
  EXPECT_EQ(byDefault.out, baseRate.out);
  EXPECT_NE(unknown.out, baseRate.out);
  const Output wrong = run(base + " --outside sometimes");
  EXPECT_NE(wrong.status, 0);
  EXPECT_NE(wrong.err.find("sometimes"), std::string::npos) << wrong.err;
}

}  // namespace
}  // namespace zorad::test
