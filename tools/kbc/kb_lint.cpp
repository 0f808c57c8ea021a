#include "tools/kbc/kb_lint.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tools/kbc/kb_compiler.h"
#include "tools/kbc/source_parser.h"

namespace zorad::kbc {

namespace {

constexpr float kMaxRatio = 50.0f;
// A definitive result (a reference-standard test: organisms on the Gram stain, a clot on the
// angiogram) is allowed its published ratio beyond 50, up to a bound that still catches a slip
// of the decimal point.
constexpr float kMaxDefinitiveRatio = 1000.0f;
constexpr float kMinRatio = 0.02f;
constexpr float kFprSpread = 3.0f;

// Three significant digits, so 12.34 gives 12.3. The text also becomes part of the grouping keys
// in spreads, so bounds that agree to three digits share a key.
std::string number(float v) {
  std::ostringstream s;
  s << std::setprecision(3) << v;
  return s.str();
}

std::string where(const SourceLoc& loc) { return loc.file + ":" + std::to_string(loc.line); }

class Linter {
public:
  explicit Linter(const KbSource& src) : src_(src) {
    // emplace keeps the first entry, so of two codes with the same name or path the earlier one is
    // found.
    for (std::size_t i = 0; i < src.codes.size(); ++i) {
      byName_.emplace(src.codes[i].name, static_cast<int>(i));
      byPath_.emplace(pathText(src.codes[i].path), static_cast<int>(i));
    }
  }

  const std::vector<Diagnostic>& warnings() const { return out_; }

  std::vector<Diagnostic> run() {
    unusedFindings();
    for (const FrameDef& f : src_.frames) {
      if (f.code < 0) continue;
      sources(f);
      threshold(f);
      if (f.kind == FrameKind::bayes) ratios(f);
    }
    spreads();
    icd9Codes();
    std::stable_sort(out_.begin(), out_.end(), [](const Diagnostic& a, const Diagnostic& b) {
      return a.loc.file != b.loc.file ? a.loc.file < b.loc.file : a.loc.line < b.loc.line;
    });
    return out_;
  }

private:
  void warn(const SourceLoc& loc, const std::string& message) { out_.push_back({loc, "warning: " + message}); }

  // Index into src_.codes, or -1 when nothing matches. A name wins over a path, so a reference is
  // read as a path only after the name lookup fails.
  int resolve(const std::string& ref) const {
    if (auto it = byName_.find(ref); it != byName_.end()) return it->second;
    CodePath p{};
    if (parsePath(ref, p))
      if (auto it = byPath_.find(pathText(p)); it != byPath_.end()) return it->second;
    return -1;
  }

  // The code must be a valid index; callers rule out -1 first.
  const std::string& name(int code) const { return src_.codes[static_cast<std::size_t>(code)].name; }

  static bool isFrameCode(const CodeDef& c) { return c.path[0] == 123; }
  static bool isDemographic(const CodeDef& c) { return c.path[0] == 1 && c.path[1] == 1; }

  // A finding of two or more levels that no frame names, itself or below it. Only the deepest
  // codes are reported, so a question whose answers are all unused is reported once per answer.
  void unusedFindings() {
    std::set<std::string> used;  // paths of the codes frames name, and of their ancestors
    for (const FrameDef& f : src_.frames)
      for (const ItemDef& it : f.items) {
        const int c = resolve(it.ref);
        if (c < 0) continue;
        CodePath p = src_.codes[static_cast<std::size_t>(c)].path;
        // Cuts the path from its deepest level upwards: 6.2.5 enters 6.2.5, then 6.2, then 6.
        for (int levels = pathLevels(p); levels >= 1; --levels) {
          p[static_cast<std::size_t>(levels)] = 0;
          used.insert(pathText(p));
          if (levels > 1) p[static_cast<std::size_t>(levels - 1)] = 0;
        }
        used.insert(pathText(src_.codes[static_cast<std::size_t>(c)].path));
      }
    // Paths with at least one code directly below them; these are questions or groups, not the
    // deepest codes.
    std::set<std::string> parents;
    for (const CodeDef& c : src_.codes) {
      const int levels = pathLevels(c.path);
      if (levels < 2) continue;
      CodePath p = c.path;
      p[static_cast<std::size_t>(levels - 1)] = 0;
      parents.insert(pathText(p));
    }
    for (const CodeDef& c : src_.codes) {
      if (isFrameCode(c) || isDemographic(c) || pathLevels(c.path) < 2) continue;
      const std::string path = pathText(c.path);
      // Naming a question marks that question and its ancestors, not its answers, so an answer is
      // still reported when frames name only its question.
      if (parents.count(path) || used.count(path)) continue;
      warn(c.loc, "no frame uses the finding '" + c.name + "'");
    }
  }

