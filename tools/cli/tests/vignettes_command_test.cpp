// zorad-cli vignettes on the sample knowledge base: a folder of cases entered by words, with the
// rates overall and per specialty, the must-not-miss cases, the misses (a diagnosis the
// knowledge base lacks among them), the lines whose words found nothing, the calibration, and
// the floors that turn a fallen rate into a failure.
#include <nlohmann/json.hpp>

#include <fstream>

#include "tools/cli/tests/cli_test.h"

namespace {

class VignettesCommand : public zorad::test::CliTest {
protected:
  std::string folder() {
    const auto dir = dir_.path() / "cases";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "infarct.txt") << "age 62\nsex M\nspecialty cardiology\ncritical\n"
                                          "yes words \"pressure-like chest pain\"\n"
                                          "yes words \"chest pain radiating to the left arm\"\n"
                                          "yes words \"diaphoresis\"\nvalue words \"heart rate\" 104 bpm\n"
                                          "expect first \"acute myocardial infarction\"\n";
    std::ofstream(dir / "sarcoid.txt") << "age 30\nsex F\nspecialty pulmonology\nyes words \"cough\"\n"
                                          "yes words \"zzqq\"\nexpect first \"sarco\u00efdosis\"\n";
    std::ofstream(dir / "notes.md") << "not a case\n";
    return dir.string();
  }
  std::string floors(const std::string& text) {
    const auto path = dir_.path() / "set.floors";
    std::ofstream(path) << text;
    return path.string();
  }
};

TEST_F(VignettesCommand, ReportsRatesMissesUnresolvedLinesAndCalibration) {
  const zorad::test::Output r = run("vignettes " + home() + "--json \"" + folder() + "\"");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["total"]["cases"], 2);
  EXPECT_EQ(doc["total"]["first"], 1);
  EXPECT_EQ(doc["total"]["critical"], 1);
  EXPECT_EQ(doc["total"]["criticalTopThree"], 1);
  EXPECT_EQ(doc["specialties"]["cardiology"]["first"], 1);
  EXPECT_EQ(doc["specialties"]["pulmonology"]["first"], 0);
  ASSERT_EQ(doc["misses"].size(), 1u);
  EXPECT_EQ(doc["misses"][0]["file"], "sarcoid.txt");
  EXPECT_EQ(doc["misses"][0]["where"], "not in the knowledge base");
  EXPECT_EQ(doc["misses"][0]["expected"], "\"sarco\u00efdosis\"");  // the file's UTF-8, not encoded again
  ASSERT_EQ(doc["unresolved"].size(), 1u);
  EXPECT_EQ(doc["unresolved"][0], "sarcoid.txt:5: the words \"zzqq\" find nothing");
  const auto& bins = doc["calibration"]["bins"];
  ASSERT_EQ(bins.size(), 10u);
  int counted = 0, right = 0;
  for (const auto& b : bins) {
    counted += b["count"].get<int>();
    right += static_cast<int>(b["observed"].get<double>() * b["count"].get<int>() + 0.5);
  }
  // every listed disease of both cases, and the unlisted right diagnosis of neither (the
  // missing one has no frame to list): one prediction right
  EXPECT_EQ(counted, doc["calibration"]["predictions"].get<int>());
  EXPECT_EQ(right, 1);
  EXPECT_GT(doc["calibration"]["brier"].get<double>(), 0.0);
}

// A condition the patient has beside the diagnosis is right in the calibration, listed or not,
// and changes no rate; one the knowledge base lacks is no prediction, and is reported.
TEST_F(VignettesCommand, ConditionsAlsoPresentAreRightInTheCalibrationOnly) {
  const auto dir = dir_.path() / "also";
  std::filesystem::create_directories(dir);
  const std::string infarct = "age 62\nsex M\nyes words \"pressure-like chest pain\"\nyes words \"diaphoresis\"\n"
                              "expect first \"acute myocardial infarction\"\n";
  auto calibration = [&](const std::string& extra) {
    std::ofstream(dir / "infarct.txt") << infarct << extra;
    const zorad::test::Output r = run("vignettes " + home() + "--json \"" + dir.string() + "\"");
    EXPECT_EQ(r.status, 0) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["total"]["first"], 1);
    EXPECT_TRUE(doc["errors"].empty()) << doc["errors"];
    int right = 0;
    for (const auto& b : doc["calibration"]["bins"])
      right += static_cast<int>(b["observed"].get<double>() * b["count"].get<int>() + 0.5);
    return std::pair{doc["calibration"]["predictions"].get<int>(), right};
  };
  const auto [predictions, right] = calibration("");
  EXPECT_EQ(right, 1);
  const auto [withAlso, rightWithAlso] =
      calibration("also \"congestive heart failure\"\nalso \"congestive heart failure\"\nalso \"no such disease\"\n");
  EXPECT_EQ(rightWithAlso, 2);
  const auto reported = nlohmann::json::parse(run("vignettes " + home() + "--json \"" + dir.string() + "\"").out);
  ASSERT_EQ(reported["unresolved"].size(), 1u);  // a misspelt name is told, not dropped unseen
  EXPECT_EQ(reported["unresolved"][0], "infarct.txt:8: also: no disease of the knowledge base is named \"no such disease\"");
  EXPECT_LE(withAlso, predictions + 1);  // unlisted, it is added once as a prediction of nothing
  std::ofstream(dir / "infarct.txt") << infarct << "also congestive\n";
  const auto bad = nlohmann::json::parse(run("vignettes " + home() + "--json \"" + dir.string() + "\"").out);
  ASSERT_EQ(bad["errors"].size(), 1u);
  EXPECT_NE(bad["errors"][0].get<std::string>().find("also needs the quoted name of one disease"), std::string::npos);
}

TEST_F(VignettesCommand, FailsOnlyWhenARateFallsBelowItsFloor) {
  const std::string cases = folder();
  EXPECT_EQ(run("vignettes " + home() + "--floors \"" + floors("first 0.5\ntop3-critical 1\n") + "\" \"" + cases + "\"").status, 0);
  const zorad::test::Output low = run("vignettes " + home() + "--floors \"" + floors("# floors\ntop5 0.6\n") + "\" \"" + cases + "\"");
  EXPECT_NE(low.status, 0);
  EXPECT_NE(low.err.find("top5 0.500 is below its floor 0.600"), std::string::npos) << low.err;
  const zorad::test::Output bad = run("vignettes " + home() + "--floors \"" + floors("fastest 0.6\n") + "\" \"" + cases + "\"");
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.err.find("cannot read \"fastest 0.6\""), std::string::npos) << bad.err;
  EXPECT_NE(run("vignettes " + home() + "\"" + (dir_.path() / "none").string() + "\"").status, 0);
}

}  // namespace
