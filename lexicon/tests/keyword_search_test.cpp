// The keyword search over a small knowledge base: words, stems and entries, what each filter
// keeps, the limits and return codes, the entry dialog's order, and the lexicon offered after a
// search that found nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lexicon/keyword_text.h"
#include "lexicon/lexicon_offer.h"
#include "lexicon/tests/search_fixture.h"

namespace zorad {
namespace {

using test::item;
using Codes = std::vector<std::string>;

const std::vector<test::KeyedCode> kFindings = {
    {"1.10", "presenting symptoms"},
    {"1.10.1", "chest pain"},
    {"1.10.1.1", "chest pain, pressure-like"},
    {"1.10.1.2", "chest pain, pleuritic"},
    {"1.10.2", "shortness of breath"},
    {"1.11.1", "fever or chills"},
    {"1.16.1", "abdominal pain"},
    {"1.20", "past medical history"},
    {"1.20.1", "prior pericarditis episode"},
    {"6.5", "chest examination"},
    {"6.5.1", "chest wall tenderness"},
    {"6.200", "skin"},
    {"6.200.1", "macular rash"},
    {"7.1", "chest x-ray"},
    {"7.1.1", "chest x-ray infiltrate"},
    {"7.2", "serum potassium", true},
    {"7.3", "platelet count"},
    {"7.3.1", "thrombocytopenia"},
    {"1.10.3", "palpitations"},
};

test::KbFixture frames() {
  test::KbFixture kb;
  kb.bayes("{.1.1", "pneumonia", 0.01f, {item("1.11.1", 0.8f, 0.1f), item("7.1.1", 0.7f, 0.05f)});
  kb.bayes("{.1.2", "pericarditis", 0.001f, {item("1.10.1.2", 0.8f, 0.1f), item("{.2.1", 0.6f, 0.1f)});
  kb.boolean("{.2.1", "pleuritic chest pain syndrome", test::Pcode().isYes(1).end(), {item("1.10.1.2", 0.5f)});
  return kb;
}

const std::vector<test::KeyedCode> kFrameTexts = {
    {"{.1.1", "pneumonia"}, {"{.1.2", "pericarditis"}, {"{.2.1", "pleuritic chest pain syndrome"}};

struct Search : test::SearchSession {
  Search() : SearchSession(frames(), kFindings, kFrameTexts) {}
};

TEST(KeywordSearch, WordsStemsAndEntries) {
  Search t;
  struct Case {
    const char* typed;
    Codes found;
  } cases[] = {
      {"Pain", {"1.10.1", "1.16.1", "{.2.1"}},
      {"palpitation", {"1.10.3"}},                      // stemmed to the key of "palpitations"
      {"chest pain", {"1.10.1", "{.2.1"}},              // only what both words reach
      {"pleuritic", {"1.10.1.2", "{.2.1"}},             // a finding from any word of its text
      {"pleuritic chest", {"1.10.1.2", "{.2.1"}},       // the more specific level of the two
      {"chest pain; fever", {"1.10.1", "{.2.1", "1.11.1"}},  // entries are pooled
      {"fever; fevers", {"1.11.1"}},                    // the same finding twice stands once
      {"thrombocytes", {"7.3.1"}},                      // a stem of more than 9: its first 9
      {"pneumonias", {"{.1.1"}},
  };
  for (const Case& c : cases) {
    int rc = -1;
    EXPECT_EQ(t.search(c.typed, KeywordFilter::consultation, &rc), c.found) << c.typed;
    EXPECT_EQ(rc, kSearchFound) << c.typed;
  }
  EXPECT_TRUE(t.ui.messages.empty());
  EXPECT_EQ(t.ui.cursorChanges.back(), false);
}

TEST(KeywordSearch, NothingFoundReturnsTheEntryAndItsNumber) {
  Search t;
  int rc = -1;
  // Stop words only, and an unknown word: the single entry's number (0), its text handed back.
  for (const char* typed : {"history of", "  zebra stripes"}) {
    EXPECT_TRUE(t.search(typed, KeywordFilter::consultation, &rc).empty());
    EXPECT_EQ(rc, 0) << typed;
    EXPECT_EQ(t.last.failedWord, "");
  }
  EXPECT_EQ(t.lastText, "zebra stripes");
  // An empty entry string: refused, no message.
  EXPECT_TRUE(t.search("", KeywordFilter::consultation, &rc).empty());
  EXPECT_EQ(rc, kSearchRefused);
  EXPECT_TRUE(t.ui.messages.empty());

  // Of several entries, one that finds nothing is named and the others still count.
  EXPECT_EQ(t.search("zebra; fever; rash", KeywordFilter::consultation, &rc), (Codes{"1.11.1", "6.200.1"}));
  EXPECT_EQ(rc, kSearchFound);
  EXPECT_EQ(t.ui.texts(), (std::vector<std::string>{"No finding referenced by zebra was found in Zorad's dictionary."}));
  EXPECT_EQ(t.last.entryCounts, (std::array<std::int16_t, 6>{0, 1, 1, 0, 0, 3}));
  t.ui.clear();
  EXPECT_TRUE(t.search("zebra; stripes", KeywordFilter::consultation, &rc).empty());
  EXPECT_EQ(rc, kSearchRefused);
  EXPECT_EQ(t.ui.messages.size(), 2u);
}

// Words that only grade, time or call a result positive are left out when the entry finds
// nothing with them, never when it does; words that turn a finding round are kept.
TEST(KeywordSearch, QualifierWordsAreLeftOutOnlyWhenNothingHasThem) {
  Search t;
  struct Case {
    const char* typed;
    Codes found;
  } cases[] = {
      {"severe palpitations", {"1.10.3"}},
      {"sudden onset palpitations", {"1.10.3"}},
      {"severe zebra palpitations", {}},         // "zebra" is no word of the dictionary
      {"recent fever; chest x-ray positive", {"1.11.1", "7.1"}},
      {"prior pericarditis", {"1.20.1"}},        // found with it: kept
      {"known prior pericarditis", {"1.20.1", "{.1.2"}},  // not with one of them: both go
      {"severe", {}},                             // nothing else to search
  };
  for (const Case& c : cases) {
    int rc = -1;
    EXPECT_EQ(t.search(c.typed, KeywordFilter::consultation, &rc), c.found) << c.typed;
    EXPECT_EQ(rc, c.found.empty() ? 0 : kSearchFound) << c.typed;
  }
  // What failed is handed back whole, for the lexicon.
  t.search("severe zebra palpitations");
  EXPECT_EQ(t.lastText, "severe zebra palpitations");
  EXPECT_EQ(withoutQualifiers("Severe, SUDDEN chest pain"), "chest pain");
  EXPECT_EQ(withoutQualifiers("chest pain"), "");
  EXPECT_EQ(withoutQualifiers("severe and sudden"), "");
}

// A test named by its negative or normal result finds its lines, marked so that the answer is
// no; a line that has the words as typed is found without the mark.
TEST(KeywordSearch, ANegativeResultFindsTheTestMarked) {
  const std::vector<test::KeyedCode> findings = {{"10.2", "urine pregnancy test"}, {"10.2.1", "positive"},
                                                 {"11.1", "electrocardiogram"},    {"11.1.20", "a normal tracing"},
                                                 {"11.1.5", "atrial fibrillation"}};
  test::SearchSession t(test::KbFixture{}, findings);
  struct Case {
    const char* typed;
    Codes found;
    std::uint8_t negated;
  } cases[] = {
      {"negative pregnancy test", {"10.2"}, 1},
      {"pregnancy test; recent negative pregnancy test", {"10.2"}, 2},
      {"normal electrocardiogram", {"11.1.20"}, 0},  // the line of that name
      {"pregnancy test", {"10.2"}, 0},
      {"negative", {}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.search(c.typed), c.found) << c.typed;
    EXPECT_EQ(t.last.negated, c.negated) << c.typed;
  }
  EXPECT_EQ(withoutNegation("Normal, recent EEG"), "eeg");
  EXPECT_EQ(withoutNegation("recent EEG"), "");
}

TEST(KeywordSearch, ConsultationKeepsTheMostGeneralFindingAndOpenFrames) {
  Search t;
  // "chest" reaches the pain, the examination, the x-ray and their answers: the most general of
  // each stand, in code order; a later, more general hit takes the place of the specific ones.
  EXPECT_EQ(t.search("chest"), (Codes{"1.10.1", "6.5", "7.1", "{.2.1"}));
  EXPECT_EQ(t.search("pressure; pleuritic; chest pain"), (Codes{"1.10.1", "{.2.1"}));
  EXPECT_EQ(t.last.entryCounts[0], 1);

  // A frame above 0.99 either way, or without an unanswered finding, is not offered.
  const std::int16_t pneumonia = test::frameIndex(t.s.kb, "{.1.1");
  t.s.kb.setClosenessToTrue(pneumonia, 0.995f);
  EXPECT_TRUE(t.search("pneumonia").empty());
  t.s.kb.setClosenessToTrue(pneumonia, 0.5f);
  t.s.kb.setClosenessToFalse(pneumonia, 0.999f);
  EXPECT_TRUE(t.search("pneumonia").empty());
  t.s.kb.setClosenessToFalse(pneumonia, 0.2f);
  EXPECT_EQ(t.search("pneumonia"), (Codes{"{.1.1"}));
  t.s.kb.setCodeStatus(test::codeIndex(t.s.kb, "1.11.1"), status::yes);
  t.s.kb.setCodeStatus(test::codeIndex(t.s.kb, "7.1.1"), status::no);
  EXPECT_TRUE(t.search("pneumonia").empty());

  // Pericarditis: its own finding answered, but the nested frame still has one open; once the
  // nested frame is above 0.99 it is passed over.
  const std::int16_t syndrome = test::frameIndex(t.s.kb, "{.2.1");
  EXPECT_TRUE(hasOpenFinding(t.s, test::frameIndex(t.s.kb, "{.1.2")));
  t.s.kb.setCodeStatus(test::codeIndex(t.s.kb, "1.10.1.2"), status::yes);
  EXPECT_FALSE(hasOpenFinding(t.s, syndrome));
  EXPECT_FALSE(hasOpenFinding(t.s, test::frameIndex(t.s.kb, "{.1.2")));
}

TEST(KeywordSearch, SimulationAsksWholeQuestions) {
  Search t;
  const auto sim = KeywordFilter::simulation;
  struct Case {
    const char* typed;
    Codes found;
  } cases[] = {
      {"infiltrate", {"7.1"}},              // an answer of a test: the test as it is ordered
      {"infiltrate; x-ray", {"7.1"}},       // the question once
      {"pericarditis episode", {"1.20"}},   // past history: its question
      {"pressure", {"1.10.1.1"}},           // presenting symptoms are asked as they are
      {"pressure; chest pain", {"1.10.1"}},
      {"pneumonia", {}},                    // frames are not data
  };
  for (const Case& c : cases) EXPECT_EQ(t.search(c.typed, sim), c.found) << c.typed;
  EXPECT_EQ(t.search("rash", sim), (Codes{"6.200"}));
  // An answered question is not asked again.
  t.s.kb.setCodeStatus(test::codeIndex(t.s.kb, "7.1"), status::yes);
  EXPECT_TRUE(t.search("infiltrate", sim).empty());
  t.s.kb.setCodeStatus(test::codeIndex(t.s.kb, "7.1"), 31);
  EXPECT_TRUE(t.search("infiltrate", sim).empty());
}

TEST(KeywordSearch, CaseFindingsAndFramesFilters) {
  Search t;
  EXPECT_EQ(t.search("chest", KeywordFilter::caseFindings), (Codes{"1.10.1", "1.10.1.1", "1.10.1.2", "6.5.1"}));
  EXPECT_TRUE(t.search("potassium", KeywordFilter::caseFindings).empty());  // numeric
  EXPECT_EQ(t.search("chest", KeywordFilter::frames), (Codes{"{.2.1"}));
  EXPECT_EQ(t.search("pericarditis", KeywordFilter::frames), (Codes{"{.1.2"}));
}

TEST(KeywordSearch, MoreThan301ResultsAreTooGeneral) {
  std::vector<test::KeyedCode> many;
  for (int k = 1; k <= 302; ++k)
    many.push_back({"6." + std::to_string(1 + (k - 1) / 200) + "." + std::to_string(1 + (k - 1) % 200), "lesion"});
  test::SearchSession t(test::KbFixture{}, many);
  int rc = -1;
  EXPECT_TRUE(t.search("lesion", KeywordFilter::caseFindings, &rc).empty());
  EXPECT_EQ(rc, kSearchNothing);
  EXPECT_EQ(t.last.failedWord, "?");
  EXPECT_EQ(t.ui.texts(), (std::vector<std::string>{std::string(kTooGeneralKeyword)}));
  many.pop_back();
  test::SearchSession fits(test::KbFixture{}, many);
  EXPECT_EQ(fits.search("lesion", KeywordFilter::caseFindings, &rc).size(), 301u);
  EXPECT_EQ(rc, kSearchFound);
}

TEST(KeywordSearch, EntryDialogOrder) {
  test::SearchSession t(test::KbFixture{}, {{"1.10.1.1.1", "a"}, {"1.10.1.5", "b"}, {"1.10.1", "c"}, {"7.1", "d"},
                                            {"7.1.1", "e"}, {"1.10.2", "f"}});
  std::vector<std::int16_t> codes;
  for (const char* c : {"7.1.1", "1.10.2", "1.10.1.1.1", "7.1", "1.10.1.5", "1.10.1"}) codes.push_back(test::codeIndex(t.s.kb, c));
  sortInEntryOrder(t.s, codes);
  // Within the same first three bytes the shallower code comes first.
  EXPECT_EQ(t.codes(codes), (Codes{"1.10.1", "1.10.1.5", "1.10.1.1.1", "1.10.2", "7.1", "7.1.1"}));
}

TEST(OfferLexicon, ListsTheFailedWordsBlockAndReplacesThePick) {
  Search t;
  LexiconList list = lexiconWords(t.s, "pleurx", keywordlexicon::findings);
  // "p" keys offered to the finding lexicon, in file order; frame-only keys are left out.
  EXPECT_EQ(list.words, (std::vector<std::string>{"pain", "palpit", "past", "pericard", "platelet", "pleurit",
                                                  "potassium", "present", "pressure-", "prior"}));
  EXPECT_EQ(list.preselected, 6);  // the first not below "pleurx"
  EXPECT_EQ(lexiconWords(t.s, "zz", keywordlexicon::findings).preselected, -1);
  EXPECT_EQ(lexiconWords(t.s, "prx", keywordlexicon::findings).preselected, 9);  // none above: the last
  EXPECT_EQ(lexiconWords(t.s, "p", keywordlexicon::frames).words,
            (std::vector<std::string>{"pain", "pericard", "pleurit", "pneumon"}));

  std::string text = "Chest  PLEURX pain";
  t.ui.lexiconPick = 5;
  LexiconOffer o = offerLexicon(t.s, text, "pleurx", keywordlexicon::findings);
  ASSERT_EQ(t.ui.lexiconRequests.size(), 1u);
  EXPECT_EQ(t.ui.lexiconRequests[0].failedWord, "pleurx");
  EXPECT_EQ(t.ui.lexiconRequests[0].preselected, 6);
  EXPECT_EQ(o.selectFrom, 6u);
  EXPECT_EQ(o.selectTo, 12u);
  EXPECT_TRUE(o.replaced);
  EXPECT_EQ(text, "chest pleurit pain");
  EXPECT_EQ(t.search(text), (Codes{"1.10.1.2", "{.2.1"}));

  // Cancel leaves the (normalised) text as it was.
  t.ui.lexiconPick = -1;
  text = "pleurx";
  EXPECT_FALSE(offerLexicon(t.s, text, "pleurx", keywordlexicon::findings).replaced);
  EXPECT_EQ(text, "pleurx");
}

TEST(OfferLexicon, WithoutAWordToOfferForItSaysSo) {
  Search t;
  std::string text = "zebra";
  EXPECT_FALSE(offerLexicon(t.s, text, "?", keywordlexicon::findings).dialogShown);
  EXPECT_TRUE(t.ui.messages.empty());
  EXPECT_FALSE(offerLexicon(t.s, text, "", keywordlexicon::findings).dialogShown);
  EXPECT_FALSE(offerLexicon(t.s, text, "quokka", keywordlexicon::findings).dialogShown);
  EXPECT_EQ(t.ui.texts(), (std::vector<std::string>(2, std::string(kNoDictionaryMatches))));
  EXPECT_TRUE(t.ui.lexiconRequests.empty());
}

}  // namespace
}  // namespace zorad