  // Every disease (a frame that is no intermediate decision) has its ICD9 equivalents.
  void icd9Codes() {
    // An entry whose frame does not resolve adds -1, which matches nothing because frames with a
    // negative code are skipped below.
    std::set<int> coded;
    for (const Icd9Def& d : src_.icd9)
      if (!d.codes.empty()) coded.insert(resolve(d.frame));
    for (const FrameDef& f : src_.frames) {
      if (f.code < 0 || src_.codes[static_cast<std::size_t>(f.code)].intermediate || coded.count(f.code)) continue;
      warn(f.loc, "the disease '" + name(f.code) + "' has no ICD9 code (icd9 " + name(f.code) + " : CODE \"TEXT\")");
    }
  }

  // The comment above a frame names its sources: at least a year of publication.
  void sources(const FrameDef& f) {
    static const std::regex year("(19|20)[0-9][0-9]");
    if (!std::regex_search(f.comment, year))
      warn(f.loc, "the frame '" + name(f.code) + "' names no source in the comment above it (authors, journal, year)");
  }

  // The program reads a treatment threshold below 0.1 as 0.8: a low one meant for a disease
  // treated on suspicion would turn into a high one.
  void threshold(const FrameDef& f) {
    if (f.threshold > 0 && f.threshold < 0.1f)
      warn(f.loc, "the frame '" + name(f.code) + "' has the threshold " + number(f.threshold) +
                      ", which the program reads as 0.8 (0.1 is the lowest that holds)");
  }

  // The item's own fpr overrides the base of its code; empty when neither is given or the
  // reference does not resolve.
  std::optional<float> fprOf(const ItemDef& it) const {
    if (it.fpr) return it.fpr;
    const int c = resolve(it.ref);
    return c >= 0 ? src_.codes[static_cast<std::size_t>(c)].base : std::nullopt;
  }

  void ratio(const SourceLoc& loc, const std::string& what, float lr, float most = kMaxRatio) {
    if (lr > most || lr < kMinRatio)
      warn(loc, what + " has a likelihood ratio of " + number(lr) + ", beyond the plausible " + number(kMinRatio) + " to " +
                    number(most) + (most == kMaxRatio ? " (a reference-standard result may be marked definitive)" : ""));
  }

  void ratios(const FrameDef& f) {
    for (const ItemDef& it : f.items) {
      if (it.binned) {
        for (const BinDef& b : it.bins)
          if (b.fpr > 0)
            ratio(b.loc, "the bin " + number(b.lower) + " of '" + it.ref + "'", b.tpr / b.fpr,
                  it.definitive ? kMaxDefinitiveRatio : kMaxRatio);
        continue;
      }
      const std::optional<float> fpr = fprOf(it);
      if (!it.tpr || !fpr || *fpr <= 0 || *fpr >= 1) continue;
      ratio(it.loc, "'" + it.ref + "' present", *it.tpr / *fpr, it.definitive ? kMaxDefinitiveRatio : kMaxRatio);
      ratio(it.loc, "'" + it.ref + "' absent", (1 - *it.tpr) / (1 - *fpr));
    }
  }

