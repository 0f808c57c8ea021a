#include "tools/kbc/kb_synth.h"

#include <cstdint>
#include <algorithm>
#include <string>
#include <vector>

#include "tools/kbc/source_parser.h"

namespace zorad::kbc {
namespace {

// Table budgets: each count is the most records its file holds below 65,536 bytes (or, for the
// conditions, pcode and texts, what the frames below fill).
constexpr int kCodes = 10922;       // dcode.zrd, dvalue.zrd, dcaller.zrd: 6 bytes each
constexpr int kFrames = 1927;       // framekey.zrd: 34 bytes each
constexpr int kSlots = 16383;       // itemnum.zrd, itemflag, itemsens, itemspec, codetxt: 4 bytes
constexpr int kConditions = 6553;   // ifinfo.zrd: 10 bytes
constexpr int kBinnedItems = 780;   // bininfo.zrd: 780 items x 7 bins (and one more bin) x 12 bytes
constexpr int kBinsPerItem = 7;
constexpr int kRelations = 10922;   // dtrelkey.zrd: 6 bytes
constexpr int kRelated = 32767;     // dtreltxt.zrd: 2 bytes
constexpr int kTextBytes = 319990;  // dtxt.zrd, terminators included

constexpr int kBooleanFrames = 700;
constexpr int kValueFrames = 100;
constexpr int kLogicItems = 10;
constexpr int kChain = 16;  // logic frames nested in a chain below the first bayesian frame
constexpr int kGroups = 8;
constexpr int kNumericTests = 240;

const SourceLoc kLoc{"synth", 0};

// A deterministic spread of numbers, so the set is the same on every run.
struct Spread {
  std::uint32_t state = 12345;
  std::uint32_t next() {
    state = state * 1103515245u + 12345u;
    return (state >> 8) & 0xFFFFFF;
  }
  float ratio() { return 0.02f + 0.96f * static_cast<float>(next() % 1000) / 1000.0f; }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

std::string letters(int n) {
  std::string s;
  for (int k = 0; k < 4; ++k) {
    s += static_cast<char>('b' + n % 24);
    n /= 24;
  }
  return s;
}

class Synth {
public:
  KbSource run() {
    fixedCodes();
    frameCodes();
    numericTests();
    findings();
    logicFrames();
    bayesFrames();
    relations();
    texts();
    wordRelations();
    return std::move(src_);
  }

private:
  int addCode(const std::string& path, bool numeric = false, int cost = 0) {
    CodeDef c;
    parsePath(path, c.path);
    c.name = "c" + std::to_string(src_.codes.size());
    c.numeric = numeric;
    c.cost = cost;
    c.loc = kLoc;
    src_.codes.push_back(c);
    return static_cast<int>(src_.codes.size() - 1);
  }

  void fixedCodes() {
    for (const char* p : {"1", "1.1", "1.1.8"}) addCode(p);
    male_ = addCode("1.1.8.1");
    female_ = addCode("1.1.8.2");
    age_ = addCode("1.1.2", true);
    src_.codes[static_cast<std::size_t>(age_)].text = "age, years === (18-90)";
  }

  // The root, the groups and one code per frame; the frames themselves come later.
  void frameCodes() {
    addCode("{");
    for (int g = 1; g <= kGroups; ++g) addCode("{." + std::to_string(g));
    for (int f = 0; f < kFrames; ++f) {
      const int g = 1 + f / 250, n = 1 + f % 250;
      frameCode_.push_back(addCode("{." + std::to_string(g) + "." + std::to_string(n)));
    }
  }

  void numericTests() {
    addCode("7");
    for (int t = 1; t <= kNumericTests; ++t) {
      int c = addCode("7." + std::to_string(t), true, 10 + t % 90);
      src_.codes[static_cast<std::size_t>(c)].text = "=== (" + std::to_string(10 + t % 50) + "-" + std::to_string(60 + t % 50) + ")";
      numeric_.push_back(c);
    }
  }

