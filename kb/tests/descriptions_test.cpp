// The code texts: translation of the file's own characters, the pages cut at terminators, the
// size limit and the three stop messages, damaged offsets, and the memory shared with the
// keyword dictionary.
#include "kb/descriptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kb/le_bytes.h"
#include "app/session.h"
#include "lexicon/keyword_dictionary.h"
#include "tests/support/fake_ui.h"
#include "tests/support/kb_files.h"

namespace zorad {
namespace {

using test::Bytes;
using test::FakeUi;
using test::TempDir;

// dtxt.zrd and dtxtindx.zrd built from texts, each ended by byte 28; offsets may be overridden.
struct TextFiles {
  Bytes dtxt;
  // One entry per code. Tests push extra values here to make an index that points outside dtxt.
  std::vector<std::int32_t> offsets;

  explicit TextFiles(const std::vector<std::string>& texts = {}) {
    for (const auto& t : texts) add(t);
  }
  // Returns where the text starts. The terminator counts too: "fever" at 0 takes five bytes and
  // the terminator, so the next text starts at 6.
  std::int32_t add(const std::string& text) {
    const auto at = static_cast<std::int32_t>(dtxt.size());
    offsets.push_back(at);
    dtxt.insert(dtxt.end(), text.begin(), text.end());
    dtxt.push_back(kTextTerminator);
    return at;
  }
  // Writes the offsets as they stand, four bytes each, without checking them against dtxt, so a
  // damaged index can be written as easily as a sound one.
  void write(const std::filesystem::path& home) const {
    const auto dir = home / "ZRDFILES";
    std::filesystem::create_directories(dir);
    Bytes index(offsets.size() * 4);
    for (std::size_t i = 0; i < offsets.size(); ++i) le::putS32(index.data() + i * 4, offsets[i]);
    writeFile(dir / "dtxtindx.zrd", index);
    writeFile(dir / "dtxt.zrd", dtxt);
  }
  static void writeFile(const std::filesystem::path& p, const Bytes& b) {
    // Binary mode keeps a newline byte from becoming two bytes on Windows, which would shift the
    // offsets.
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
};

class DescriptionsTest : public ::testing::Test {
protected:
  void write(const TextFiles& files) { files.write(dir.path()); }
  std::string text(std::int16_t code, int maxLength = 255) { return getDescription(s, code, maxLength); }
  // Reads from a raw byte offset instead of a code. The buffer has room for the default 255
  // characters and the null; a maximum above 299 would need a larger one.
  std::string at(std::int32_t offset, int maxLength = 255) {
    char buffer[300];
    readDescriptionAt(s, buffer, offset, maxLength);
    return buffer;
  }
  // Expects exactly one message since the last ui.clear(), so a test that provokes a second one
  // must clear first. A failed ASSERT leaves this helper before messages[0] is read, but the
  // calling test goes on.
  void expectStopMessage(const std::string& text) {
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, text);
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::stop);
    EXPECT_EQ(ui.messages[0].caption, "") << "no caption of its own";
    EXPECT_EQ(ui.messages[0].owner, MessageOwner::mainWindow);
  }
  // Failure leaves nothing loaded, no block behind and the arrow cursor.
  void expectNothingLoaded() {
    EXPECT_FALSE(s.descriptions.loaded());
    for (const auto& p : s.descriptions.pages) EXPECT_EQ(p.block, nullptr);
    EXPECT_EQ(s.registry.count(), 0);
    EXPECT_EQ(s.messenger.waitDepth(), 0);
    EXPECT_FALSE(ui.waitShown);
  }

