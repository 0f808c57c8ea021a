#include "lexicon/word_stemmer.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

namespace zorad {
namespace {

// Every deletion must leave at least this many characters; short words keep their endings.
constexpr int kMinimumStem = 5;

class Stemmer {
public:
  explicit Stemmer(const char* word) {
    while (len_ < kMaxStemmedWord && word[len_] != '\0') {
      char c = word[len_];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      w_[len_++] = c;
    }
    w_[len_] = '\0';
  }

  void run() {
    step1a();
    step1b();
    step1c();
    step2();
    step3();
    step4();
    step5();
  }

  const char* text() const { return w_; }
  int length() const { return len_; }

private:
  static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

  bool vowelAt(int k) const {
    const char c = w_[k];
    if (c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u') return true;
    return c == 'y' && k > 0 && consonantAt(k - 1);
  }
  bool consonantAt(int k) const { return isLetter(w_[k]) && !vowelAt(k); }

  // m of the first n characters: vowel-consonant transitions inside them.
  int measure(int n) const {
    int m = 0;
    for (int k = 0; k + 1 < n; ++k)
      if (vowelAt(k) && consonantAt(k + 1)) ++m;
    return m;
  }
  bool hasVowel(int n) const {
    for (int k = 0; k < n; ++k)
      if (vowelAt(k)) return true;
    return false;
  }

  bool ends(const char* suffix) const {
    const int n = static_cast<int>(std::strlen(suffix));
    return n <= len_ && std::memcmp(w_ + len_ - n, suffix, static_cast<std::size_t>(n)) == 0;
  }
  // Length of the word without the suffix (the suffix must end the word).
  int stemLength(const char* suffix) const { return len_ - static_cast<int>(std::strlen(suffix)); }

  char last() const { return len_ > 0 ? w_[len_ - 1] : '\0'; }
  char secondToLast() const { return len_ > 1 ? w_[len_ - 2] : '\0'; }

  void remove(int n) {
    if (len_ - n >= kMinimumStem) {
      len_ -= n;
      w_[len_] = '\0';
    }
  }
  void replace(int n, const char* with) {
    len_ -= n;
    const int add = static_cast<int>(std::strlen(with));
    // Replacements lengthen by at most two characters; stay inside the buffer regardless.
    for (int i = 0; i < add && len_ < kMaxStemmedWord; ++i) w_[len_++] = with[i];
    w_[len_] = '\0';
  }

  void step1a() {
    if (last() != 's') return;
    if (ends("sses") || ends("ies"))
      remove(2);
    else if (!ends("ss"))
      remove(1);
  }

  void step1b() {
    if (ends("eed")) {
      if (measure(stemLength("eed")) > 0) remove(1);
    } else if (ends("ed")) {
      if (hasVowel(stemLength("ed"))) remove(2);
    } else if (ends("ing")) {
      if (hasVowel(stemLength("ing"))) remove(3);
    }
  }

  void step1c() {
    if (last() == 'y' && hasVowel(stemLength("y"))) remove(1);
  }

  // A rule of steps 2 and 3: on a match with a large enough measure, delete `cut` characters
  // and append `append` (nullptr: a plain removal, subject to the minimum stem).
  struct Rule {
    char letter;  // second-to-last letter choosing the rule (0: any)
    const char* suffix;
    int cut;
    const char* append;
  };

  // Tries the rules whose letter matches in order; the first passing both tests is carried out.
  // A failed measure passes on to the next rule.
  bool applyFirst(const Rule* rules, int count, int minimumMeasure, bool byLetter) {
    const char letter = secondToLast();
    for (int i = 0; i < count; ++i) {
      const Rule& r = rules[i];
      if (byLetter && r.letter != letter) continue;
      if (!ends(r.suffix) || measure(stemLength(r.suffix)) <= minimumMeasure) continue;
      if (r.append)
        replace(r.cut, r.append);
      else
        remove(r.cut);
      return true;
    }
    return false;
  }

  void step2() {
    static const Rule rules[] = {
        {'a', "ational", 7, "ate"}, {'a', "tional", 6, "tion"},
        {'c', "enci", 1, "e"},      {'c', "anci", 4, nullptr},
        {'e', "izer", 1, nullptr},
        {'l', "abli", 1, "e"},      {'l', "alli", 2, nullptr},   {'l', "entli", 2, nullptr},
        {'l', "eli", 2, nullptr},   {'l', "ousli", 2, nullptr},
        {'o', "ization", 5, "e"},   {'o', "ation", 3, "e"},      {'o', "ator", 2, "e"},
        {'s', "alism", 3, nullptr}, {'s', "iveness", 4, nullptr}, {'s', "fulness", 4, nullptr},
        {'s', "ousness", 4, nullptr},
        {'t', "aliti", 3, nullptr}, {'t', "iviti", 3, "e"},      {'t', "biliti", 3, "e"},
    };
    applyFirst(rules, sizeof rules / sizeof rules[0], 0, true);
  }

  void step3() {
    static const Rule rules[] = {
        {0, "icate", 3, nullptr}, {0, "ative", 3, nullptr}, {0, "alize", 3, nullptr},
        {0, "iciti", 3, nullptr}, {0, "ical", 2, nullptr},  {0, "ful", 3, nullptr},
        {0, "ness", 4, nullptr},
    };
    applyFirst(rules, sizeof rules / sizeof rules[0], 0, false);
  }

  void step4() {
    if (secondToLast() == 'o') {
      // "ion" that passes ends the step, removed only after "s" or "t"; "ou" only when it fails.
      if (ends("ion") && measure(stemLength("ion")) > 1) {
        const int before = stemLength("ion") - 1;
        if (before >= 0 && (w_[before] == 's' || w_[before] == 't')) remove(3);
        return;
      }
      if (ends("ou") && measure(stemLength("ou")) > 1) remove(2);
      return;
    }
    static const Rule rules[] = {
        {'a', "al", 2, nullptr},    {'c', "ance", 4, nullptr}, {'c', "ence", 4, nullptr},
        {'e', "er", 2, nullptr},    {'i', "ic", 2, nullptr},   {'l', "able", 4, nullptr},
        {'l', "ible", 4, nullptr},  {'n', "ant", 3, nullptr},  {'n', "ement", 5, nullptr},
        {'n', "ment", 4, nullptr},  {'n', "ent", 3, nullptr},  {'s', "ism", 3, nullptr},
        {'t', "ate", 3, nullptr},   {'t', "iti", 3, nullptr},  {'u', "ous", 3, nullptr},
        {'v', "ive", 3, nullptr},   {'z', "ize", 3, nullptr},
    };
    applyFirst(rules, sizeof rules / sizeof rules[0], 1, true);
  }

  void step5() {
    if (ends("ll") && measure(len_) > 1) remove(1);
    if (len_ < kMinimumStem) return;
    if (len_ >= 2 && vowelAt(len_ - 1) && consonantAt(len_ - 2)) remove(1);
    if (ends("ia") || ends("ae") || ends("ea") || ends("iy") || ends("io")) remove(2);
  }

  char w_[kMaxStemmedWord + 1] = {};
  int len_ = 0;
};

bool endsWithOneOf(std::string_view rest, std::initializer_list<std::string_view> endings) {
  for (std::string_view e : endings)
    if (rest == e) return true;
  return false;
}

// The letter without its accent (code page 1252), or the byte as it is.
char withoutAccent(char c) {
  // 0xC0 to 0xFF; "?" where the byte is no accented letter (Æ, ×, Ð, Þ, ß, ÷ ...).
  static constexpr char kPlain[] = "aaaaaa?ceeeeiiii?nooooo??uuuuy??aaaaaa?ceeeeiiii?nooooo??uuuuy?y";
  const auto u = static_cast<unsigned char>(c);
  if (u < 0xC0 || kPlain[u - 0xC0] == '?') return c;
  return kPlain[u - 0xC0];
}

}  // namespace

std::string americanSpelling(std::string w) {
  for (char& c : w) {
    c = withoutAccent(c);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // Kernig's sign is Kernig sign; Graves' disease, Graves disease.
  if (w.size() > 3 && w.compare(w.size() - 2, 2, "'s") == 0) w.resize(w.size() - 2);
  else if (w.size() > 2 && w.back() == '\'') w.pop_back();
  // oedema, oesophagus, oestrogen; diarrhoea, dyspnoea; coeliac; foetor.
  if (w.rfind("oed", 0) == 0 || w.rfind("oes", 0) == 0) w.erase(0, 1);
  for (std::size_t at = w.find("oea"); at != std::string::npos; at = w.find("oea", at + 1))
    if (at > 0 && (w[at - 1] == 'h' || w[at - 1] == 'n')) w.erase(at, 1);
  // leucocyte, leucopenia.
  if (w.rfind("leuc", 0) == 0) w[3] = 'k';
  for (std::string_view from : {"coel", "foet"}) {
    const std::size_t at = w.find(from);
    if (at != std::string::npos) w.erase(at + 1, 1);
  }
  // haemorrhage, anaemia, leukaemia, caecum, faeces, paediatric, anaesthesia, aetiology, naevus;
  // not aerobic, nor a final "ae" (vertebrae).
  for (std::size_t at = w.find("ae"); at != std::string::npos; at = w.find("ae", at))
    if (at + 2 < w.size() && std::strchr("mcdtsv", w[at + 2]) != nullptr)
      w.erase(at, 1);
    else
      ++at;
  // colour, tumour, behaviour(al); not hour, four or pour.
  const std::size_t our = w.find("our", 3);
  if (our != std::string::npos && endsWithOneOf(std::string_view(w).substr(our + 3), {"", "s", "ed", "ing", "ful", "less", "al", "ite", "ites"}))
    w.erase(our + 1, 1);
  // generalised, hospitalisation, recognise, analyse; not noise, raise, exercise or promise.
  const std::size_t is = w.find("isation");
  if (is != std::string::npos && endsWithOneOf(std::string_view(w).substr(is + 7), {"", "s"})) w[is + 1] = 'z';
  for (std::string_view stem : {"lis", "nis", "alys"}) {
    const std::size_t at = w.rfind(stem);
    if (at == std::string::npos || at < 2) continue;
    const std::size_t s = at + stem.size() - 1;
    if (endsWithOneOf(std::string_view(w).substr(s + 1), {"e", "ed", "es", "ing"})) w[s] = 'z';
  }
  // centre, litre, fibre.
  for (std::string_view end : {"tre", "tres", "tred", "bre", "bres"})
    if (w.size() >= end.size() + 2 && w.compare(w.size() - end.size(), end.size(), end) == 0) {
      const std::size_t r = w.size() - end.size() + 1;
      std::swap(w[r], w[r + 1]);
    }
  if (const std::size_t at = w.find("sulph"); at != std::string::npos) w.replace(at, 5, "sulf");
  if (w.rfind("grey", 0) == 0) w[2] = 'a';
  return w;
}

void stemWord(char* word) {
  const std::string stemmed = stemWord(std::string(word));
  std::memcpy(word, stemmed.data(), stemmed.size() + 1);
}

std::string stemWord(std::string word) {
  Stemmer st(americanSpelling(std::move(word)).c_str());
  st.run();
  return std::string(st.text(), static_cast<std::size_t>(st.length()));
}

}  // namespace zorad
