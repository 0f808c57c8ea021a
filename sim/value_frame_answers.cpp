// Answers for a value frame that a calling frame drew a number for: a computed value (the
// anion gap, a ratio, a corrected calcium) taken from the caller's bins or made to meet or miss
// its threshold. The frame's open measured items are chosen so that it computes that value from
// the patient's findings: each is solved for in turn, the others at normal values, and the
// solution nearest its normal range is kept. A score of yes/no findings is left as drawn. The
// frame is evaluated by the program's own value-frame interpreter over the tables, which the
// generation leaves as it found them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "inference/frame_logic.h"
#include "kb/descriptions.h"
#include "kb/random_source.h"
#include "kb/value_limits.h"
#include "kb/value_range.h"
#include "sim/frame_answers.h"
#include "sim/sim_context.h"

namespace zorad {

namespace {

constexpr int kBisectionSteps = 50;
constexpr float kUndetermined = std::numeric_limits<float>::quiet_NaN();

enum class ItemKind { measured, yesNo, logicFrame, valueFrame };

struct Item {
  std::int16_t code = -1;
  ItemKind kind = ItemKind::measured;
  bool known = false;
  float value = 0;  // the known answer, or the one being tried
};

class ValueFrameSolver {
public:
  // The solver draws from its own copy of the random source, so that the draws of the rest of
  // the patient (the chief complaint after it) come out as they would without it.
  ValueFrameSolver(FrameGeneration& g, std::int16_t frame)
      : g_(g), s_(g.s), kb_(g.s.kb), frame_(frame), random_(g.s.random) {}
  ~ValueFrameSolver() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      kb_.setCodeStatus(it->code, it->status);
      kb_.setCodeValue(it->code, it->value);
    }
  }
  ValueFrameSolver(const ValueFrameSolver&) = delete;
  ValueFrameSolver& operator=(const ValueFrameSolver&) = delete;

  void solve(float target, float sourceTPR) {
    collect(frame_, 0);
    std::vector<std::size_t> measured;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      Item& it = items_[i];
      // A score is left as it was drawn: its points are findings and logic frames that other
      // frames draw with their own ratios.
      if (it.kind == ItemKind::logicFrame || it.kind == ItemKind::yesNo) return;
      if (it.known || it.kind == ItemKind::valueFrame) continue;
      it.value = normalValue(it.code);
      measured.push_back(i);
    }
    if (measured.empty()) return;
    solveMeasured(measured, target);
    for (std::size_t i : measured)
      if (!std::isnan(items_[i].value))
        commitAnswer(g_, answerSlot(items_[i].code, sourceTPR, 0.0f), items_[i].value, g_.lists.generatedAnswers);
  }