  // The declaration order matters: s keeps a reference to ui, so ui must be built before it and
  // destroyed after it.
  TempDir dir;
  FakeUi ui;
  Session s{ui, dir.path()};
};

TEST_F(DescriptionsTest, TranslatesTheFilesOwnCharacters) {
  write(TextFiles({"T_38\xA1", "K_\xB3_3.5", "Na_\xB2_145", "plain text"}));
  struct Case {
    std::int16_t code;
    int maxLength;
    const char* expected;
  } cases[] = {
      {0, 255, "T 38\xB0"},       // underscore a blank, 161 the degree sign
      {1, 255, "K >= 3.5"},       // 179 two characters
      {2, 255, "Na <= 145"},      // 178 two characters
      {1, 3, "K >"},              // one place left: only the first of the two
      {1, 4, "K >="},
      {3, 5, "plain"},            // cut at the maximum length
      {3, 0, ""},
      {3, -5, "plain"},           // a negative maximum counts as its absolute value
  };
  for (const Case& c : cases) {
    char buffer[300];
    // The fill exposes a missing null: with maximum 0 the result must be an empty text, not an
    // untouched buffer.
    std::memset(buffer, 'x', sizeof buffer);
    const int length = getDescription(s, buffer, c.code, c.maxLength);
    EXPECT_STREQ(buffer, c.expected) << "code " << c.code << " max " << c.maxLength;
    EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected)));
  }
  EXPECT_EQ(at(0), "T_38\xB0") << "raw offsets keep underscores";
  // Text 1 starts at 6, after the five bytes of text 0 and its terminator; 2 more skips "K_" and
  // lands on byte 179. With room for one character, the ">" of ">=" is what comes out.
  EXPECT_EQ(at(descriptionOffset(s, 1) + 2, 1), ">") << "byte 179 read with the maximum length 1";
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DescriptionsTest, LoadsOnFirstUseAndFreesTheKeywordDictionary) {
  write(TextFiles({"fever", "cough"}));
  // Just the flag is set and no dictionary is loaded, so the block count below covers the texts'
  // own blocks.
  s.keywords.loaded = true;  // as after start-up
  EXPECT_FALSE(s.descriptions.loaded());
  EXPECT_EQ(descriptionOffset(s, 1), 6);
  EXPECT_TRUE(s.descriptions.loaded());
  EXPECT_FALSE(s.keywords.loaded) << "the two never share memory";
  EXPECT_EQ(s.registry.count(), 2) << "index and one page; the read buffer is gone";
  EXPECT_EQ(s.messenger.waitDepth(), 0);
  EXPECT_EQ(ui.cursorChanges, (std::vector<bool>{true, false}));

  freeDescriptions(s);
  EXPECT_FALSE(s.descriptions.loaded());
  EXPECT_EQ(s.registry.count(), 0);
  EXPECT_EQ(text(0), "fever") << "the next request loads again";
  // Called while the texts are still loaded. If the old index and page were kept, the count would
  // be 4.
  ASSERT_TRUE(loadDescriptions(s)) << "a second load replaces the first";
  EXPECT_EQ(s.registry.count(), 2);
}

TEST_F(DescriptionsTest, KeywordDictionaryAndTextsTakeTurns) {
  test::KbFiles::small().write(dir.path());
  EXPECT_EQ(text(test::smallkb::fever), "fever");
  ASSERT_TRUE(loadKeywordDictionary(s, false));
  EXPECT_FALSE(s.descriptions.loaded()) << "loading the keyword index frees the texts";
  EXPECT_EQ(text(test::smallkb::infiltrate), "pulmonary infiltrate");
  EXPECT_TRUE(s.descriptions.loaded());
  EXPECT_FALSE(s.keywords.loaded);
}

TEST_F(DescriptionsTest, SizeLimitIsFivePagesOf64000Bytes) {
  TextFiles files;
  files.add(std::string(999, 'a'));
  // Pads with terminators to 5 * 64,000 = 320,000 bytes, the largest size accepted. The one byte
  // pushed later makes 320,001, which is refused.
  files.dtxt.resize(320000, kTextTerminator);
  write(files);
  ASSERT_TRUE(loadDescriptions(s));
  EXPECT_EQ(text(0).size(), 255u);
  EXPECT_TRUE(ui.messages.empty());

  freeDescriptions(s);
  files.dtxt.push_back(kTextTerminator);
  write(files);
  EXPECT_FALSE(loadDescriptions(s));
  expectStopMessage("File dtxt.zrd is too large for the allocated memory.");
  expectNothingLoaded();
  // Must follow the message check, because a request with nothing loaded starts another load.
  EXPECT_EQ(text(0), "") << "a refused file reads as empty texts";
}

TEST_F(DescriptionsTest, MissingFilesAreReportedAndRetried) {
  TextFiles files({"fever"});
  files.write(dir.path());
  // The index is still present, so this case also checks that no index block stays behind when
  // dtxt.zrd cannot be opened.
  std::filesystem::remove(dir.path() / "ZRDFILES" / "dtxt.zrd");
  EXPECT_EQ(text(0), "");
  expectStopMessage("Fatal Error 2 opening dtxt.zrd.");
  expectNothingLoaded();

  ui.clear();
  std::filesystem::remove(dir.path() / "ZRDFILES" / "dtxtindx.zrd");
  // Both files are gone now, yet a single message names the index: the load gives up there, before
  // it reports dtxt.zrd.
  EXPECT_FALSE(loadDescriptions(s));
  ASSERT_EQ(ui.messages.size(), 1u) << "the index loader's own message";
  EXPECT_TRUE(ui.saw("dtxtindx.zrd"));
  expectNothingLoaded();

  files.write(dir.path());
  EXPECT_EQ(text(0), "fever") << "the next request tries again";
}

