// The quality check: each flaw a reviewer would flag is warned of at its line, a clean source
// gives no warning, and the shipped knowledge base passes clean.
#include <gtest/gtest.h>

#include <filesystem>

#include "tools/kbc/kb_lint.h"
#include "tools/kbc/tests/kbc_test_support.h"

namespace zorad::kbc {
namespace {

// Uses every finding of the base source, with a source in its comment: lines 15 to 21.
const std::string kClean =
    "# Influenza (Call et al., JAMA 2005).\n"
    "frame {.1.1 flu \"influenza\" bayes prior 0.01\n"
    "  item fever tpr 0.8 fpr 0.2\n"
    "  item cough tpr 0.9 fpr 0.3\n"
    "  item pregnancy tpr 0.1 fpr 0.1\n"
    "  item potassium if > 5 tpr 0.2 fpr 0.1\n"
    "end\n";

std::vector<Diagnostic> lint(const std::string& extra) {
  KbSource src;
  Diagnostics diags;
  // The diseases' ICD9 lines come last, moving no line of the cases.
  std::string icd9 = "icd9 flu : 487.1\n";
  if (extra.find("{.1.2 sepsis") != std::string::npos) icd9 += "icd9 sepsis : 995.91\n";
  parseSourceText(std::string(test::kBaseSource) + kClean + extra + icd9, "t.kb", src, diags);
  CompiledKb kb;
  EXPECT_TRUE(diags.empty() && compileKnowledgeBase(src, kb, diags)) << diags.text();
  return lintKnowledgeBase(src);
}

std::string text(const std::vector<Diagnostic>& list) {
  std::string t;
  for (const Diagnostic& d : list) t += d.loc.file + ":" + std::to_string(d.loc.line) + ": " + d.message + "\n";
  return t;
}

TEST(Lint, ACleanSourceGivesNoWarning) { EXPECT_EQ(text(lint("")), ""); }

TEST(Lint, EachFlawIsWarnedOfAtItsLine) {
  const std::string frameHead = "# Sepsis (Singer et al., JAMA 2016).\nframe {.1.2 sepsis \"sepsis\" bayes prior 0.01\n";
  const struct {
    const char* name;
    std::string extra;
    int line;
    const char* fragment;
  } cases[] = {
      {"unused finding", "code 1.8 rash \"rash\"\n", 22, "no frame uses the finding 'rash'"},
      {"no source", "frame {.1.2 sepsis \"sepsis\" bayes prior 0.01\n  item fever tpr 0.8 fpr 0.2\nend\n", 22,
       "names no source"},
      {"a source too far above", "# Singer et al., JAMA 2016.\n\nframe {.1.2 sepsis \"sepsis\" bayes prior 0.01\n"
                                 "  item fever tpr 0.8 fpr 0.2\nend\n", 24, "names no source"},
      {"ratio above 50", "code 1.8 rash \"rash\"\n" + frameHead + "  item rash tpr 0.9 fpr 0.01\nend\n", 25,
       "'rash' present has a likelihood ratio of 90"},
      {"a definitive result above 1000", "code 1.8 rash \"rash\"\n" + frameHead + "  item rash tpr 0.9 fpr 0.0005 definitive\nend\n",
       25, "'rash' present has a likelihood ratio of 1.8e+03"},
      {"a definitive result's absence is bounded as any", frameHead + "  item fever tpr 0.995 fpr 0.2 definitive\nend\n", 24,
       "'fever' absent has a likelihood ratio of 0.00625"},
      {"absence below 0.02", frameHead + "  item fever tpr 0.995 fpr 0.2\nend\n", 24,
       "'fever' absent has a likelihood ratio of 0.00625"},
      {"a bin below 0.02", frameHead + "  item potassium binned\n    bin 0 tpr 0.001 fpr 0.5\n    bin 5 tpr 0.999 fpr 0.5\nend\n",
       25, "the bin 0 of 'potassium' has a likelihood ratio of 0.002"},
      {"a threshold the program reads as 0.8", "# Sepsis (Singer et al., JAMA 2016).\nframe {.1.2 sepsis \"sepsis\" bayes threshold 0.05 prior 0.01\n  item fever tpr 0.8 fpr 0.2\nend\n",
       23, "has the threshold 0.05, which the program reads as 0.8"},
      {"disease without ICD9", "# Gout (Janssens et al., Arch Intern Med 2010).\nframe {.1.3 gout \"gout\" bayes prior 0.01\n"
                               "  item fever tpr 0.3 fpr 0.2\nend\n", 23, "the disease 'gout' has no ICD9 code"},
      {"fpr spread", frameHead + "  item cough tpr 0.5 fpr 0.05\nend\n", 18,
       "the fpr of 'cough' is 0.3 here and 0.05 at t.kb:24"},
  };
  for (const auto& c : cases) {
    const std::vector<Diagnostic> w = lint(c.extra);
    ASSERT_EQ(w.size(), 1u) << c.name << "\n" << text(w);
    EXPECT_EQ(w[0].loc.line, c.line) << c.name;
    EXPECT_NE(w[0].message.find(c.fragment), std::string::npos) << c.name << ": " << w[0].message;
  }
}

// A reference-standard result may carry its published ratio beyond 50, itself and in its bins.
TEST(Lint, ADefinitiveResultMayPassFifty) {
  const std::string head = "# Sepsis (Singer et al., JAMA 2016).\nframe {.1.2 sepsis \"sepsis\" bayes prior 0.01\n";
  EXPECT_EQ(text(lint("code 1.8 rash \"rash\"\n" + head + "  item rash tpr 0.9 fpr 0.005 definitive\nend\n")), "");
  EXPECT_EQ(text(lint(head + "  item potassium binned definitive\n    bin 0 tpr 0.2 fpr 0.9\n    bin 5 tpr 0.8 fpr 0.004\nend\n")),
            "");
}

TEST(Lint, ANoteOrAnotherConditionExplainsADifferentFpr) {
  const std::string head = "# Sepsis (Singer et al., JAMA 2016).\nframe {.1.2 sepsis \"sepsis\" bayes prior 0.01\n";
  EXPECT_EQ(text(lint(head + "  item cough tpr 0.5 fpr 0.05 note \"in ventilated patients\"\nend\n")), "");
  EXPECT_EQ(text(lint(head + "  item potassium if > 6 tpr 0.1 fpr 0.01\nend\n")), "") << "another threshold is another finding";
}

// A base rate is the fpr of the items that give none: an item that overrides it by more than a
// factor of three is warned of, the inheriting ones never.
TEST(Lint, TheBaseRateCountsAsTheItemsFpr) {
  const std::string src = std::string("code 1.8 fatigue \"fatigue\" base 0.4\n") +
                          "# Anemia (Sheth et al., J Gen Intern Med 1997).\n"
                          "frame {.1.2 anemia \"anemia\" bayes prior 0.01\n  item fatigue tpr 0.8\nend\n"
                          "# Hypothyroidism (Zulewski et al., J Clin Endocrinol Metab 1997).\n"
                          "frame {.1.3 hypothyroid \"hypothyroidism\" bayes prior 0.01\n  item fatigue tpr 0.7 fpr 0.1\nend\n"
                          "icd9 anemia : 285.9\nicd9 hypothyroid : 244.9\n";
  const std::vector<Diagnostic> w = lint(src);
  ASSERT_EQ(w.size(), 1u) << text(w);
  EXPECT_NE(w[0].message.find("the fpr of 'fatigue' is 0.4 here and 0.1"), std::string::npos) << w[0].message;
}

// The published likelihood ratios against the frame: a row within a factor of two passes, one
// beyond it is warned of at the frame with the row's line, a detail's ratio is taken along its
// scored symptom unless the row gives the symptom, and rows that cannot be used say why.
TEST(Lint, PublishedLikelihoodRatiosAreComparedWithTheFrames) {
  KbSource src;
  Diagnostics diags;
  const std::string source = std::string(test::kBaseSource) +
                             "code 1.5.1 fever_high \"high fever\"\n"
                             "code 7.2 cxr \"chest radiograph\"\n"
                             "code 7.2.1 cxr_normal \"normal\"\n"
                             "code 7.2.2 cxr_infiltrate \"an infiltrate\"\n"
                             "# Influenza (Call et al., JAMA 2005).\n"
                             "frame {.1.1 flu \"influenza\" bayes prior 0.01\n"
                             "  item fever tpr 0.8 fpr 0.2\n"        // LR+ 4, LR- 0.25
                             "  item fever_high tpr 0.5 fpr 0.25\n"  // given fever: LR+ 2; along it: 8
                             "  item cxr_normal tpr 0.5 fpr 0.5\n"
                             "  item cxr_infiltrate tpr 0.2 fpr 0.2\n"
                             "end\n";
  parseSourceText(source, "t.kb", src, diags);
  ASSERT_TRUE(diags.empty()) << diags.text();
  const std::string table =
      "# disease | finding | given | LR+ | LR- | setting | source\n"
      "flu | fever | - | 5 | 0.3 | adults with influenza-like illness | Call SA, 2005, JAMA\n"         // 2: within 2
      "flu | fever | - | 1.5 | - | adults with influenza-like illness | Call SA, 2005, JAMA\n"          // 3: LR+ 4 vs 1.5
      "flu | fever_high | fever | 2 | - | febrile adults | an author, 2001, a journal\n"               // 4: 2 vs 2
      "flu | fever_high | - | 2 | - | all adults | an author, 2001, a journal\n"                        // 5: 8 vs 2
      "flu | cough | - | 2 | - | adults | an author, 2001, a journal\n"                               // 6: not scored
      "gout | fever | - | 2 | - | adults | an author, 2001, a journal\n"                              // 7: no frame
      "flu | fever | - | 2 | - | adults\n"                                                            // 8: six columns
      "flu | fever | - | - | - | adults | an author, 2001, a journal\n";                              // 9: no ratio
  const std::vector<Diagnostic> w = lintLikelihoodRatios(src, table, "lr.txt");
  std::vector<std::string> messages;
  for (const Diagnostic& d : w) messages.push_back(d.loc.file + ":" + std::to_string(d.loc.line) + ": " + d.message);
  const std::vector<std::string> expected = {
      "t.kb:20: warning: 'fever' in 'flu': LR+ 4 against the published 1.5 (lr.txt:3)",
      "t.kb:20: warning: 'fever_high' in 'flu': LR+ 8 against the published 2 (lr.txt:5)",
      "lr.txt:6: warning: the frame 'flu' scores no yes/no item 'cough'",
      "lr.txt:7: warning: no frame is called 'gout'",
      "lr.txt:8: warning: a row needs 7 columns: disease | finding | given | LR+ | LR- | setting | source",
      "lr.txt:9: warning: LR+ and LR- are positive numbers or -, not both -",
  };
  EXPECT_EQ(messages, expected);

  // The normal radiograph beside the infiltrate, outside a group.
  const std::vector<Diagnostic> e = lintExclusiveResults(src);
  ASSERT_EQ(e.size(), 1u) << text(e);
  EXPECT_EQ(e[0].loc.line, 23);
  EXPECT_NE(e[0].message.find("the normal result 'cxr_normal' is scored beside 'cxr_infiltrate'"), std::string::npos);
  KbSource grouped;
  parseSourceText(std::string(test::kBaseSource) +
                      "code 7.2 cxr \"chest radiograph\"\ncode 7.2.1 cxr_normal \"normal\"\n"
                      "code 7.2.2 cxr_infiltrate \"an infiltrate\"\n# Influenza (Call et al., JAMA 2005).\n"
                      "frame {.1.1 flu \"influenza\" bayes prior 0.01\n  group\n    item cxr_normal tpr 0.5 fpr 0.5\n"
                      "    item cxr_infiltrate tpr 0.2 fpr 0.2\n  end\nend\n",
                  "t.kb", grouped, diags);
  ASSERT_TRUE(diags.empty()) << diags.text();
  EXPECT_TRUE(lintExclusiveResults(grouped).empty());
}

// A measured value's cut-off: against the threshold item with that condition, or against the
// bins on either side of a bound; a cut-off the frame does not use says so.
TEST(Lint, PublishedRatiosOfAMeasuredValueAreComparedWithItsConditionOrBins) {
  KbSource src;
  Diagnostics diags;
  const std::string source = std::string(test::kBaseSource) +
                             "code 7.2 ferritin \"ferritin === (30-300)\" numeric\n"
                             "# Iron deficiency (Guyatt et al., J Gen Intern Med 1992).\n"
                             "frame {.1.1 iron \"iron deficiency\" bayes prior 0.01\n"
                             "  item potassium if > 5 tpr 0.6 fpr 0.1\n"  // LR+ 6, LR- 0.444
                             "  item ferritin binned\n"
                             "    bin 0   tpr 0.5 fpr 0.01\n"   // below 15: 50
                             "    bin 15  tpr 0.3 fpr 0.09\n"
                             "    bin 45  tpr 0.2 fpr 0.9\n"    // 45 or more: 0.2 / 0.9
                             "end\n";
  parseSourceText(source, "t.kb", src, diags);
  ASSERT_TRUE(diags.empty()) << diags.text();
  const std::string table =
      "iron | potassium > 5 | - | 5 | 0.5 | adults | an author, 2001, a journal\n"       // 1: within 2
      "iron | potassium > 5 | - | 2 | - | adults | an author, 2001, a journal\n"         // 2: 6 vs 2
      "iron | ferritin < 15 | - | 52 | - | anemic adults | Guyatt GH, 1992, J Gen Intern Med\n"  // 3: 50
      "iron | ferritin >= 45 | - | 0.08 | 2 | anemic adults | Guyatt GH, 1992, J Gen Intern Med\n"  // 4: 0.222 vs 0.08, 0.8/0.1 = 8
      "iron | ferritin < 30 | - | 10 | - | anemic adults | Guyatt GH, 1992, J Gen Intern Med\n"    // 5: no bound at 30
      "iron | potassium < 3 | - | 2 | - | adults | an author, 2001, a journal\n";       // 6: no such condition
  std::vector<std::string> messages;
  for (const Diagnostic& d : lintLikelihoodRatios(src, table, "lr.txt"))
    messages.push_back(d.loc.file + ":" + std::to_string(d.loc.line) + ": " + d.message);
  const std::vector<std::string> expected = {
      "t.kb:17: warning: 'potassium > 5' in 'iron': LR+ 6 against the published 2 (lr.txt:2)",
      "t.kb:17: warning: 'ferritin >= 45' in 'iron': LR+ 0.222 against the published 0.08, LR- 8 against the published 2 (lr.txt:4)",
      "lr.txt:5: warning: the frame 'iron' scores no threshold item 'ferritin < 30' nor bins bounded at 30",
      "lr.txt:6: warning: the frame 'iron' scores no threshold item 'potassium < 3' nor bins bounded at 3",
  };
  EXPECT_EQ(messages, expected);
}

TEST(Lint, TheShippedKnowledgeBasePassesClean) {
  KbSource src;
  Diagnostics diags;
  ASSERT_TRUE(parseSourcePath(std::filesystem::path(ZORAD_SOURCE_DIR) / "kbsource", src, diags)) << diags.text();
  CompiledKb kb;
  ASSERT_TRUE(compileKnowledgeBase(src, kb, diags)) << diags.text();
  EXPECT_EQ(text(lintKnowledgeBase(src)), "");
  EXPECT_EQ(text(lintExclusiveResults(src)), "");
}

}  // namespace
}  // namespace zorad::kbc