  // Yes/no findings fill the rest of the code table: history questions (their first answers
  // are chief complaints) and examination questions, 200 answers each.
  void findings() {
    int category = 1, question = 10, answer = 0;
    bool questionOpen = false;
    while (static_cast<int>(src_.codes.size()) < kCodes) {
      if (!questionOpen) {
        if (category == 1 && question > 60) {
          category = 6;
          question = 1;
          addCode("6");
          continue;
        }
        addCode(std::to_string(category) + "." + std::to_string(question));
        questionOpen = true;
        answer = 0;
        continue;
      }
      ++answer;
      int c = addCode(std::to_string(category) + "." + std::to_string(question) + "." + std::to_string(answer));
      if (category == 1 && answer <= 2) src_.codes[static_cast<std::size_t>(c)].complaint = true;
      yesNo_.push_back(c);
      if (answer == 200) {
        questionOpen = false;
        ++question;
      }
    }
  }

  std::string pathOf(int code) const { return pathText(src_.codes[static_cast<std::size_t>(code)].path); }

  ItemDef item(int code, const std::string& alias = {}) {
    ItemDef it;
    it.ref = pathOf(code);
    it.alias = alias;
    it.loc = kLoc;
    return it;
  }

  FrameDef& newFrame(int index, FrameKind kind) {
    FrameDef f;
    f.code = frameCode_[static_cast<std::size_t>(index)];
    f.kind = kind;
    f.loc = kLoc;
    f.logicLoc = kLoc;
    src_.codes[static_cast<std::size_t>(f.code)].frame = static_cast<int>(src_.frames.size());
    src_.frames.push_back(std::move(f));
    return src_.frames.back();
  }

  void setLogic(FrameDef& f, const std::string& text) { logicTokens(text, kLoc, f.logic); }

  int nextYesNo() { return yesNo_[static_cast<std::size_t>(yesNoAt_++ % yesNo_.size())]; }
  int nextNumeric() { return numeric_[static_cast<std::size_t>(numericAt_++ % numeric_.size())]; }

  // Boolean and value frames (the first kChain of them nest in a chain) fill pcode.zrd; their
  // numeric comparisons are condition items.
  void logicFrames() {
    const int first = kFrames - kBooleanFrames - kValueFrames;
    for (int k = 0; k < kBooleanFrames; ++k) {
      FrameDef& f = newFrame(first + k, FrameKind::boolean);
      src_.codes[static_cast<std::size_t>(f.code)].intermediate = true;
      for (int i = 1; i <= kLogicItems; ++i) {
        int code = i <= 5 ? nextYesNo() : nextNumeric();
        if (i == 1 && k + 1 < kChain) code = frameCode_[static_cast<std::size_t>(first + k + 1)];
        ItemDef it = item(code, "i" + std::to_string(i));
        it.tpr = spread_.ratio();
        f.items.push_back(it);
      }
      setLogic(f, "(i1 and i2 and i3) or (i4 and not i5) or 2 of (i6 > 10.5, i7 < 5.25, i8 >= 3.75, i9 <= 7) or i10 > 4");
      conditions_ += 5;
    }
    for (int k = 0; k < kValueFrames; ++k) {
      FrameDef& f = newFrame(first + kBooleanFrames + k, FrameKind::value);
      src_.codes[static_cast<std::size_t>(f.code)].intermediate = true;
      for (int i = 1; i <= kLogicItems; ++i) f.items.push_back(item(nextNumeric(), "i" + std::to_string(i)));
      if (k % 4 == 0) {
        setLogic(f, "(i1 > 0 and i2 > 0 and i3 > 0) then 5 else 1");
      } else {
        setLogic(f, "(i1 > 0 and i2 > 0 and i3 > 0) then i1 + i2 * i3 - i4 / i5 + i6 * i7 - i8 + i9 * i10");
      }
      conditions_ += 3;
    }
    chainTop_ = first;
  }