TEST_F(DescriptionsTest, PagesEndOnATerminator) {
  // A text ending exactly at byte 64,000 ends page 0.
  TextFiles exact;
  // 63,999 characters and the terminator make exactly 64,000 bytes, so the second text begins at
  // the first byte of page 1.
  exact.add(std::string(63999, 'x'));
  const std::int32_t second = exact.add("second");
  write(exact);
  ASSERT_TRUE(loadDescriptions(s));
  EXPECT_EQ(s.descriptions.pages[0].size, 64000u);
  EXPECT_EQ(s.descriptions.pages[1].start, 64000);
  EXPECT_EQ(second, 64000);
  EXPECT_EQ(text(1), "second");
  EXPECT_EQ(s.descriptions.pages[2].block, nullptr);

  // A text that would span the boundary starts the next page.
  freeDescriptions(s);
  TextFiles spanning;
  // 63,990 characters and the terminator end at 63,991. The next text needs 20 bytes and would run
  // to 64,011, past the 64,000 limit, so page 0 is cut at 63,991.
  spanning.add(std::string(63990, 'y'));
  spanning.add("across_the_boundary");
  spanning.add("after");
  write(spanning);
  ASSERT_TRUE(loadDescriptions(s));
  EXPECT_EQ(s.descriptions.pages[0].size, 63991u);
  EXPECT_EQ(s.descriptions.pages[1].start, 63991);
  EXPECT_EQ(text(1), "across the boundary");
  EXPECT_EQ(text(2), "after");
  EXPECT_EQ(text(0).size(), 255u);
}

TEST_F(DescriptionsTest, EveryTextOfAFullFileIsReadable) {
  // Texts of 1,001 bytes cut every page 937 bytes short; the last page takes the rest, so the
  // texts at the end of a 320,000-byte file are not lost.
  TextFiles files;
  std::vector<std::string> texts;
  // The loop adds 319 texts of 1,001 bytes, 319,319 in all. The last text brings 5 + 675
  // characters and a terminator, 681 bytes, which makes 320,000.
  while (files.dtxt.size() + 1001 <= 320000 - 681) {
    texts.push_back("text_" + std::to_string(texts.size()) + std::string(1000 - 5 - std::to_string(texts.size()).size(), '.'));
    files.add(texts.back());
  }
  texts.push_back("last_" + std::string(675, 'z'));
  files.add(texts.back());
  ASSERT_EQ(files.dtxt.size(), 320000u);
  write(files);
  ASSERT_TRUE(loadDescriptions(s));
  for (int p = 0; p < kDescriptionPages; ++p) EXPECT_NE(s.descriptions.pages[p].block, nullptr) << p;
  // 63 whole texts fit a page: 63 * 1,001 = 63,063, while a 64th would reach 64,064. Four such
  // pages hold 252,252 bytes, which leaves 67,748 for the last one, more than 64,000.
  EXPECT_EQ(s.descriptions.pages[1].start, 63063);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    char buffer[1100];
    // The maximum of 1,050 is above the longest text, 1,000 characters, so nothing is cut and
    // whole texts are compared.
    getDescription(s, buffer, static_cast<std::int16_t>(i), 1050);
    std::string expected = texts[i];
    std::replace(expected.begin(), expected.end(), '_', ' ');
    ASSERT_EQ(buffer, expected) << "text " << i << " at " << files.offsets[i];
  }
}

TEST_F(DescriptionsTest, DamagedOffsetsReadAsEmptyTexts) {
  TextFiles files({"fever", "cough"});
  files.offsets.push_back(-1);                 // before the file
  files.offsets.push_back(12);                 // exactly at the end
  files.offsets.push_back(1 << 30);            // far beyond it
  files.offsets.push_back(INT32_MIN);
  write(files);
  for (std::int16_t code : {2, 3, 4, 5}) EXPECT_EQ(text(code), "") << code;
  EXPECT_EQ(text(6), "") << "a code beyond the index";
  EXPECT_EQ(text(-1), "");
  // Two real entries and four damaged ones give codes 0 to 5, so 6 is the first code past the
  // index; -1 stands for no offset.
  EXPECT_EQ(descriptionOffset(s, 6), -1);
  EXPECT_EQ(at(-7), "");
  // "cough" starts at 6, so offset 9 is its "g".
  EXPECT_EQ(at(9), "gh") << "a raw offset inside a text reads from there";
  EXPECT_EQ(text(1), "cough");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DescriptionsTest, TextWithoutTerminatorStopsAtTheEndOfThePage) {
  TextFiles files;
  files.offsets.push_back(0);
  files.dtxt.assign(64000 + 10, 'q');  // no terminator anywhere
  write(files);
  ASSERT_TRUE(loadDescriptions(s));
  EXPECT_EQ(s.descriptions.pages[0].size, 64000u);
  EXPECT_EQ(s.descriptions.pages[1].start, 64000);
  // Five bytes are left in page 0 from 63,995 on, so five characters come back although 50 were
  // allowed and page 1 continues with the same letter.
  EXPECT_EQ(at(63995, 50), "qqqqq") << "cut at the page's end, never read beyond it";
  EXPECT_EQ(at(64000, 50), "qqqqqqqqqq");
}

}  // namespace
}  // namespace zorad