  // One finding, one false positive ratio: the same code under the same condition (or in the
  // same bin) in every bayesian frame, within a factor of three unless the item says why.
  void spreads() {
    struct Use {
      float fpr;
      SourceLoc loc;
    };
    // Keyed by code name plus bin or condition; the key is also the wording of the warning.
    std::map<std::string, std::vector<Use>> uses;
    for (const FrameDef& f : src_.frames) {
      if (f.kind != FrameKind::bayes) continue;
      for (const ItemDef& it : f.items) {
        const int c = resolve(it.ref);
        // An item with a note drops out entirely: it is neither reported nor used as the value
        // others are compared with.
        if (c < 0 || !it.note.empty()) continue;
        // The resolved name, not the reference as written, so items that give the code by name and
        // by path fall together.
        const std::string key = name(c);
        if (it.binned) {
          for (const BinDef& b : it.bins) uses[key + " in the bin from " + number(b.lower)].push_back({b.fpr, b.loc});
          continue;
        }
        const std::optional<float> fpr = fprOf(it);
        if (!fpr) continue;
        std::string condition;
        if (it.condition) {
          condition = " if " + std::to_string(it.condition->op1) + " " + number(it.condition->v1);
          if (it.condition->op2) condition += " and " + std::to_string(it.condition->op2) + " " + number(it.condition->v2);
        }
        uses[key + condition].push_back({*fpr, it.loc});
      }
    }
    for (const auto& [key, list] : uses) {
      // One warning per key at most, comparing only the extremes. For 0.02, 0.05 and 0.07 the
      // limit is 0.06, so 0.07 is reported with the place of 0.02. On equal values minmax_element
      // picks the first lowest and the last highest.
      auto [lo, hi] = std::minmax_element(list.begin(), list.end(), [](const Use& a, const Use& b) { return a.fpr < b.fpr; });
      // A lowest fpr of zero has no meaningful factor, so such a key is passed over.
      if (lo->fpr > 0 && hi->fpr > kFprSpread * lo->fpr)
        warn(hi->loc, "the fpr of '" + key + "' is " + number(hi->fpr) + " here and " + number(lo->fpr) + " at " +
                          where(lo->loc) + "; a factor above 3 needs a note on the item (note \"...\")");
    }
  }

public:
  // A normal result and an abnormal result of the same test exclude each other: scored side by
  // side outside a group of alternatives, both would be drawn and both would count.
  void normalBesideAbnormal() {
    auto isNormal = [](const std::string& text) {
      std::string t;
      for (char ch : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return t.rfind("normal", 0) == 0 || t.rfind("a normal", 0) == 0 || t.find("within normal") != std::string::npos;
    };
    for (const FrameDef& f : src_.frames) {
      if (f.kind != FrameKind::bayes) continue;
      for (const ItemDef& a : f.items) {
        const int ca = resolve(a.ref);
        if (ca < 0 || a.binned || a.condition) continue;
        const CodeDef& na = src_.codes[static_cast<std::size_t>(ca)];
        if (na.numeric || isFrameCode(na) || !isNormal(na.text)) continue;
        for (const ItemDef& b : f.items) {
          const int cb = resolve(b.ref);
          if (cb < 0 || cb == ca || b.binned || b.condition || (a.group >= 0 && a.group == b.group)) continue;
          const CodeDef& nb = src_.codes[static_cast<std::size_t>(cb)];
          if (nb.numeric || isNormal(nb.text) || !sameParent(na.path, nb.path)) continue;
          warn(a.loc, "the normal result '" + na.name + "' is scored beside '" + nb.name +
                          "' of the same test outside a group of alternatives (group ... end)");
          break;
        }
      }
    }
  }

private:
  static bool sameParent(const CodePath& a, const CodePath& b) {
    const int la = pathLevels(a), lb = pathLevels(b);
    if (la != lb || la < 2) return false;
    for (int i = 0; i < la - 1; ++i)
      if (a[static_cast<std::size_t>(i)] != b[static_cast<std::size_t>(i)]) return false;
    return true;
  }

public:
  // The published likelihood ratios against the frames: each row's disease and finding, the
  // frame's TPR/FPR of the finding (a detail's rates taken along its chain of scored ancestors
  // when the study counted all patients, or only below the finding it names as given), and a
  // warning where either ratio lies beyond a factor of two of the published one.
  void likelihoodRatios(const std::string& text, const std::string& file) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
      ++lineNo;
      const SourceLoc loc{file, lineNo};
      const std::size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos || line[first] == '#') continue;
      std::vector<std::string> cols;
      std::size_t at = 0;
      while (true) {
        const std::size_t bar = line.find('|', at);
        std::string c = line.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        const std::size_t a = c.find_first_not_of(" \t"), b = c.find_last_not_of(" \t\r");
        cols.push_back(a == std::string::npos ? std::string() : c.substr(a, b - a + 1));
        if (bar == std::string::npos) break;
        at = bar + 1;
      }
      if (cols.size() != 7) {
        warn(loc, "a row needs 7 columns: disease | finding | given | LR+ | LR- | setting | source");
        continue;
      }
      const std::string &disease = cols[0], &finding = cols[1], &given = cols[2];
      float lrPos = 0, lrNeg = 0;
      const bool hasPos = cols[3] != "-", hasNeg = cols[4] != "-";
      if ((hasPos && (!parseFloat(cols[3], lrPos) || !(lrPos > 0))) || (hasNeg && (!parseFloat(cols[4], lrNeg) || !(lrNeg > 0))) ||
          (!hasPos && !hasNeg)) {
        warn(loc, "LR+ and LR- are positive numbers or -, not both -");
        continue;
      }
      if (cols[5].empty() || cols[6].empty()) {
        warn(loc, "a row names its setting and its source (author, year, journal)");
        continue;
      }
      const FrameDef* frame = nullptr;
      for (const FrameDef& f : src_.frames)
        if (f.code >= 0 && name(f.code) == disease) frame = &f;
      // A measured value's cut-off: "NAME OP V".
      static const std::regex cutOff(R"(^(\w+)\s*(>=|<=|>|<)\s*([0-9.]+)$)");
      std::smatch cut;
      if (std::regex_match(finding, cut, cutOff)) {
        measuredValueRow(loc, frame, disease, finding, cut[1], cut[2], cut[3], hasPos ? lrPos : 0, hasNeg ? lrNeg : 0,
                         cols[3], cols[4], file, lineNo);
        continue;
      }
      const int fc = resolve(finding);
      if (!frame || frame->kind != FrameKind::bayes || fc < 0) {
        warn(loc, !frame ? "no frame is called '" + disease + "'"
                         : frame->kind != FrameKind::bayes ? "'" + disease + "' is not a bayesian frame"
                                                           : "unknown finding '" + finding + "'");
        continue;
      }
      const int gc = given == "-" ? -1 : resolve(given);
      if (given != "-" && gc < 0) {
        warn(loc, "unknown finding '" + given + "' given");
        continue;
      }
      // The finding's item and the items of its scored ancestors below the given one.
      double tpr = 1, fpr = 1;
      bool found = false;
      const CodePath& target = src_.codes[static_cast<std::size_t>(fc)].path;
      for (const ItemDef& it : frame->items) {
        const int c = resolve(it.ref);
        if (c < 0 || it.binned || it.condition || !it.tpr || !fprOf(it)) continue;
        const CodePath& p = src_.codes[static_cast<std::size_t>(c)].path;
        const bool self = c == fc;
        if (!self && !isAncestor(p, target)) continue;
        if (!self && gc >= 0 && !isAncestor(src_.codes[static_cast<std::size_t>(gc)].path, p)) continue;
        tpr *= *it.tpr;
        fpr *= *fprOf(it);
        found = found || self;
      }
      if (!found) {
        warn(loc, "the frame '" + disease + "' scores no yes/no item '" + finding + "'");
        continue;
      }
      compareRatios(frame, finding, disease, tpr / fpr, (1 - tpr) / (1 - fpr), hasPos ? lrPos : 0, hasNeg ? lrNeg : 0, cols[3],
                    cols[4], file, lineNo);
    }
  }

private:
  // A row of a measured value above or below a cut-off, against the frame's threshold item with
  // that very condition, or against its bins when the cut-off is one of their bounds (the ratio of
  // the bins on each side of it).
  void measuredValueRow(const SourceLoc& loc, const FrameDef* frame, const std::string& disease, const std::string& finding,
                        const std::string& code, const std::string& opText, const std::string& valueText, float lrPos,
                        float lrNeg, const std::string& pubPos, const std::string& pubNeg, const std::string& file, int lineNo) {
    const int fc = resolve(code);
    float v = 0;
    if (!frame || frame->kind != FrameKind::bayes || fc < 0 || !parseFloat(valueText, v)) {
      warn(loc, !frame ? "no frame is called '" + disease + "'"
                       : frame->kind != FrameKind::bayes ? "'" + disease + "' is not a bayesian frame"
                                                         : "unknown finding '" + code + "'");
      return;
    }
    const bool upward = opText[0] == '>';
    const std::uint8_t op = opText == ">=" ? 10 : opText == "<=" ? 11 : opText == "<" ? 12 : 13;
    double kbPos = 0, kbNeg = 0;
    bool found = false;
    for (const ItemDef& it : frame->items) {
      if (resolve(it.ref) != fc) continue;
      if (it.condition && it.condition->op1 == op && it.condition->v1 == v && it.condition->op2 == 0 && it.tpr && fprOf(it)) {
        const double t = *it.tpr, f = *fprOf(it);
        kbPos = t / f;
        kbNeg = (1 - t) / (1 - f);
        found = true;
      } else if (it.binned && (op == 10 || op == 12)) {
        // value >= v: the bins from the one starting at v up; value < v: the bins below it
        double tAbove = 0, fAbove = 0, tBelow = 0, fBelow = 0;
        bool bound = false;
        for (const BinDef& b : it.bins) {
          bound = bound || b.lower == v;
          (b.lower >= v ? tAbove : tBelow) += b.tpr;
          (b.lower >= v ? fAbove : fBelow) += b.fpr;
        }
        if (!bound || fAbove <= 0 || fBelow <= 0) continue;
        const double inPos = upward ? tAbove / fAbove : tBelow / fBelow, inNeg = upward ? tBelow / fBelow : tAbove / fAbove;
        kbPos = inPos;
        kbNeg = inNeg;
        found = true;
      }
      if (found) break;
    }
    if (!found) {
      warn(loc, "the frame '" + disease + "' scores no threshold item '" + finding + "' nor bins bounded at " + valueText);
      return;
    }
    compareRatios(frame, finding, disease, kbPos, kbNeg, lrPos, lrNeg, pubPos, pubNeg, file, lineNo);
  }

