// The icd9 lines and the articles: the bytes of the ICD9 and literature files as the program
// reads them, the errors of the source forms, and the dump printing them back.
#include <gtest/gtest.h>

#include "kb/le_bytes.h"
#include "tools/kbc/kb_dump.h"
#include "tools/kbc/tests/kbc_test_support.h"

namespace zorad::kbc {
namespace {

const std::string kFrames =
    "frame {.1.1 flu \"influenza\" bayes prior 0.01\n  item fever tpr 0.8 fpr 0.1\nend\n"  // 15-17
    "frame {.1.2 cold \"common cold\" bayes prior 0.1\n  item cough tpr 0.8 fpr 0.3\nend\n";  // 18-20

std::string bytesText(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(ReferenceFiles, Icd9FilesHoldTheCodesInTheReadersOrder) {
  const auto c = test::compileText(kFrames +
                                   "icd9 cold : 460.0 \"Acute nasopharyngitis [common cold]\"\n"
                                   "icd9 flu : 487.1 \"Influenza with other respiratory manifestations\" 487.0 460.0\n"
                                   "icd9 {.1.1 : 487.8\n");
  ASSERT_TRUE(c.ok) << c.diags.text();
  // A record takes ten bytes: the frame's key first, the two halves of the ICD9 code as 16-bit
  // numbers at 4 and 6. One code for cold, three for flu and one more for {.1.1, which is flu
  // again, make five records.
  const Bytes& eq = c.kb.references.at("ICD9\\FICD9.EQU");
  ASSERT_EQ(eq.size(), 50u);
  // Sorted by the frame key; a key's records in the order written.
  const std::uint8_t flu[3] = {0x7B, 1, 1}, cold[3] = {0x7B, 1, 2};
  // The cold line is written first, yet flu's four records lead because {.1.1 sorts before {.1.2.
  for (int r = 0; r < 4; ++r) EXPECT_EQ(std::memcmp(eq.data() + 10 * r, flu, 3), 0) << r;
  EXPECT_EQ(std::memcmp(eq.data() + 40, cold, 3), 0);
  EXPECT_EQ(le::s16(eq.data() + 4), 487);
  EXPECT_EQ(le::s16(eq.data() + 6), 1);
  // Record 3 begins at byte 30 and its second number lies six bytes on, at 36: the 8 of 487.8,
  // which stays behind the three codes of the earlier flu line.
  EXPECT_EQ(le::s16(eq.data() + 34 + 2), 8) << "{.1.1 written by its path";

  const Bytes& keys = c.kb.references.at("ICD9\\ICD9.KEY");
  const Bytes& tex = c.kb.references.at("ICD9\\ICD9.TEX");
  ASSERT_EQ(keys.size(), 40u) << "each code once, in code order";
  // 460.0 occurs under both frames but gets one record, which keeps the description given only on
  // the cold line.
  const std::int16_t order[4][2] = {{460, 0}, {487, 0}, {487, 1}, {487, 8}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(le::s16(keys.data() + 10 * k), order[k][0]);
    EXPECT_EQ(le::s16(keys.data() + 10 * k + 2), order[k][1]);
  }
  // Byte 6 of a key record holds the offset of the description in ICD9.TEX, with -1 for none.
  // Offsets 6, 16 and 26 here belong to records 0, 1 and 2.
  EXPECT_EQ(le::s32(keys.data() + 6), 0);
  EXPECT_EQ(le::s32(keys.data() + 16), -1) << "487.0 has no description";
  const std::int32_t at = le::s32(keys.data() + 26);
  // The text is read up to its zero byte and is stored with its surrounding quotes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(tex.data() + at)),
            "\"Influenza with other respiratory manifestations\"");
}

TEST(ReferenceFiles, TheLiteratureKeysReachEachArticleInItsYearsFile) {
  const auto c = test::compileText(kFrames +
                                   "article 1987 \"Second\"\n  \"line two\"\n  keywords Flu cough\nend\n"
                                   "article 1985 \"First\"\n  keywords influenza flu\nend\n"
                                   "article 1987 \"Third\"\n  keywords cough\nend\n");
  ASSERT_TRUE(c.ok) << c.diags.text();
  EXPECT_EQ(bytesText(c.kb.references.at("ZORADLIT\\Lit85.Tex")), "First\r");
  // Articles of one year share a file in the order written, even with another year's article
  // between them; each line ends in a carriage return.
  EXPECT_EQ(bytesText(c.kb.references.at("ZORADLIT\\Lit87.Tex")), "Second\rline two\rThird\r");
  const Bytes& lit = c.kb.references.at("ZORADLIT\\lit.key");
  const int keys = le::s16(lit.data()), refs = le::s16(lit.data() + 2);
  // One key record per word and article: cough twice, flu twice, influenza once. The case of the
  // letters is dropped, so Flu and flu sort together.
  EXPECT_EQ(keys, 5);
  EXPECT_EQ(refs, 4) << "three articles and the end of 1985's file";
  // The file is a header of two 16-bit counts, then keys of 12 bytes (nine for the word, one for
  // the file number, two for the reference index), then 32-bit offsets.
  ASSERT_EQ(lit.size(), 4u + 12 * 5 + 4 * 4);
  std::vector<std::int32_t> offsets;
  for (int r = 0; r < refs; ++r) offsets.push_back(le::s32(lit.data() + 4 + 12 * keys + 4 * r));
  // "First" and its return take 6 bytes, so 6 is the end of the 1985 file. In 1987 the second
  // article starts at 7 + 9 = 16, after "Second" and "line two" with their returns.
  EXPECT_EQ(offsets, (std::vector<std::int32_t>{0, 6, 0, 16}));
  // Keys in byte order, lower case, cut to nine letters.
  std::vector<std::string> texts;
  for (int k = 0; k < keys; ++k) texts.emplace_back(reinterpret_cast<const char*>(lit.data() + 4 + 12 * k), 9);
  // c_str() cuts the nine-byte field at its first zero; influenza fills all nine bytes and has no
  // terminator, so it is compared whole.
  EXPECT_EQ(texts[0].c_str(), std::string("cough"));
  EXPECT_EQ(texts[2].c_str(), std::string("flu"));
  EXPECT_EQ(texts[4], "influenza");
  EXPECT_EQ(lit[4 + 12 * 2 + 9], 0) << "flu in 1985: file number 0";
  EXPECT_EQ(le::s16(lit.data() + 4 + 12 * 2 + 10), 0);
  EXPECT_EQ(lit[4 + 12 * 3 + 9], 2) << "flu in 1987";
  // The index counts through the references of all years: entry 2 is offset 0 in the 1987 file,
  // the article "Second".
  EXPECT_EQ(le::s16(lit.data() + 4 + 12 * 3 + 10), 2);
}

TEST(ReferenceFiles, MistakesAreReportedWithTheirLines) {
  struct Case {
    std::string text;
    // The message carries file and line, so a mistake reported at the wrong place fails too. An
    // article left open is expected at its first line, a bad line inside one at its own.
    const char* message;
  } cases[] = {
      {"icd9 fever : 487.1\n", "t.kb:21: 'fever' names no frame"},
      {"icd9 nothing : 487.1\n", "t.kb:21: 'nothing' names no frame"},
      {"icd9 flu : 487\n", "t.kb:21: '487' is not an ICD9 code"},
      {"icd9 flu : 487.1.2.3\n", "t.kb:21: '487.1.2.3' is not an ICD9 code"},
      {"icd9 flu : 40000.1\n", "t.kb:21: '40000.1' is not an ICD9 code"},
      {"icd9 flu 487.1\n", "t.kb:21: expected: icd9 FRAME"},
      {"icd9 flu : 487.1 487.1\n", "t.kb:21: 487.1 is given twice for flu"},
      {"icd9 flu : 487.1 \"a\"\nicd9 cold : 487.1 \"b\"\n", "t.kb:22: 487.1 has another description elsewhere"},
      {"icd9 flu : 487.1 \"" + std::string(199, 'x') + "\"\n", "t.kb:21: the description of 487.1 is longer than 198"},
      {"icd9 flu : 487.1 \"\xE2\x82\xAC\xE2\x88\x9E\"\n", "t.kb:21: the description of 487.1 holds a character"},
      {"article 1984 \"Old\"\n  keywords flu\nend\n", "t.kb:21: the year of an article is one of 1985 to 1991"},
      {"article 1985 Old\n", "t.kb:21: expected: article YEAR \"TITLE\""},
      {"article 1985 \"No keys\"\nend\n", "t.kb:21: the article has no key words"},
      {"article 1985 \"Open\"\n  keywords flu\n", "t.kb:21: the article is not closed by end"},
      {"article 1985 \"Keys\"\n  keywords flu-like\nend\n", "t.kb:22: a key word is made of letters"},
      {"article 1985 \"Lines\"\n  \"a\" \"b\"\nend\n", "t.kb:22: a line of an article is one quoted text"},
      {"article 1985 \"Inside\"\n  code 1.9 x \"x\"\nend\n", "t.kb:22: an article holds quoted lines"},
  };
  for (const Case& c : cases) {
    const auto r = test::compileText(kFrames + c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_NE(r.diags.text().find(c.message), std::string::npos) << c.text << "\n" << r.diags.text();
  }
}

TEST(ReferenceFiles, TheDumpPrintsThemBack) {
  const auto c = test::compileText(kFrames +
                                   "icd9 flu : 487.1 \"Influenza, \\\"other\\\"\" 487.0\n"
                                   "article 1986 \"Title\"\n  \"caf\xC3\xA9 line\"\n  keywords Influenza\nend\n");
  ASSERT_TRUE(c.ok) << c.diags.text();
  std::string text, error;
  ASSERT_TRUE(dumpFiles(c.kb.files, c.kb.references, text, error)) << error;
  // The source calls the frame flu, but the dump names it influenza after its title. Quotes inside
  // the description come back escaped, and 487.0, which has no description, stands bare.
  EXPECT_NE(text.find("icd9 influenza : 487.1 \"Influenza, \\\"other\\\"\" 487.0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("article 1986 \"Title\"\n  \"caf\xC3\xA9 line\"\n  keywords influenza\nend\n"), std::string::npos)
      << text;
}

}  // namespace
}  // namespace zorad::kbc
