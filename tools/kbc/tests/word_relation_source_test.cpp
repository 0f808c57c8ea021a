// Word relations in the source language: what the statements accept, what they compile into,
// the dump's keys form compiling back to the same files, and the install replacing a hit list
// linked to an older dictionary.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "kb/le_bytes.h"
#include "lexicon/word_relation_records.h"
#include "tests/support/kb_files.h"
#include "tools/kbc/kb_install.h"
#include "tools/kbc/tests/kbc_test_support.h"
#include "tools/kbc/word_relation_source.h"

namespace zorad::kbc {
namespace {

const char* kRelations =
    "narrower \"lung disease\" : \"pneumonia\", \"pulmonary embolism\"\n"  // 15
    "synonyms \"shortness of breath\", \"dyspnea\" \"SOB\"\n"              // 16
    "synonyms \"fever\", \"pyrexia\"\n";                                  // 17

TEST(WordRelationSource, MalformedStatementsAreReportedAtTheirLine) {
  struct Case {
    const char* line;
    const char* fragment;
  } cases[] = {
      {"synonyms \"fever\"\n", "two terms or more"},
      {"synonyms fever, \"pyrexia\"\n", "expected a quoted term"},
      {"narrower \"lung disease\", \"pneumonia\"\n", "expected: narrower"},
      {"narrower \"lung disease\" :\n", "expected: narrower"},
      {"synonyms \"of the\", \"fever\"\n", "no word that is not a stop word"},
      {"synonyms \"alpha beta gamma delta\", \"fever\"\n", "more than three words"},
      {"synonyms keys \"abcdefghijk\", \"fever\"\n", "longer than 10 characters"},
  };
  for (const Case& c : cases) {
    test::Compiled r = test::compileText(c.line);
    EXPECT_FALSE(r.ok) << c.line;
    ASSERT_EQ(r.diags.size(), 1u) << c.line << r.diags.text();
    EXPECT_EQ(r.diags.list()[0].loc.line, 15) << c.line;
    EXPECT_NE(r.diags.text().find(c.fragment), std::string::npos) << r.diags.text();
  }
}

TEST(WordRelationSource, TermsAreKeyedAndSynonymGroupsComeFirst) {
  test::Compiled r = test::compileText(kRelations);
  ASSERT_TRUE(r.ok) << r.diags.text();
  const Bytes& groups = r.kb.wordRelationFiles.at(relrec::r3Gen);
  // synonyms (head 2, members 3) in source order, then the broader term (1) over its narrower (2).
  std::vector<int> levels;
  for (std::size_t p = 0; p < groups.size(); p += relrec::group) levels.push_back(groups[p]);
  EXPECT_EQ(levels, (std::vector<int>{2, 3, 3, 2, 3, 1, 2, 2}));

  std::string text, error;
  ASSERT_TRUE(dumpWordRelations(r.kb.wordRelationFiles, text, error)) << error;
  EXPECT_EQ(text,
            "\n# Word relations\n"
            "synonyms keys \"short breath\", \"dyspn\", \"sob\"\n"
            "synonyms keys \"fever\", \"pyrex\"\n"
            "narrower keys \"lung diseas\" : \"pneumon\", \"pulmonar embol\"\n");
  // The keys form compiles back to the same files.
  test::Compiled again = test::compileText(text);
  ASSERT_TRUE(again.ok) << again.diags.text();
  EXPECT_EQ(again.kb.wordRelationFiles, r.kb.wordRelationFiles);
}

// A UTF-8 term becomes code page 1252 and is keyed as the dictionary keys a finding's text; the
// entries are in the order the program's search compares them (unsigned bytes), or the program
// refuses every relation at start-up.
TEST(WordRelationSource, TermsWithAccentsAreKeyedPlainAndSortedAsTheProgramReads) {
  test::Compiled r = test::compileText(
      "synonyms \"Sj\u00f6gren syndrome\", \"Sjogren syndrome\", \"sicca\"\n"
      "synonyms \"M\u00e9ni\u00e8re\", \"Meniere\", \"endolymphatic hydrops\"\n");
  ASSERT_TRUE(r.ok) << r.diags.text();
  auto ascending = [](const Bytes& file, std::size_t from, std::size_t size) {
    for (std::size_t at = from + size; at + size <= file.size(); at += size)
      if (std::memcmp(file.data() + at - size, file.data() + at, size) > 0) return false;
    return true;
  };
  EXPECT_TRUE(ascending(r.kb.wordRelationFiles.at(relrec::wEntry), relrec::kHeaderSize, relrec::word));
  EXPECT_TRUE(ascending(r.kb.wordRelationFiles.at(relrec::mwEntry), 0, relrec::phrase));
  std::string text, error;
  ASSERT_TRUE(dumpWordRelations(r.kb.wordRelationFiles, text, error)) << error;
  // An accented letter is keyed plain, as the typed words are: "Sjögren" and "Sjogren" meet.
  EXPECT_NE(text.find("synonyms keys \"sjogren syndrom\", \"sjogren syndrom\", \"sicca\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"menier\", \"menier\""), std::string::npos) << text;
}

TEST(WordRelationSource, TheDumpLeavesOutWhatTheLinkWroteAndNotesWhatItCannotSay) {
  test::Compiled r = test::compileText(kRelations);
  ASSERT_TRUE(r.ok);
  std::string plain, error;
  ASSERT_TRUE(dumpWordRelations(r.kb.wordRelationFiles, plain, error));
  std::map<std::string, Bytes> linked = r.kb.wordRelationFiles;
  le::putS16(linked[relrec::wEntry].data() + relrec::kHeaderSize + relrec::wordInDictionary, 1);
  le::putS16(linked[relrec::mwEntry].data() + relrec::phraseHitCount, 3);
  std::string text;
  ASSERT_TRUE(dumpWordRelations(linked, text, error));
  EXPECT_EQ(text, plain);

  // A members' level the language has no statement for, and links of another set's making.
  std::map<std::string, Bytes> foreign = r.kb.wordRelationFiles;
  foreign[relrec::r3Gen][relrec::group] = 4;
  le::putU16(foreign[relrec::p3Gen].data(), 7);
  ASSERT_TRUE(dumpWordRelations(foreign, text, error));
  EXPECT_NE(text.find("# group levels 2 \"short breath\", 4 \"dyspn\", 3 \"sob\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("# p3Gen.rel differs"), std::string::npos) << text;

  foreign.erase(relrec::p3Gen);
  EXPECT_FALSE(dumpWordRelations(foreign, text, error));
  foreign = r.kb.wordRelationFiles;
  foreign[relrec::mwEntry].pop_back();
  EXPECT_FALSE(dumpWordRelations(foreign, text, error));
}

TEST(WordRelationSource, WithoutRelationsTheFilesAreEmptyAndAnOldHitListGoes) {
  test::Compiled r = test::compileText("");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.kb.wordRelationFiles.at(relrec::wEntry).size(), 4u);
  EXPECT_TRUE(r.kb.wordRelationFiles.at(relrec::r3Gen).empty());

  zorad::test::TempDir home;
  std::filesystem::create_directories(home.path() / "WORDRELS");
  zorad::test::writeBytes(home.path() / "WORDRELS" / "fHits.rel", Bytes(8, 1));
  std::string error;
  ASSERT_TRUE(installKnowledgeBase(r.kb, home.path(), error)) << error;
  EXPECT_FALSE(std::filesystem::exists(home.path() / "WORDRELS" / "fHits.rel"));
  for (const char* name : {relrec::wEntry, relrec::mwEntry, relrec::p3Gen, relrec::r3Gen})
    EXPECT_TRUE(std::filesystem::exists(home.path() / "WORDRELS" / name)) << name;
}

}  // namespace
}  // namespace zorad::kbc
