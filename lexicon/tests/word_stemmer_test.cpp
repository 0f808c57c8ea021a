// The stemmer's rules, word by word. The stored keys were made with these rules, so each row pins
// one rule; the rows marked "own rule" give a different stem under the textbook algorithm.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lexicon/word_stemmer.h"

namespace zorad {
namespace {

struct StemCase {
  const char* word;
  const char* stem;
  const char* rule;
};

const StemCase kCases[] = {
    // Lower-casing, A to Z only.
    {"Pain", "pain", "lower-cased"},
    {"HEADACHES", "headach", "lower-cased, then stemmed"},
    {"Caf\xC9s", "cafes", "an accented letter loses its accent; too short to lose the s"},
    {"\xB5g/dL", "\xB5g/dl", "other bytes above 127 stay"},
    // Step 1a.
    {"caresses", "caress", "sses -> ss"},
    {"illnesses", "illness", "sses -> ss; ness would leave 3"},
    {"murmurs", "murmur", "final s"},
    {"caress", "caress", "ss stays"},
    {"ponies", "ponies", "own rule: ies kept, 4 would remain"},
    {"ties", "ties", "own rule: short word"},
    {"cats", "cats", "own rule: short word"},
    // Step 1b.
    {"agreed", "agree", "eed -> ee with m > 0"},
    {"proceed", "procee", "eed -> ee"},
    {"motoring", "motor", "ing removed, exactly 5 remain"},
    {"hoping", "hoping", "own rule: ing kept, 3 would remain"},
    {"dilated", "dilat", "own rule: no e after at"},
    {"troubled", "troubl", "own rule: no e after bl"},
    {"realized", "realiz", "own rule: no e after iz"},
    {"stopping", "stopp", "own rule: double consonant kept"},
    {"re-entered", "re-enter", "a hyphen is no consonant: m(re-ent) = 1"},
    // Step 1c.
    {"anxiety", "anxiet", "own rule: y deleted, not turned into i"},
    {"sensibility", "sensibilit", "own rule: y deleted, so biliti cannot match"},
    {"happy", "happy", "own rule: short word"},
    {"sky", "sky", "short word"},
    // Step 2.
    {"relational", "relat", "ational -> ate, then step 5 drops the e"},
    {"relating", "relat", "same stem as relational"},
    {"conditional", "condit", "tional -> tion, then ion after t"},
    {"rational", "ration", "ational and tional fail their measure; step 4 takes al"},
    {"hesitanci", "hesit", "own rule: anci deleted whole"},
    {"digitizer", "digit", "izer -> ize, then ize"},
    {"palpitations", "palpit", "ation -> ate, then ate"},
    {"ization", "izate", "own rule: ation tried after ization failed its measure"},
    {"formalities", "formal", "ies -> i, aliti -> al"},
    {"activities", "activ", "iviti -> ive, then the final e"},
    {"sensibilities", "sensibil", "own rule: biliti -> bile"},
    // Step 3.
    {"formative", "format", "own rule: ative -> at"},
    {"complicate", "complic", "icate -> ic"},
    {"normalize", "normal", "alize -> al"},
    {"clinical", "clinic", "ical -> ic"},
    {"forgetful", "forget", "ful deleted"},
    {"painful", "painful", "own rule: ful kept, 4 would remain"},
    {"tenderness", "tender", "ness deleted"},
    // Step 4.
    {"abdominal", "abdomin", "al with m > 1"},
    {"resistance", "resist", "ance"},
    {"dependence", "depend", "ence"},
    {"blister", "blister", "er needs m > 1"},
    {"hepatic", "hepat", "ic"},
    {"reversible", "revers", "ible"},
    {"resistant", "resist", "ant"},
    {"agreement", "agreem", "own rule: ement and ment fail their measure, ent is tried"},
    {"impairment", "impair", "ment"},
    {"persistent", "persist", "ent"},
    {"alcoholism", "alcohol", "ism"},
    {"pericarditis", "pericard", "s, then iti"},
    {"infectious", "infect", "s, ou, then the final i"},
    {"nervous", "nervou", "ou needs m > 1; u after a vowel stays"},
    {"sensitive", "sensit", "ive"},
    {"hypertension", "hypertens", "ion after s"},
    {"infection", "infect", "ion after t"},
    {"opinion", "opinion", "ion after another letter stays"},
    {"employer", "employ", "y after a vowel is a consonant: m(employ) = 2"},
    {"glycemic", "glycem", "y after a consonant is a vowel: m(glycem) = 2"},
    // Step 5.
    {"controlling", "control", "ll -> l with m > 1"},
    {"install", "instal", "ll -> l"},
    {"falling", "falling", "short word"},
    {"leukemia", "leukem", "own rule: ia dropped"},
    {"pneumonia", "pneumon", "own rule: ia dropped"},
    {"diarrhea", "diarrh", "own rule: ea dropped"},
    {"vertebrae", "vertebr", "own rule: ae dropped"},
    {"angina", "angin", "own rule: final vowel after a consonant dropped"},
    {"trauma", "traum", "own rule: final vowel after a consonant dropped"},
    {"sclerosis", "scleros", "s, then the final i"},
    {"headaches", "headach", "es -> e -> dropped"},
    {"anemia", "anemia", "own rule: ia kept, 4 would remain"},
    {"nausea", "nausea", "own rule: ea kept, 4 would remain"},
    {"edema", "edema", "own rule: a kept, 4 would remain"},
    // Words without letters or short ones come back only lower-cased.
    {"123456789", "123456789", "no letters"},
    {"x-rays", "x-ray", "s; y after a vowel is a consonant"},
    {"HbA1c", "hba1c", "short word"},
    {"", "", "empty word"},
};

class StemTable : public ::testing::TestWithParam<StemCase> {};

TEST_P(StemTable, GivesTheStem) {
  const StemCase& c = GetParam();
  EXPECT_EQ(stemWord(std::string(c.word)), c.stem) << c.word << ": " << c.rule;

  char buffer[kMaxStemmedWord + 1];
  std::strcpy(buffer, c.word);
  stemWord(buffer);
  EXPECT_STREQ(buffer, c.stem) << c.word << " (in place)";
}

INSTANTIATE_TEST_SUITE_P(Words, StemTable, ::testing::ValuesIn(kCases));

TEST(StemWord, CutsALongerWordTo79Characters) {
  std::string word(100, 'a');
  char buffer[101];
  std::strcpy(buffer, word.c_str());
  stemWord(buffer);
  EXPECT_EQ(std::string(buffer), std::string(kMaxStemmedWord, 'a'));
  EXPECT_EQ(stemWord(word + "s"), std::string(kMaxStemmedWord, 'a'));
}

// A British spelling is stemmed as the American one the texts use; words that only look alike
// keep theirs.
TEST(StemWord, BritishSpellingsMeetTheAmericanStems) {
  const std::pair<const char*, const char*> same[] = {
      {"oedema", "edema"},           {"Oesophageal", "esophageal"}, {"diarrhoea", "diarrhea"},
      {"dyspnoea", "dyspnea"},       {"coeliac", "celiac"},         {"foetor", "fetor"},
      {"haemorrhages", "hemorrhages"}, {"anaemia", "anemia"},       {"hyperkalaemia", "hyperkalemia"},
      {"faeces", "feces"},           {"paediatric", "pediatric"},   {"anaesthesia", "anesthesia"},
      {"aetiology", "etiology"},     {"colour", "color"},           {"tumours", "tumors"},
      {"behavioural", "behavioral"}, {"generalised", "generalized"}, {"hospitalisation", "hospitalization"},
      {"recognise", "recognize"},    {"paralysed", "paralyzed"},    {"centre", "center"},
      {"litres", "liters"},          {"fibre", "fiber"},            {"sulphonylurea", "sulfonylurea"},
      {"grey", "gray"},             {"leucocytes", "leukocytes"},  {"Kernig's", "Kernig"},
      {"Graves'", "Graves"},         {"M\xE9ni\xE8re", "Meniere"}, {"Sj\xF6gren", "Sjogren"},
  };
  for (const auto& [british, american] : same) EXPECT_EQ(stemWord(std::string(british)), stemWord(std::string(american))) << british;
  for (const char* word : {"hour", "hours", "four", "pour", "noise", "raised", "exercise", "promise", "bruise", "aerobic",
                           "vertebrae", "toes", "shoes", "does", "analysis", "lisinopril", "malaise", "anise", "tre"})
    EXPECT_EQ(americanSpelling(word), word) << word;
}

}  // namespace
}  // namespace zorad