  // Bayesian frames take the remaining slots, conditions and bins.
  void bayesFrames() {
    const int count = kFrames - kBooleanFrames - kValueFrames;
    int slotsLeft = kSlots - (kBooleanFrames + kValueFrames) * kLogicItems;
    int conditionsLeft = kConditions - conditions_;
    for (int j = 0; j < count; ++j) {
      FrameDef& f = newFrame(j, FrameKind::bayes);
      f.prior = 0.001f + 0.05f * static_cast<float>(spread_.below(100)) / 100.0f;
      f.threshold = 0.9f;
      const int framesLeft = count - j;
      const int items = (slotsLeft + framesLeft - 1) / framesLeft;
      const int thresholds = std::min(items - 3, (conditionsLeft + framesLeft - 1) / framesLeft);
      std::vector<ItemDef> list;
      auto ratios = [&](ItemDef& it) {
        it.tpr = spread_.ratio();
        it.fpr = spread_.ratio();
      };
      // A nested frame: the chain's top for the first frame, else one of the logic frames; a
      // value frame's computed value is compared with a threshold.
      const int nested = j == 0 ? chainTop_ : count + j % (kBooleanFrames + kValueFrames);
      ItemDef n = item(frameCode_[static_cast<std::size_t>(nested)]);
      if (nested >= count + kBooleanFrames && j % 4 != 0 && conditionsLeft > 0) {
        n.condition = Condition{13, 20.0f, 0, 0};
        --conditionsLeft;
      }
      ratios(n);
      list.push_back(n);
      // 780 items of seven bins and one of a single bin: 5,461 bins of 12 bytes.
      const int bins = j < kBinnedItems ? kBinsPerItem : j == kBinnedItems ? 1 : 0;
      if (bins > 0) {
        ItemDef b = item(nextNumeric());
        b.binned = true;
        for (int k = 0; k < bins; ++k)
          b.bins.push_back({static_cast<float>(k * 10), spread_.ratio(), spread_.ratio(), kLoc});
        list.push_back(b);
      }
      for (int t = 0; t < thresholds && conditionsLeft > 0; ++t, --conditionsLeft) {
        ItemDef it = item(t == 0 && j < 250 ? age_ : nextNumeric());
        it.condition = t % 3 == 2 ? Condition{10, 20.0f, 12, 40.0f} : Condition{13, 30.5f, 0, 0};
        ratios(it);
        list.push_back(it);
      }
      if (j < 290) {  // 150 frames use male, 140 female: within the sex caller list's 300
        ItemDef sex = item(j < 150 ? male_ : female_);
        ratios(sex);
        list.push_back(sex);
      }
      int plain = 0;
      while (static_cast<int>(list.size()) < items) {
        ItemDef it = item(nextYesNo());
        ratios(it);
        list.push_back(it);
        ++plain;
      }
      if (j % 3 == 0 && plain >= 2) {
        f.groups.push_back({static_cast<int>(list.size()) - 2, 2, kLoc});
        list[list.size() - 2].group = 0;
        list[list.size() - 1].group = 0;
      }
      f.items = std::move(list);
      slotsLeft -= static_cast<int>(f.items.size());
    }
  }

