/*
 * Checks an already parsed knowledge-base source for doubtful medical content and returns
 * warnings, changing nothing in the source. A temporary Linter indexes the codes by name and by
 * path, and the separate checks use that index to turn references into code indices. Some checks
 * look at one frame at a time, others first collect facts across the whole source and then compare
 * them. Findings gather in one shared list, which is sorted by file and line at the end, so the
 * checks may run in any order except for ties on a line.
 */
#include "tools/kbc/kb_lint.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tools/kbc/kb_compiler.h"

namespace zorad::kbc {

namespace {

// The two bounds mirror each other: 0.02 is 1/50, so evidence against a disease is held to the
// same limit as evidence for it.
constexpr float kMaxRatio = 50.0f;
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

  std::vector<Diagnostic> run() {
    unusedFindings();
    for (const FrameDef& f : src_.frames) {
      // The per-frame checks index the code table with f.code, so a frame without a code must be
      // skipped here.
      if (f.code < 0) continue;
      sources(f);
      if (f.kind == FrameKind::bayes) ratios(f);
    }
    spreads();
    icd9Codes();
    // Stable, so warnings on the same line stay in the order the checks made them.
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

  // The item's own fpr overrides the base of its code; empty when neither is given or the
  // reference does not resolve.
  std::optional<float> fprOf(const ItemDef& it) const {
    if (it.fpr) return it.fpr;
    const int c = resolve(it.ref);
    return c >= 0 ? src_.codes[static_cast<std::size_t>(c)].base : std::nullopt;
  }

  // The bounds themselves pass: exactly 50 gives no warning.
  void ratio(const SourceLoc& loc, const std::string& what, float lr) {
    if (lr > kMaxRatio || lr < kMinRatio)
      warn(loc, what + " has a likelihood ratio of " + number(lr) + ", beyond the plausible " + number(kMinRatio) + " to " +
                    number(kMaxRatio));
  }

  void ratios(const FrameDef& f) {
    for (const ItemDef& it : f.items) {
      if (it.binned) {
        // Each bin is a result of its own, so it has one ratio and no "absent" counterpart. The
        // test on fpr avoids dividing by zero.
        for (const BinDef& b : it.bins)
          if (b.fpr > 0) ratio(b.loc, "the bin " + number(b.lower) + " of '" + it.ref + "'", b.tpr / b.fpr);
        continue;
      }
      const std::optional<float> fpr = fprOf(it);
      // An fpr of 0 or 1 would make one of the two denominators zero.
      if (!it.tpr || !fpr || *fpr <= 0 || *fpr >= 1) continue;
      // With tpr 0.9 and fpr 0.01, present gives 90 and is reported, while absent gives 0.1 /
      // 0.99, about 0.1, and passes. A tpr of 1 makes the absent ratio 0, which is reported.
      ratio(it.loc, "'" + it.ref + "' present", *it.tpr / *fpr);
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

  // Held by reference, so the source must outlive the Linter and its code table must not change
  // while the indices are in use.
  const KbSource& src_;
  std::map<std::string, int> byName_, byPath_;
  std::vector<Diagnostic> out_;
};

}  // namespace

std::vector<Diagnostic> lintKnowledgeBase(const KbSource& src) { return Linter(src).run(); }

}  // namespace zorad::kbc
