// zorad-cli icd9 and literature on the sample knowledge base: the rows as the windows list
// them, the JSON form, and the answers when nothing is found.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "tools/cli/tests/cli_test.h"

namespace {

using zorad::test::Output;

// The suite only needs its own name; the copied home and the process runner come from the base.
class ReferenceCommands : public zorad::test::CliTest {};

TEST_F(ReferenceCommands, Icd9ListsAFramesCodes) {
  const Output r = run("icd9 " + home() + "123.1.1");
  ASSERT_EQ(r.status, 0) << r.err;
  // 410.01 is listed for the frame although no description goes with it, so the row stays and says
  // so. The JSON form gives null in the same case, as 250.12 shows below.
  EXPECT_EQ(r.out,
            "acute myocardial infarction\n410.01   (text unavailable)\n"
            "410.1     Acute myocardial infarction of other anterior wall\n"
            "410.9     Acute myocardial infarction, unspecified site\n");

  // The single quotes are for the shell, so that the double quotes reach the command and mark a
  // text.
  const Output json = run("icd9 --json " + home() + "'\"diabetes mellitus\"'");
  ASSERT_EQ(json.status, 0) << json.err;
  const auto doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["frame"], "123.4.2");
  ASSERT_EQ(doc["codes"].size(), 3u);
  EXPECT_EQ(doc["codes"][2]["code"], "250.12");
  EXPECT_TRUE(doc["codes"][2]["description"].is_null());

  // A frame without codes is a valid answer: status 0 with a notice on the standard error. A
  // finding in place of a frame is an error with status 1.
  const Output none = run("icd9 " + home() + "123.3.2");
  EXPECT_EQ(WEXITSTATUS(none.status), 0);
  EXPECT_NE(none.err.find("No ICD9 equivalent for this frame was found in the table."), std::string::npos);
  const Output finding = run("icd9 " + home() + "1.11.1");
  EXPECT_EQ(WEXITSTATUS(finding.status), 1);
  EXPECT_NE(finding.err.find("does not name a frame"), std::string::npos);
}

TEST_F(ReferenceCommands, LiteratureListsTheArticlesEveryWordReaches) {
  // The words go in unquoted, so the command receives four arguments and has to join them into one
  // query.
  const Output r = run("literature " + home() + "Chest pain in patients");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Chest pain in the emergency department: who needs admission\nSample A, Teaching B.\n", 0), 0u)
      << r.out;
  const Output json = run("literature --json " + home() + "pain");
  ASSERT_EQ(json.status, 0) << json.err;
  const auto doc = nlohmann::json::parse(json.out);
  ASSERT_EQ(doc.size(), 2u);
  EXPECT_EQ(doc[0]["year"], 1989);
  EXPECT_EQ(doc[1]["lines"].size(), 4u);

  const Output none = run("literature --json " + home() + "zebra");
  EXPECT_EQ(WEXITSTATUS(none.status), 0);
  // With nothing found the standard output still holds a JSON document, the empty array, and the
  // notice goes to the standard error, so the output can be parsed without a special case.
  EXPECT_EQ(nlohmann::json::parse(none.out), nlohmann::json::array());
  EXPECT_NE(none.err.find("Yo!: Keyword not found."), std::string::npos) << none.err;
}

}  // namespace