  // Relations keyed on the first answers of each question determine later answers, never keys
  // themselves, so that no determination chains on; a few sex exclusions.
  void relations() {
    std::vector<int> keys, related;
    for (std::size_t k = 0; k < yesNo_.size(); ++k) (k % 3 == 0 ? keys : related).push_back(yesNo_[k]);
    RelationDef male;
    male.key = "1.1.8.1";
    male.type = 1;
    male.loc = kLoc;
    RelationDef female = male;
    female.key = "1.1.8.2";
    for (int k = 0; k < 3; ++k) {
      male.related.push_back(pathOf(related[static_cast<std::size_t>(k)]));
      male.relatedLocs.push_back(kLoc);
      female.related.push_back(pathOf(related[static_cast<std::size_t>(k + 3)]));
      female.relatedLocs.push_back(kLoc);
    }
    src_.relations.push_back(male);
    src_.relations.push_back(female);
    int entries = 6, at = 6;
    for (int r = 2; r < kRelations; ++r) {
      const int left = kRelations - r;
      const int size = std::max(1, std::min(255, (kRelated - entries) / left));
      RelationDef d;
      d.key = pathOf(keys[static_cast<std::size_t>(r % keys.size())]);
      d.type = static_cast<std::uint8_t>(1 + r % 2);
      d.loc = kLoc;
      for (int k = 0; k < size; ++k) {
        d.related.push_back(pathOf(related[static_cast<std::size_t>(at++ % related.size())]));
        d.relatedLocs.push_back(kLoc);
      }
      entries += size;
      src_.relations.push_back(std::move(d));
    }
  }

  // Texts of three keyword-giving words, padded with the stop word "a" to fill dtxt.zrd.
  void texts() {
    const int n = static_cast<int>(src_.codes.size());
    int used = 0;
    for (int i = 0; i < n; ++i) {
      CodeDef& c = src_.codes[static_cast<std::size_t>(i)];
      std::string core = c.text;
      if (core.empty() || core.rfind("===", 0) == 0) {
        std::string words = "syn" + letters(i % 2900) + " syn" + letters((i * 7 + 3) % 2900) + " syn" +
                            letters((i * 13 + 5) % 2900);
        core = core.empty() ? words : words + " " + core;
      }
      c.text = core;
      used += static_cast<int>(core.size()) + 1;
    }
    // Spread the rest of the byte budget over the texts, two characters (" a") at a time.
    int spare = kTextBytes - used;
    for (int i = 0; spare >= 2 && i < n * 40; ++i) {
      CodeDef& c = src_.codes[static_cast<std::size_t>(i % n)];
      if (c.text.find("===") != std::string::npos || c.text.size() + 2 > 255) continue;
      c.text += " a";
      spare -= 2;
    }
  }

  // Synonym groups over the texts' words: every word of the texts stands in a group, some in two,
  // some groups are headed by a phrase, and broader terms head some of the groups.
  void wordRelations() {
    constexpr int kGroups = 1000, kWordsPerGroup = 4, kPhraseHeads = 300, kBroader = 47;
    int word = 0;
    auto add = [&](bool narrower, std::vector<std::string> terms) {
      WordRelationDef d;
      d.narrower = narrower;
      d.terms = std::move(terms);
      d.loc = kLoc;
      src_.wordRelations.push_back(std::move(d));
    };
    std::vector<std::string> heads;
    for (int g = 0; g < kGroups; ++g) {
      std::vector<std::string> terms;
      if (g < kPhraseHeads) terms.push_back("syn" + letters((g * 11) % 2900) + " syn" + letters((g * 11 + 1) % 2900));
      while (static_cast<int>(terms.size()) < kWordsPerGroup) terms.push_back("syn" + letters(word++ % 2900));
      heads.push_back(terms[0]);
      add(false, std::move(terms));
    }
    for (int b = 0; b < kBroader; ++b) {
      std::vector<std::string> terms = {"broad" + letters(b)};
      for (int k = 0; k < 20; ++k) terms.push_back(heads[static_cast<std::size_t>((b * 20 + k) % kGroups)]);
      add(true, std::move(terms));
    }
  }

  KbSource src_;
  Spread spread_;
  int age_ = -1, male_ = -1, female_ = -1;
  std::vector<int> frameCode_, numeric_, yesNo_;
  std::size_t yesNoAt_ = 0, numericAt_ = 0;
  int conditions_ = 0;
  int chainTop_ = 0;
};

}  // namespace

KbSource synthesizeSource() { return Synth().run(); }

}  // namespace zorad::kbc