  void compareRatios(const FrameDef* frame, const std::string& finding, const std::string& disease, double kbPos,
                     double kbNeg, float lrPos, float lrNeg, const std::string& pubPos, const std::string& pubNeg,
                     const std::string& file, int lineNo) {
    auto beyond = [](double kb, double published) { return kb > 2 * published || kb < published / 2; };
    std::string why;
    if (lrPos > 0 && beyond(kbPos, lrPos)) why += "LR+ " + number(static_cast<float>(kbPos)) + " against the published " + pubPos;
    if (lrNeg > 0 && beyond(kbNeg, lrNeg))
      why += (why.empty() ? "" : ", ") + std::string("LR- ") + number(static_cast<float>(kbNeg)) + " against the published " + pubNeg;
    if (!why.empty()) warn(frame->loc, "'" + finding + "' in '" + disease + "': " + why + " (" + file + ":" + std::to_string(lineNo) + ")");
  }

  static bool isAncestor(const CodePath& a, const CodePath& b) {
    const int la = pathLevels(a);
    if (la >= pathLevels(b)) return false;
    for (int i = 0; i < la; ++i)
      if (a[static_cast<std::size_t>(i)] != b[static_cast<std::size_t>(i)]) return false;
    return true;
  }

  // Held by reference, so the source must outlive the Linter and its code table must not change
  // while the indices are in use.
  const KbSource& src_;
  std::map<std::string, int> byName_, byPath_;
  std::vector<Diagnostic> out_;
};

}  // namespace

std::vector<Diagnostic> lintKnowledgeBase(const KbSource& src) { return Linter(src).run(); }

std::vector<Diagnostic> lintExclusiveResults(const KbSource& src) {
  Linter l(src);
  l.normalBesideAbnormal();
  return l.warnings();
}

std::vector<Diagnostic> lintLikelihoodRatios(const KbSource& src, const std::string& table, const std::string& file) {
  Linter l(src);
  l.likelihoodRatios(table, file);
  return l.warnings();
}

}  // namespace zorad::kbc
