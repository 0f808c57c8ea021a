// zorad-cli best-info and minimal on the sample knowledge base: the hypotheses weighed with their
// findings, the winner and what the dialog would offer; the minimal differential's diseases with
// what they explain, and the case restored to what it was after every run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/cli/tests/cli_test.h"

namespace {

using zorad::test::Output;

class BestInfoCommands : public zorad::test::CliTest {
protected:
  std::string sampleCase(const std::string& name) const {
    return (zorad::test::sampleKbSource() / "cases" / (name + ".txt")).string();
  }
};

TEST_F(BestInfoCommands, RanksTheTopOfTheDifferentialAndOffersTheWinnersFindings) {
  const Output text = run("best-info " + home() + sampleCase("pneumonia"));
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("Winner: 123.3.1 community-acquired pneumonia"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Most Useful Information\nHypothesis under consideration: (95%) community-acquired pneumonia"),
            std::string::npos)
      << text.out;

  const Output json = run("best-info --json " + home() + sampleCase("pneumonia"));
  ASSERT_EQ(json.status, 0) << json.err;
  const auto doc = nlohmann::json::parse(json.out);
  ASSERT_GE(doc["hypotheses"].size(), 2u);
  EXPECT_EQ(doc["winner"], "123.3.1");
  EXPECT_EQ(doc["hypotheses"][0]["code"], "123.3.1");
  ASSERT_FALSE(doc["hypotheses"][0]["candidates"].empty());
  ASSERT_EQ(doc["offers"].size(), 1u);
  EXPECT_EQ(doc["offers"][0]["findings"][0]["code"], doc["hypotheses"][0]["candidates"][0]["code"]);
  // Each hypothesis's worth is its best finding's weighted worth; the winner's is the largest.
  for (const auto& h : doc["hypotheses"]) {
    if (h["candidates"].empty()) continue;
    EXPECT_EQ(h["worth"], h["candidates"][0]["itemScore"]);
    EXPECT_LE(h["worth"].get<double>(), doc["hypotheses"][0]["worth"].get<double>());
  }
}

TEST_F(BestInfoCommands, NamedHypothesesAreWeighedAloneAndAWrongNameIsRefused) {
  const Output named = run("best-info --json " + home() + sampleCase("pneumonia") + " 123.1.2");
  ASSERT_EQ(named.status, 0) << named.err;
  const auto doc = nlohmann::json::parse(named.out);
  ASSERT_EQ(doc["hypotheses"].size(), 1u);
  EXPECT_EQ(doc["hypotheses"][0]["code"], "123.1.2");
  EXPECT_EQ(doc["hypotheses"][0]["goal"], "confirm");

  const Output history = run("best-info --json --category history " + home() + sampleCase("pneumonia") + " 123.1.2");
  ASSERT_EQ(history.status, 0) << history.err;
  const auto historyDoc = nlohmann::json::parse(history.out);
  for (const auto& c : historyDoc["hypotheses"][0]["candidates"])
    EXPECT_EQ(c["code"].get<std::string>().substr(0, 2), "1.") << c;

  const Output finding = run("best-info " + home() + sampleCase("pneumonia") + " 1.11.1");
  EXPECT_NE(finding.status, 0);
  EXPECT_NE(finding.err.find("does not name a frame"), std::string::npos) << finding.err;
  const Output category = run("best-info --category lab " + home() + sampleCase("pneumonia"));
  EXPECT_NE(category.status, 0);
}

TEST_F(BestInfoCommands, TheMinimalDifferentialExplainsTheCaseAndRestoresIt) {
  for (const char* name : {"chest_pain", "ketoacidosis", "pneumonia"}) {
    const Output json = run("minimal --json " + home() + sampleCase(name));
    ASSERT_EQ(json.status, 0) << name << ": " << json.err;
    const auto doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(doc["restored"], true) << name;
    ASSERT_FALSE(doc["diseases"].empty()) << name;
    for (const auto& d : doc["diseases"]) EXPECT_FALSE(d["explained"].empty()) << name << " " << d["code"];

    const Output one = run("minimal --json --steps 1 " + home() + sampleCase(name));
    ASSERT_EQ(one.status, 0) << one.err;
    const auto first = nlohmann::json::parse(one.out);
    ASSERT_EQ(first["diseases"].size(), 1u);
    EXPECT_EQ(first["diseases"][0], doc["diseases"][0]) << name << ": the first step is the same alone";
  }
  const Output text = run("minimal " + home() + sampleCase("pneumonia"));
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.rfind("explaining removed findings:\n", 0), 0u) << text.out;
  EXPECT_NE(text.out.find("community-acquired pneumonia (123.3.1)"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Remaining Data: "), std::string::npos);
}

}  // namespace
