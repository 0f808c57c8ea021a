// The right line first: an abbreviation typed whole finds what it stands for and not every word
// it begins; the lines found are told how they were reached, the typed term itself at the
// shallowest level first; and the answer list opens on that line under its heading.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "inference/tests/consult_fixture.h"
#include "lexicon/keyword_text.h"
#include "lexicon/relation_search.h"
#include "lexicon/search_ranking.h"
#include "lexicon/selection.h"
#include "lexicon/tests/search_fixture.h"
#include "lexicon/word_relation_builder.h"
#include "lexicon/word_relation_records.h"
#include "lexicon/word_relations.h"
#include "tests/support/kb_files.h"

namespace zorad {
namespace {

using test::codeIndex;
using test::item;

RelationTerm term(std::uint8_t level, const std::string& text) { return {level, keywordKeysOfText(text)}; }

// Synonym groups (2 over 3) first, then the one-way lines (1 over 2) of the abbreviations.
std::vector<RelationTerm> relations() {
  return {term(2, "alanine aminotransferase"), term(3, "sgpt"),
          term(2, "urination"), term(3, "micturition"),
          term(2, "enlarged spleen"), term(3, "splenomegaly"),
          term(1, "alt"), term(2, "alanine aminotransferase"),
          term(1, "ast"), term(2, "aspartate aminotransferase"),
          term(1, "mi"), term(2, "myocardial infarction")};
}

const std::vector<test::KeyedCode> kFindings = {
    {"1.7.2", "altered behaviour"},
    {"1.12.6", "known asthma"},
    {"1.6.7", "frequent urination"},
    {"6.7", "abdomen"},
    {"6.7.6", "an enlarged spleen"},
    {"7.2", "urea nitrogen and creatinine"},
    {"7.2.1", "blood urea nitrogen === (7-20)", true},
    {"7.2.2", "serum creatinine === (0.6-1.2)", true},
    {"7.5", "liver tests"},
    {"7.5.1", "aspartate aminotransferase (AST) === (10-40)", true},
    {"7.5.2", "alanine aminotransferase === (7-56)", true},
    {"12.4", "abdominal ultrasound"},
    {"12.4.13", "an enlarged spleen with its hilar vessels"},
};

test::KbFixture frames() {
  test::KbFixture kb;
  kb.bayes("{.1.3", "myocardial infarction", 0.01f, {item("7.2.2", 0.3f, 0.1f)});
  kb.bayes("{.2.1", "urination at night", 0.01f, {item("1.6.7", 0.9f, 0.1f)});
  return kb;
}

struct Ranked : test::SearchSession {
  Ranked()
      : SearchSession(frames(), kFindings, {{"{.1.3", "myocardial infarction"}, {"{.2.1", "urination at night"}}) {
    WordRelationFiles files;
    EXPECT_EQ(buildWordRelationFiles(relations(), files), "");
    std::filesystem::create_directories(dir.path() / "WORDRELS");
    test::writeBytes(dir.path() / "WORDRELS" / relrec::wEntry, files.wEntry);
    test::writeBytes(dir.path() / "WORDRELS" / relrec::mwEntry, files.mwEntry);
    test::writeBytes(dir.path() / "WORDRELS" / relrec::p3Gen, files.p3Gen);
    test::writeBytes(dir.path() / "WORDRELS" / relrec::r3Gen, files.r3Gen);
    EXPECT_TRUE(loadKeywordDictionary(s, true));
    linkWordRelations(s);
  }

