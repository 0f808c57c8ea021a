// The dictionary writer: key formation from code texts, the bytes of both files, and the limits
// of their formats.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kb/le_bytes.h"
#include "lexicon/keyword_builder.h"
#include "lexicon/keyword_records.h"

namespace zorad {
namespace {

// The files read back byte by byte, independently of the program's reader.
struct DecodedKey {
  std::string text;
  std::uint16_t firstHit;
  std::uint8_t mask;
  std::vector<std::int16_t> hits;
};

struct Decoded {
  std::vector<std::vector<DecodedKey>> blocks;
  std::size_t bytesUsed = 0;
};

Decoded decode(const KeywordFiles& f) {
  Decoded d;
  std::size_t at = 0;
  for (int b = 0; b < kwrec::kBlockCount; ++b) {
    EXPECT_LE(at + kwrec::kRecordSize, f.kwKey.size());
    const std::uint8_t* header = f.kwKey.data() + at;
    const int n = le::s16(header + kwrec::hitCount);
    EXPECT_GE(n, 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(header[i], 0) << "header byte " << i << " of block " << b;
    at += kwrec::kRecordSize;
    std::vector<DecodedKey> keys;
    for (int r = 1; r < n; ++r, at += kwrec::kRecordSize) {
      const std::uint8_t* rec = f.kwKey.data() + at;
      DecodedKey k;
      k.text = std::string(reinterpret_cast<const char*>(rec));
      EXPECT_LE(k.text.size(), 9u);
      for (std::size_t i = k.text.size(); i < 10; ++i) EXPECT_EQ(rec[i], 0);
      k.firstHit = le::u16(rec + kwrec::firstHit);
      EXPECT_EQ(le::u16(rec + kwrec::secondWord), 0);
      k.mask = rec[kwrec::lexiconMask];
      EXPECT_EQ(rec[15], 0);
      const int count = le::s16(rec + kwrec::hitCount);
      for (int h = 0; h < count; ++h) k.hits.push_back(le::s16(f.kwtxt.data() + (k.firstHit + h) * 2));
      keys.push_back(k);
    }
    d.blocks.push_back(keys);
  }
  d.bytesUsed = at;
  return d;
}

TEST(KeywordKeys, FormedAsTypedWordsAre) {
  using V = std::vector<std::string>;
  EXPECT_EQ(keywordKeysOfText("History_of_Chest_PALPITATIONS"), (V{"chest", "palpit"}));
  EXPECT_EQ(keywordKeysOfText("Pain,_(abdominal)"), (V{"pain", "abdomin"}));
  EXPECT_EQ(keywordKeysOfText("hypertensive_retinopathy"), (V{"hypertens", "retinopat"}));
  EXPECT_EQ(keywordKeysOfText("12-lead_ECG;_T-waves"), (V{"12-lead", "ecg", "t-wav"}));
  EXPECT_EQ(keywordKeysOfText("of_the_and"), V{});
  EXPECT_EQ(keywordKeysOfText(""), V{});
  // The later parts of hyphenated words, for the words typed apart; the first begins the whole.
  EXPECT_EQ(keywordPartKeysOfText("T-wave_inversion;_beta-D-glucan_12-lead"), (V{"t", "wave", "d", "glucan", "lead"}));
  EXPECT_EQ(keywordPartKeysOfText("out-of-the"), V{});
  EXPECT_EQ(keywordKeyOf("Palpitations"), "palpit");
  EXPECT_EQ(keywordKeyOf("\xC9lan"), "elan");  // an accented letter is keyed plain
  EXPECT_EQ(keywordKeyOf("The"), "");
}

TEST(BuildKeywordFiles, WritesSortedBlocksWithDistinctHitsAndOredMasks) {
  const std::vector<KeywordSource> texts = {
      {7, "Chest_pain", keywordlexicon::findings},
      {3, "Abdominal_pain", keywordlexicon::findings},
      {9, "Pain,_chest_wall", keywordlexicon::frames},
      {3, "pain_on_pain", keywordlexicon::findings},  // twice in one text, once in the list
      {5, "Painful_joints", 0},
      {2, "12-lead_ECG", keywordlexicon::findings},
      {4, "\xB5g_fever", keywordlexicon::frames},
  };
  KeywordFiles files;
  ASSERT_EQ(buildKeywordFiles(texts, files), "");
  const Decoded d = decode(files);
  EXPECT_EQ(d.bytesUsed, files.kwKey.size());

  std::map<std::string, DecodedKey> byText;
  std::size_t entries = 0;
  for (int b = 0; b < kwrec::kBlockCount; ++b) {
    for (std::size_t i = 0; i < d.blocks[b].size(); ++i) {
      const DecodedKey& k = d.blocks[b][i];
      EXPECT_EQ(kwrec::blockOf(static_cast<unsigned char>(k.text[0])), b) << k.text;
      if (i > 0) {
        EXPECT_LT(d.blocks[b][i - 1].text, k.text);
      }
      EXPECT_EQ(k.firstHit, entries) << "hit lists follow one another in key order";
      entries += k.hits.size();
      byText[k.text] = k;
    }
  }
  EXPECT_EQ(entries * 2, files.kwtxt.size());

  struct Expect {
    const char* key;
    std::vector<std::int16_t> hits;
    std::uint8_t mask;
  } expected[] = {
      {"pain", {3, 7, 9}, 3},  {"chest", {7, 9}, 3}, {"abdomin", {3}, 1}, {"wall", {9}, 2},
      {"painful", {5}, 0},     {"joint", {5}, 0},    {"12-lead", {2}, 1}, {"ecg", {2}, 1},
      {"\xB5g", {4}, 2},       {"fever", {4}, 2},    {"lead", {2}, 1},  // the later part of "12-lead"
  };
  EXPECT_EQ(byText.size(), std::size(expected));
  for (const Expect& e : expected) {
    ASSERT_TRUE(byText.count(e.key)) << e.key;
    EXPECT_EQ(byText[e.key].hits, e.hits) << e.key;
    EXPECT_EQ(byText[e.key].mask, e.mask) << e.key;
  }
  // Non-letters and bytes above 127 share the last block, in unsigned byte order.
  ASSERT_EQ(d.blocks[kwrec::kOtherBlock].size(), 2u);
  EXPECT_EQ(d.blocks[kwrec::kOtherBlock][0].text, "12-lead");
  EXPECT_EQ(d.blocks[kwrec::kOtherBlock][1].text, "\xB5g");
  EXPECT_EQ(d.blocks['p' - 'a'][0].text, "pain");
  EXPECT_EQ(d.blocks['p' - 'a'][1].text, "painful");
}

TEST(BuildKeywordFiles, EmptyInputGives27EmptyBlocks) {
  KeywordFiles files;
  ASSERT_EQ(buildKeywordFiles({}, files), "");
  EXPECT_EQ(files.kwKey.size(), 27u * kwrec::kRecordSize);
  EXPECT_TRUE(files.kwtxt.empty());
  for (int b = 0; b < 27; ++b) EXPECT_EQ(le::s16(files.kwKey.data() + b * 18 + 16), 1);
}

TEST(BuildKeywordFiles, RefusesWhatTheFormatsCannotHold) {
  KeywordFiles files;
  // One key with 32767 hits fills kwtxt.zrd to 65,534 bytes; one more entry would not fit.
  std::vector<KeywordSource> many;
  for (int i = 0; i < kwrec::kMaxHitEntries; ++i) many.push_back({static_cast<std::int16_t>(i), "pain", 1});
  ASSERT_EQ(buildKeywordFiles(many, files), "");
  EXPECT_EQ(files.kwtxt.size(), 65534u);
  many.push_back({0, "fever", 1});
  std::string error = buildKeywordFiles(many, files);
  EXPECT_NE(error.find("32768"), std::string::npos) << error;
  EXPECT_TRUE(files.kwKey.empty() && files.kwtxt.empty());

  // 3613 keys and the 27 headers make 65,520 bytes of kwKey.zrd; one key more passes 65,535.
  std::vector<KeywordSource> keys;
  for (int i = 0; i < 3613; ++i) {
    char word[8];
    std::snprintf(word, sizeof word, "k%04d", i);
    keys.push_back({1, word, 1});
  }
  ASSERT_EQ(buildKeywordFiles(keys, files), "");
  EXPECT_EQ(files.kwKey.size(), 65520u);
  keys.push_back({1, "k9999", 1});
  error = buildKeywordFiles(keys, files);
  EXPECT_NE(error.find("kwKey.zrd"), std::string::npos) << error;
  EXPECT_TRUE(files.kwKey.empty());

  error = buildKeywordFiles({{-1, "pain", 1}}, files);
  EXPECT_NE(error.find("-1"), std::string::npos) << error;
}

}  // namespace
}  // namespace zorad
