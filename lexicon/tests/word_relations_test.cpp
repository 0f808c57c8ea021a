// The word relations over a small knowledge base: the search through synonyms, lay words,
// abbreviations and narrower terms, the grouping of phrases, the link step at start-up (once per
// new keyword dictionary, written beside the old files), and running without relations when
// their files are missing, damaged or cannot be written.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kb/le_bytes.h"
#include "lexicon/keyword_text.h"
#include "lexicon/lexicon_offer.h"
#include "lexicon/relation_search.h"
#include "lexicon/tests/search_fixture.h"
#include "lexicon/word_relation_builder.h"
#include "lexicon/word_relation_records.h"
#include "lexicon/word_relations.h"

namespace zorad {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::item;
using Codes = std::vector<std::string>;

RelationTerm term(std::uint8_t level, const std::string& text) { return {level, keywordKeysOfText(text)}; }

// Synonyms, abbreviations and lay words are one group: a head (2) and its members (3). A broader
// term heads its narrower ones (1 over 2).
std::vector<RelationTerm> relationGroups() {
  return {term(2, "shortness of breath"), term(3, "dyspnea"), term(3, "breathlessness"), term(3, "sob"),
          term(2, "myocardial infarction"), term(3, "heart attack"), term(3, "mi"),
          term(1, "heart disease"), term(2, "myocardial infarction"), term(2, "pericarditis"),
          term(2, "xylophone"), term(3, "zyzzyva")};
}

const std::vector<test::KeyedCode> kFindings = {
    {"1.10.1", "chest pain"},          {"1.10.2", "shortness of breath"}, {"1.10.5", "dyspnea on exertion"},
    {"1.11.1", "fever or chills"},     {"7.4", "troponin"},               {"7.4.1", "elevated troponin"}};

test::KbFixture frames() {
  test::KbFixture kb;
  kb.bayes("{.1.3", "myocardial infarction", 0.01f, {item("7.4.1", 0.9f, 0.05f), item("1.10.1", 0.8f, 0.2f)});
  kb.bayes("{.1.2", "pericarditis", 0.001f, {item("1.10.1", 0.8f, 0.1f)});
  return kb;
}

const std::vector<test::KeyedCode> kFrameTexts = {{"{.1.3", "myocardial infarction"}, {"{.1.2", "pericarditis"}};

fs::path relPath(const test::SearchSession& t, const char* name) { return t.dir.path() / "WORDRELS" / name; }

void writeRelations(const fs::path& home, const std::vector<RelationTerm>& terms = relationGroups()) {
  WordRelationFiles files;
  ASSERT_EQ(buildWordRelationFiles(terms, files), "");
  fs::create_directories(home / "WORDRELS");
  test::writeBytes(home / "WORDRELS" / relrec::wEntry, files.wEntry);
  test::writeBytes(home / "WORDRELS" / relrec::mwEntry, files.mwEntry);
  test::writeBytes(home / "WORDRELS" / relrec::p3Gen, files.p3Gen);
  test::writeBytes(home / "WORDRELS" / relrec::r3Gen, files.r3Gen);
}

// The start-up's two steps: the dictionary with the relation tables, then the link step.
void startRelations(test::SearchSession& t) {
  ASSERT_TRUE(loadKeywordDictionary(t.s, true));
  linkWordRelations(t.s);
}

struct Related : test::SearchSession {
  explicit Related(const std::vector<RelationTerm>& terms = relationGroups())
      : SearchSession(frames(), kFindings, kFrameTexts) {
    writeRelations(dir.path(), terms);
    startRelations(*this);
  }
};

TEST(WordRelations, SynonymsLayWordsAbbreviationsAndNarrowerTerms) {
  Related t;
  ASSERT_TRUE(t.s.wordRelationsEnabled);
  struct Case {
    const char* typed;
    Codes found;
  } cases[] = {
      {"SOB", {"1.10.2", "1.10.5"}},                   // an abbreviation finds its group
      {"breathlessness", {"1.10.2", "1.10.5"}},        // a lay word no finding's text holds
      {"shortness of breath", {"1.10.2", "1.10.5"}},   // a known phrase is one position
      {"dyspnea exertion", {"1.10.5"}},                // each position narrows the others
      {"heart attack", {"{.1.3"}},
      {"MI", {"{.1.3"}},
      {"heart disease", {"{.1.2", "{.1.3"}},           // a broader term finds its narrower ones
      {"pericarditis", {"{.1.2"}},                     // but not the other way
      {"chest pain", {"1.10.1"}},                      // words without relations as they are
      {"elevated troponins", {"7.4.1"}},               // stems still apply
      {"sob; fever", {"1.10.2", "1.10.5", "1.11.1"}},
  };
  for (const Case& c : cases) {
    int rc = -1;
    EXPECT_EQ(t.search(c.typed, KeywordFilter::consultation, &rc), c.found) << c.typed;
    EXPECT_EQ(rc, kSearchFound) << c.typed;
  }
  EXPECT_TRUE(t.ui.messages.empty()) << t.ui.texts()[0];
  // Related terms are those the dictionary can find: the lay word and the abbreviation of the
  // infarction are not among them, the phrase and the heading are.
  EXPECT_EQ(relatedTerms(t.s, "mi"), (std::vector<std::string>{"myocard infarct"}));
  EXPECT_EQ(relatedTerms(t.s, "zebra"), (std::vector<std::string>{"->"}));
  EXPECT_TRUE(expandTerm(t.s, "breathles").related);
  EXPECT_EQ(expandTerm(t.s, "breathles").alternatives, (std::vector<std::string>{"short breath", "dyspn", "breathles"}));
}

// Terms with a code-page letter (texts are code page 1252): the tables sort them as the search
// compares bytes, so the load takes them, and the accented word meets the finding's own text
// while the same word typed without the accent reaches it through its synonym.
TEST(WordRelations, TermsWithCodePageLettersAreSortedAsTheSearchReadsThem) {
  const std::vector<RelationTerm> groups = {
      term(2, "Sj\xf6gren syndrome"), term(3, "Sjogren syndrome"), term(3, "sicca"),
      term(2, "M\xe9ni\xe8re disease"), term(3, "Meniere disease"), term(3, "endolymphatic hydrops")};
  const std::vector<test::KeyedCode> findings = {{"1.10.1", "Sj\xf6gren syndrome"}, {"1.10.2", "M\xe9ni\xe8re disease"},
                                                 {"1.10.5", "chest pain"}};
  test::SearchSession t(test::KbFixture{}, findings);
  writeRelations(t.dir.path(), groups);
  startRelations(t);
  ASSERT_TRUE(t.s.wordRelationsEnabled) << (t.ui.messages.empty() ? "" : t.ui.texts()[0]);
  EXPECT_TRUE(t.ui.messages.empty());
  struct Case {
    const char* typed;
    Codes found;
  } cases[] = {
      {"Sj\xf6gren", {"1.10.1"}}, {"sjogren syndrome", {"1.10.1"}}, {"sicca", {"1.10.1"}},
      {"m\xe9ni\xe8re", {"1.10.2"}}, {"meniere disease", {"1.10.2"}}, {"endolymphatic hydrops", {"1.10.2"}}, {"chest pain", {"1.10.5"}},
  };
  for (const Case& c : cases) EXPECT_EQ(t.search(c.typed), c.found) << c.typed;
}

// A relation phrase is reached by the first letters of the typed words, so "primary
// hyperparathyroidism" reaches "primary hypertension": the typed words still find what they say.
TEST(WordRelations, APhraseThatOnlyBeginsARelationTermStillFindsItsOwnWords) {
  const std::vector<RelationTerm> groups = {term(2, "primary hypertension"), term(3, "essential hypertension")};
  const std::vector<test::KeyedCode> findings = {{"1.10.1", "primary hyperparathyroidism"},
                                                 {"1.10.2", "essential hypertension"}};
  test::SearchSession t(test::KbFixture{}, findings);
  writeRelations(t.dir.path(), groups);
  startRelations(t);
  ASSERT_TRUE(t.s.wordRelationsEnabled);
  const Codes found = t.search("primary hyperparathyroidism");
  EXPECT_NE(std::find(found.begin(), found.end(), "1.10.1"), found.end()) << found.size();
  EXPECT_EQ(t.search("primary hypertension"), (Codes{"1.10.2"}));
}

// A word of one character is a key whole ("T waves"), not the beginning of every word with its
// letter; one the dictionary does not hold is refused as before. The same without relations.
TEST(WordRelations, AOneCharacterWordIsLookedUpWhole) {
  const std::vector<test::KeyedCode> findings = {{"11.1", "peaked T waves"}, {"11.2", "tall waves"},
                                                 {"6.1", "tender abdomen"}, {"1.12", "type 2 diabetes"},
                                                 {"11.3", "deep T-wave inversion"}};
  for (bool relations : {true, false}) {
    test::SearchSession t(test::KbFixture{}, findings);
    if (relations) {
      writeRelations(t.dir.path(), {term(2, "peaked"), term(3, "tented")});
      startRelations(t);
    }
    ASSERT_EQ(t.s.wordRelationsEnabled, relations);
    EXPECT_EQ(t.search("t waves"), (Codes{"11.1"})) << relations;
    EXPECT_EQ(t.search("t wave"), (Codes{"11.1", "11.3"})) << relations;
    EXPECT_EQ(t.search("t wave inversion"), (Codes{"11.3"})) << relations;  // its hyphenated word typed apart
    EXPECT_TRUE(t.search("T").empty()) << relations;  // one character alone is no entry
    EXPECT_EQ(t.search("type 2 diabetes"), (Codes{"1.12"})) << relations;
    EXPECT_TRUE(t.ui.messages.empty()) << relations;
  }
}

TEST(WordRelations, RefusalsAndFailures) {
  Related t;
  int rc = -1;
  EXPECT_TRUE(t.search("sob x", KeywordFilter::consultation, &rc).empty());
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(t.ui.texts(), (std::vector<std::string>{"Keywords should be at least 2 characters !"}));
  t.ui.clear();
  // Six words are refused whole; with another entry the search ends there all the same.
  t.search("fever; one1 two2 three3 four4 five5 six6", KeywordFilter::consultation, &rc);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(t.lastText, "one1 two2 three3 four4 five5 six6");

  // A word whose related terms all find nothing: the entry finds nothing, and the lexicon is
  // offered for the word.
  EXPECT_TRUE(t.search("xylophone", KeywordFilter::consultation, &rc).empty());
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(t.last.failedWord, "xylophon");
  std::string text = t.lastText;
  EXPECT_TRUE(offerLexicon(t.s, text, t.last.failedWord, keywordlexicon::findings).dialogShown);
  EXPECT_EQ(t.ui.lexiconRequests.at(0).failedWord, "xylophon");
  EXPECT_EQ(t.ui.lexiconRequests.at(0).selectTo, 9u);
}

TEST(WordRelations, AShortPrefixOfManyEntriesIsTooGeneralAndSearchedAsItself) {
  std::vector<RelationTerm> many = {term(2, "chest")};
  for (int k = 0; k < 101; ++k) many.push_back({3, {"chest" + std::to_string(k)}});
  Related t(many);
  EXPECT_EQ(t.search("chest"), (Codes{"1.10.1"}));
  EXPECT_EQ(t.ui.texts(), (std::vector<std::string>{"This keyword is too general.  Please use something more specific."}));
}

TEST(WordRelations, LinkedOnceForEachNewDictionaryAndWrittenBeside) {
  test::SearchSession t(frames(), kFindings, kFrameTexts);
  writeRelations(t.dir.path());
  const Bytes unlinked = test::readBytes(relPath(t, relrec::mwEntry));
  startRelations(t);
  EXPECT_EQ(t.ui.linkingMessageShown, 1);
  EXPECT_EQ(t.ui.linkingMessageClosed, 1);
  EXPECT_TRUE(t.s.wordRelationsEnabled);
  const Bytes linked = test::readBytes(relPath(t, relrec::mwEntry));
  EXPECT_EQ(linked.size(), unlinked.size());
  EXPECT_NE(linked, unlinked);  // the phrases' hits are written back
  const Bytes hits = test::readBytes(relPath(t, relrec::fHits));
  ASSERT_GE(hits.size(), 4u);
  for (const auto& e : fs::directory_iterator(t.dir.path() / "WORDRELS"))
    EXPECT_EQ(e.path().extension(), ".rel") << "nothing is left beside the files";

  // The next start finds the stamp of the same dictionary and links nothing.
  startRelations(t);
  EXPECT_EQ(t.ui.linkingMessageShown, 1);
  EXPECT_EQ(t.search("sob"), (Codes{"1.10.2", "1.10.5"}));

  // A new compiled knowledge base: other codes under the same words. Its dictionary is newer
  // than the stamp, so the relations are linked to it, once.
  test::SearchSession next(frames(), {{"1.10.2", "fever or chills"}, {"1.10.3", "shortness of breath"},
                                      {"1.10.5", "dyspnea on exertion"}, {"1.10.1", "chest pain"}},
                           kFrameTexts);
  fs::create_directories(next.dir.path() / "WORDRELS");
  for (const char* name : {relrec::wEntry, relrec::mwEntry, relrec::p3Gen, relrec::r3Gen, relrec::fHits})
    fs::copy_file(relPath(t, name), relPath(next, name));
  fs::last_write_time(next.dir.path() / "ZRDFILES" / "kwKey.zrd",
                      fs::last_write_time(relPath(t, relrec::fHits)) + std::chrono::seconds(100));
  startRelations(next);
  EXPECT_EQ(next.ui.linkingMessageShown, 1);
  EXPECT_EQ(next.search("sob"), (Codes{"1.10.3", "1.10.5"}));
  startRelations(next);
  EXPECT_EQ(next.ui.linkingMessageShown, 1);
}

TEST(WordRelations, WithoutUsableFilesTheSearchIsPlain) {
  // A missing file gets the general warning; one that is there but unusable is named with its
  // fault (the file and the fault in the warning).
  const std::string noRecords = "is damaged: its size is no whole number of records";
  struct Case {
    const char* what;
    const char* file;
    std::function<void(Bytes&)> damage;
    std::string fault;  // empty: the file is missing
  } cases[] = {
      {"missing wEntry", relrec::wEntry, nullptr, ""},
      {"missing mwEntry", relrec::mwEntry, nullptr, ""},
      {"missing p3Gen", relrec::p3Gen, nullptr, ""},
      {"missing r3Gen", relrec::r3Gen, nullptr, ""},
      {"a cut record", relrec::wEntry, [](Bytes& b) { b.pop_back(); }, noRecords},
      {"no header", relrec::wEntry, [](Bytes& b) { b.resize(2); }, noRecords},
      {"a link past the groups", relrec::p3Gen, [](Bytes& b) { le::putU16(b.data(), 999); },
       "is damaged: record 1 points beyond r3Gen.rel"},
      {"a link count past the links", relrec::wEntry, [](Bytes& b) { le::putS16(b.data() + 4 + 12, 500); },
       "is damaged: record 1 has links beyond p3Gen.rel"},
      {"a group naming no entry", relrec::r3Gen, [](Bytes& b) { le::putS16(b.data() + 2, 77); },
       "is damaged: record 1 names no entry"},
      {"words out of order", relrec::wEntry, [](Bytes& b) { b[4] = 'z'; }, "is damaged: record 2 is out of order"},
      {"a folder", relrec::mwEntry, [](Bytes&) {}, "cannot be read (it is a folder, not a file)"},
  };
  for (const Case& c : cases) {
    test::SearchSession t(frames(), kFindings, kFrameTexts);
    writeRelations(t.dir.path());
    const fs::path p = relPath(t, c.file);
    if (c.fault.find("folder") != std::string::npos) {
      fs::remove(p);
      fs::create_directory(p);
    } else if (c.damage) {
      Bytes b = test::readBytes(p);
      c.damage(b);
      test::writeBytes(p, b);
    } else {
      fs::remove(p);
    }
    startRelations(t);
    EXPECT_FALSE(t.s.wordRelationsEnabled) << c.what;
    const std::string warning = c.fault.empty() ? std::string(kRelationsMissingWarning)
                                                : std::string(kRelationsDamagedWarning) + p.string() + " " + c.fault +
                                                      ".  " + std::string(kRelationsRunWithout);
    EXPECT_EQ(t.ui.texts(), (std::vector<std::string>{warning})) << c.what;
    EXPECT_EQ(t.ui.linkingMessageShown, 0) << c.what;
    EXPECT_EQ(t.search("chest pain"), (Codes{"1.10.1"})) << c.what;
    int rc = -1;
    EXPECT_TRUE(t.search("sob", KeywordFilter::consultation, &rc).empty()) << c.what;
    EXPECT_EQ(t.last.failedWord, "") << c.what;  // so the user hears that nothing matched
  }
}

TEST(WordRelations, ADamagedHitListIsLinkedAgain) {
  for (int damage = 0; damage < 2; ++damage) {
    test::SearchSession t(frames(), kFindings, kFrameTexts);
    writeRelations(t.dir.path());
    startRelations(t);
    Bytes hits = test::readBytes(relPath(t, relrec::fHits));
    if (damage == 0)
      hits.resize(6);  // shorter than the phrases' lists
    else
      le::putS16(hits.data() + 4, 9999);  // a code beyond the code table
    test::writeBytes(relPath(t, relrec::fHits), hits);
    startRelations(t);
    EXPECT_EQ(t.ui.linkingMessageShown, 2) << damage;
    EXPECT_TRUE(t.s.wordRelationsEnabled);
    EXPECT_EQ(t.search("heart attack"), (Codes{"{.1.3"}));
  }
}

TEST(WordRelations, ALinkThatCannotBeWrittenLeavesTheOldFilesAndLinksAgainNextTime) {
  test::SearchSession t(frames(), kFindings, kFrameTexts);
  writeRelations(t.dir.path());
  const Bytes before = test::readBytes(relPath(t, relrec::mwEntry));
  // fHits.rel cannot be replaced: a folder stands in its place.
  fs::create_directories(relPath(t, relrec::fHits) / "blocked");
  startRelations(t);
  EXPECT_FALSE(t.s.wordRelationsEnabled);
  EXPECT_TRUE(fs::is_directory(relPath(t, relrec::fHits)));
  EXPECT_EQ(t.search("chest pain"), (Codes{"1.10.1"}));
  for (const auto& e : fs::directory_iterator(t.dir.path() / "WORDRELS"))
    EXPECT_EQ(e.path().extension(), ".rel") << "nothing is left beside the files";

  fs::remove_all(relPath(t, relrec::fHits));
  startRelations(t);
  EXPECT_EQ(t.ui.linkingMessageShown, 2);
  EXPECT_TRUE(t.s.wordRelationsEnabled);
  EXPECT_NE(test::readBytes(relPath(t, relrec::mwEntry)), before);
}

// A link due where the files cannot be written (a folder without write permission, or here a
// file-size limit that stops every write, as root writes anywhere): the relations run on the
// files as they are, from the fHits.rel linked last time, and the next start links again.
TEST(WordRelations, ALinkThatCannotBeWrittenUsesTheExistingHitList) {
  test::SearchSession t(frames(), kFindings, kFrameTexts);
  writeRelations(t.dir.path());
  startRelations(t);
  ASSERT_TRUE(t.s.wordRelationsEnabled);
  const Bytes hits = test::readBytes(relPath(t, relrec::fHits));
  fs::last_write_time(t.dir.path() / "ZRDFILES" / "kwKey.zrd",
                      fs::last_write_time(relPath(t, relrec::fHits)) + std::chrono::seconds(100));
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {1, 1};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    startRelations(t);
    const bool linked = t.ui.linkingMessageShown == 2, enabled = t.s.wordRelationsEnabled;
    const bool found = t.search("sob") == Codes{"1.10.2", "1.10.5"};
    _exit((linked ? 0 : 1) | (enabled ? 0 : 2) | (found ? 0 : 4));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not linked, 2: relations off, 4: not found through them";
  EXPECT_EQ(test::readBytes(relPath(t, relrec::fHits)), hits) << "nothing was written";
  for (const auto& e : fs::directory_iterator(t.dir.path() / "WORDRELS"))
    EXPECT_EQ(e.path().extension(), ".rel") << "nothing is left beside the files";
  startRelations(t);
  EXPECT_EQ(t.ui.linkingMessageShown, 2) << "linked again once it can be written";
  EXPECT_NE(test::readBytes(relPath(t, relrec::fHits)), hits);
}

TEST(WordRelations, TheTablesComeBackWithTheDictionary) {
  Related t;
  freeKeywordDictionary(t.s);
  EXPECT_FALSE(t.s.wordRelations.loaded());
  EXPECT_EQ(t.search("heart attack"), (Codes{"{.1.3"}));
  EXPECT_TRUE(t.s.wordRelations.loaded());
}

TEST(WordRelationBuilder, RefusesWhatTheFilesCannotHold) {
  WordRelationFiles files;
  EXPECT_NE(buildWordRelationFiles({{3, {"sob"}}}, files), "");
  EXPECT_NE(buildWordRelationFiles({{2, {}}}, files), "");
  EXPECT_NE(buildWordRelationFiles({{2, {"a", "b", "c", "d"}}}, files), "");
  EXPECT_NE(buildWordRelationFiles({{2, {"elevenchars"}}}, files), "");
  EXPECT_TRUE(files.wEntry.empty());
  EXPECT_EQ(buildWordRelationFiles({}, files), "");
  EXPECT_EQ(files.wEntry.size(), 4u);
}

}  // namespace
}  // namespace zorad