private:
  struct Saved {
    std::int16_t code;
    std::uint8_t status;
    float value;
  };

  const GeneratedAnswer* knownAnswer(std::int16_t code) const {
    for (const AnswerList* l : {&g_.lists.generatedAnswers, &g_.lists.pendingAnswers}) {
      const int i = l->find(code);
      if (i >= 0) return &(*l)[i];
    }
    return nullptr;
  }

  // The items of the frame and of the value frames it computes from, each code once.
  void collect(std::int16_t frame, int depth) {
    if (depth > 4) return;
    const std::int32_t first = kb_.frameFirstSlot(frame);
    for (int i = 0; i < kb_.frameItemCount(frame); ++i) {
      const std::int16_t c = kb_.itemCodeIndex(first + i);
      if (c < 0 || c >= kb_.codeCount) continue;
      if (std::any_of(items_.begin(), items_.end(), [&](const Item& it) { return it.code == c; })) continue;
      Item it;
      it.code = c;
      const std::int16_t nested = kb_.isFrameCode(c) ? kb_.frameOfCode(c) : std::int16_t{-1};
      if (kb_.isFrameCode(c)) {
        if (nested < 0) continue;
        it.kind = kb_.frameKind(nested) == framekind::value && !isYesNoValueFrame(kb_, nested) ? ItemKind::valueFrame
                                                                                               : ItemKind::logicFrame;
      } else {
        it.kind = kb_.valueKind(c) == 1 ? ItemKind::measured : ItemKind::yesNo;
      }
      if (const GeneratedAnswer* a = knownAnswer(c)) {
        it.known = true;
        it.value = a->value;
      }
      const bool computed = it.kind == ItemKind::valueFrame && !it.known;
      items_.push_back(it);
      if (computed) collect(nested, depth + 1);
    }
  }

  float normalValue(std::int16_t code) {
    float v = 0, w = 0;
    return parseValueRange(getDescription(s_, code), random_, v, w, false, true) == valuerange::kNoPlaceholder
               ? kUndetermined
               : v;
  }

  void save(std::int16_t code) {
    if (std::any_of(saved_.begin(), saved_.end(), [&](const Saved& x) { return x.code == code; })) return;
    saved_.push_back({code, kb_.codeStatus(code), kb_.codeValue(code)});
  }

  // The value the frame computes from the items as they stand; NaN when undetermined.
  float evaluate() {
    for (const Item& it : items_) {
      if (it.kind != ItemKind::measured || std::isnan(it.value)) continue;
      save(it.code);
      kb_.setCodeStatus(it.code, status::value);
      kb_.setCodeValue(it.code, it.value);
    }
    return computeFrame(frame_, 0);
  }

  float computeFrame(std::int16_t frame, int depth) {
    if (depth > 4) return kUndetermined;
    // The value frames it computes from first, innermost first.
    const std::int32_t first = kb_.frameFirstSlot(frame);
    for (int i = 0; i < kb_.frameItemCount(frame); ++i) {
      const std::int16_t c = kb_.itemCodeIndex(first + i);
      auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& x) { return x.code == c; });
      if (it == items_.end() || it->kind != ItemKind::valueFrame) continue;
      const float v = it->known ? it->value : computeFrame(kb_.frameOfCode(c), depth + 1);
      save(c);
      kb_.setCodeStatus(c, std::isnan(v) ? status::notSet : status::value);
      kb_.setCodeValue(c, std::isnan(v) ? 0.0f : v);
    }
    const ValueFrameRun run = runValueFrame(s_, first, kb_.frameItemCount(frame), kb_.framePcodeOffset(frame));
    return run.ok && run.determined ? run.value : kUndetermined;
  }

  // Whether a computed value lands where the calling frame drew the target: in its bin, or on
  // the same side of its threshold. Without a calling slot any value does.
  bool landsWithTarget(float computed, float target) {
    if (std::isnan(computed)) return false;
    const std::int16_t code = kb_.frameCodeIndex(frame_);
    for (std::int16_t visited : g_.lists.visitedFrames) {
      const std::int16_t f = kb_.frameOfCode(visited);
      if (f < 0) continue;
      const std::int32_t first = kb_.frameFirstSlot(f);
      for (int i = 0; i < kb_.frameItemCount(f); ++i) {
        if (kb_.itemCodeIndex(first + i) != code) continue;
        const SlotCopy sc = copySlot(s_, first + i);
        if (sc.kind == slotcopykind::condition)
          return conditionHoldsFor(s_, sc, computed).holds == conditionHoldsFor(s_, sc, target).holds;
        if (sc.kind == slotcopykind::binned) return binOfValue(kb_, sc, computed) == binOfValue(kb_, sc, target);
      }
    }
    return true;
  }

  // How far a value lies outside the finding's normal range, in widths of the range.
  float strayFromNormal(std::int16_t code, float x) {
    float mid = 0, w = 0;
    if (parseValueRange(s_, code, mid, w, true, true) == valuerange::kNoPlaceholder) return 0;
    if (w <= 0) return std::fabs(x - mid) / std::max(std::fabs(mid), 1.0f);
    const float lo = mid - w / 2, hi = mid + w / 2;
    return (x < lo ? lo - x : x > hi ? x - hi : 0.0f) / w;
  }

  // A formula of measured values: each open value is solved for in turn (the formula is
  // monotonic in each), the others at normal values; the solution nearest its normal range is
  // kept. None reaching the target: the value that comes nearest.
  void solveMeasured(const std::vector<std::size_t>& measured, float target) {
    std::size_t best = measured.size();
    float bestValue = 0, bestStray = std::numeric_limits<float>::infinity();
    for (std::size_t k = 0; k < measured.size(); ++k) {
      Item& it = items_[measured[k]];
      const float normal = it.value;
      if (std::isnan(normal)) continue;
      const ValueLimits l = valueLimits(s_, it.code);
      float lo = static_cast<float>(std::max({l.possibleLow, l.usualLow, 0.0}));
      float hi = static_cast<float>(std::min(l.possibleHigh, l.usualHigh));
      if (hi > 1e29f) hi = std::max(10.0f * std::fabs(normal), 10.0f);
      // A formula is computed once its values are above 0 ("sodium > 0 and ..."): a bound of 0
      // would leave it undetermined.
      lo = std::max(lo, 0.001f * hi);
      it.value = lo;
      const float atLo = evaluate() - target;
      it.value = hi;
      const float atHi = evaluate() - target;
      float x;
      if (std::isnan(atLo) || std::isnan(atHi)) {
        it.value = normal;
        continue;
      }
      if ((atLo <= 0) == (atHi <= 0)) {
        x = std::fabs(atLo) < std::fabs(atHi) ? lo : hi;
      } else {
        float a = lo, b = hi;
        for (int step = 0; step < kBisectionSteps; ++step) {
          const float m = (a + b) / 2;
          it.value = m;
          const float fm = evaluate() - target;
          if ((fm <= 0) == (atLo <= 0)) a = m;
          else b = m;
        }
        x = (a + b) / 2;
      }
      it.value = x;
      const float reached = evaluate();
      float stray = strayFromNormal(it.code, x);
      if (!landsWithTarget(reached, target)) stray += 1000.0f;  // only when nothing lands
      if (stray < bestStray) {
        bestStray = stray;
        best = k;
        bestValue = x;
      }
      it.value = normal;
    }
    if (best < measured.size()) items_[measured[best]].value = bestValue;
  }

  FrameGeneration& g_;
  SimContext& s_;
  KnowledgeBase& kb_;
  std::int16_t frame_;
  RandomSource random_;
  std::vector<Item> items_;
  std::vector<Saved> saved_;
};

}  // namespace

void generateValueFrame(FrameGeneration& g, std::int16_t frame, float target, float sourceTPR) {
  ValueFrameSolver solver(g, frame);
  solver.solve(target, sourceTPR);
}

}  // namespace zorad