  // What the entry dialog offers for a search, in its order, and the same ranked.
  std::vector<std::int16_t> offered(const std::string& typed) {
    search(typed);
    return offeredCodes(s, last.results);
  }
};

TEST(SearchRanking, AnAbbreviationTypedWholeFindsWhatItStandsForNotTheWordsItBegins) {
  Ranked t;
  ASSERT_TRUE(t.s.wordRelationsEnabled);
  struct Case {
    const char* typed;
    std::vector<std::string> found;
  } cases[] = {
      {"ALT", {"7.5.2"}},            // not "altered behaviour"
      {"AST", {"7.5.1"}},            // not "known asthma"
      {"MI", {"{.1.3"}},             // nor the groups of "micturition", which "mi" begins
      {"alte", {"1.7.2"}},           // what is no abbreviation still begins words
      {"ALT; asthma", {"1.12.6", "7.5.2"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> found = t.search(c.typed);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.found) << c.typed;
  }
  EXPECT_TRUE(isOneWayWord(t.s, "alt"));
  EXPECT_FALSE(isOneWayWord(t.s, "alanin"));  // a synonym leads both ways
  EXPECT_FALSE(isOneWayWord(t.s, "al"));      // only the word whole
}

TEST(SearchRanking, TheTypedTermItselfAtTheShallowestLevelComesFirst) {
  Ranked t;
  struct Case {
    const char* typed;
    const char* first;
    MatchKind match;
  } cases[] = {
      {"ALT", "7.5.2", MatchKind::abbreviation},
      {"creatinine", "7.2.2", MatchKind::word},    // its own text, before the nitrogen below the group
      {"splenomegaly", "6.7.6", MatchKind::synonym},  // the examination, not the longer image line
      {"micturition", "1.6.7", MatchKind::synonym},   // the finding before the frame of its depth
      {"aminot", "7.5.2", MatchKind::prefix},        // the line with fewer words beside
      {"aminotransferase", "7.5.2", MatchKind::word},
      {"urination", "1.6.7", MatchKind::word},
  };
  for (const Case& c : cases) {
    const std::vector<std::int16_t> offered = t.offered(c.typed);
    ASSERT_FALSE(offered.empty()) << c.typed;
    const std::vector<RankedCode> ranked = rankFoundCodes(t.s, c.typed, offered);
    EXPECT_EQ(test::dotted(t.s.kb, ranked.front().code), c.first) << c.typed;
    EXPECT_EQ(matchKindName(ranked.front().match), matchKindName(c.match)) << c.typed;
  }

  // How each line was reached, and the best moved in front of the others kept in order.
  const std::vector<std::int16_t> offered = t.offered("creatinine");
  std::vector<std::string> order, kinds;
  for (const RankedCode& r : bestFirst(t.s, "creatinine", offered)) {
    order.push_back(test::dotted(t.s.kb, r.code));
    kinds.emplace_back(matchKindName(r.match));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"7.2.2", "7.2.1"}));
  EXPECT_EQ(kinds, (std::vector<std::string>{"word", "word"}));
  EXPECT_EQ(parentTexts(t.s, offered[0]), (std::vector<std::string>{"urea nitrogen and creatinine"}));
}

// A measured value is taken from the blood unless the typed words name another fluid, a finding
// felt or asked before a test's result unless the test is named; lines the ranking cannot tell
// apart share a tier; a qualifier word that no line has weighs for none.
TEST(SearchRanking, SerumBeforeOtherFluidsAndTiesShareATier) {
  const std::vector<test::KeyedCode> findings = {
      {"7.1", "serum electrolytes"},       {"7.1.1", "serum sodium === (135-145)", true},
      {"10.3", "urine sodium"},            {"10.3.1", "urine sodium === (20-200)", true},
      {"14.15", "ascitic fluid analysis"}, {"14.15.2", "ascitic albumin === (0-5)", true},
      {"7.5", "liver tests"},              {"7.5.6", "serum albumin === (3.5-5.0)", true},
      {"1.7", "symptoms"},                 {"1.7.10", "loss of vision"},
      {"1.15", "eye symptoms"},            {"1.15.6", "blurring of vision"},
      {"1.7.1", "headache"},               {"1.7.1.1", "headache, worst of life"},
      {"6.7", "abdomen"},                  {"6.7.6", "an enlarged spleen"},
      {"12.4", "abdominal ultrasound"},    {"12.4.13", "an enlarged spleen"}};
  test::SearchSession t(test::KbFixture{}, findings);
  auto ranked = [&](const std::string& typed) {
    t.search(typed);
    std::vector<std::pair<std::string, int>> out;
    for (const RankedCode& r : rankFoundCodes(t.s, typed, offeredCodes(t.s, t.last.results)))
      out.emplace_back(test::dotted(t.s.kb, r.code), r.tier);
    return out;
  };
  using Tiers = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(ranked("sodium"), (Tiers{{"7.1.1", 0}, {"10.3.1", 1}}));
  EXPECT_EQ(ranked("urine sodium"), (Tiers{{"10.3.1", 0}}));
  EXPECT_EQ(ranked("albumin"), (Tiers{{"7.5.6", 0}, {"14.15.2", 1}}));
  EXPECT_EQ(ranked("vision"), (Tiers{{"1.7.10", 0}, {"1.15.6", 0}}));
  EXPECT_EQ(ranked("spleen"), (Tiers{{"6.7.6", 0}, {"12.4.13", 1}}));  // the examination, unless
  EXPECT_EQ(ranked("ultrasound spleen"), (Tiers{{"12.4.13", 0}}));     // the test is named
  const Tiers headache = ranked("severe headache");
  ASSERT_FALSE(headache.empty());
  EXPECT_EQ(headache.front(), (std::pair<std::string, int>{"1.7.1", 0}));
  const std::vector<std::int16_t> lines = offeredCodes(t.s, t.last.results);
  EXPECT_EQ(rankFoundCodes(t.s, "severe headache", lines).front().match, MatchKind::word);
}

TEST(SearchRanking, TheAnswerListOpensOnTheBestLineUnderItsHeading) {
  Ranked t;
  test::allocateWorkBlocks(t.s);
  FindingList& buffer = selectionBuffer(t.s);
  buffer.clear();
  for (std::int16_t c : t.offered("splenomegaly; ALT")) addCandidates(t.s, c);
  sortSelectionBuffer(t.s);
  SelectionLines lines = openSelectionLines(t.s, SelectMode::select);
  ASSERT_GT(lines.size(), 1u);
  for (const SelectionLine& l : lines) EXPECT_FALSE(l.expanded) << "several headings open collapsed";

  const std::int16_t liver = codeIndex(t.s.kb, "7.5.2");
  const int row = revealLine(t.s, lines, liver);
  ASSERT_GE(row, 0);
  EXPECT_EQ(lines[static_cast<std::size_t>(row)].codeIndex, liver);
  int open = 0;
  for (const SelectionLine& l : lines) open += l.expanded ? 1 : 0;
  EXPECT_EQ(open, 1) << "only the heading above the line is opened";
  EXPECT_EQ(revealLine(t.s, lines, codeIndex(t.s.kb, "1.12.6")), -1) << "a code the list does not hold";
}

}  // namespace
}  // namespace zorad
