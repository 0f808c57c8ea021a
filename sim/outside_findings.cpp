// Outside findings: the base rates from the knowledge base's bayesian frames, and their draw
// into a generated patient.
#include "sim/outside_findings.h"

#include <algorithm>
#include <cstring>

#include "kb/random_source.h"
#include "sim/frame_answers.h"
#include "sim/sim_context.h"

namespace zorad {

namespace {

bool drawable(const KnowledgeBase& kb, std::int16_t c) {
  return c >= 0 && c < kb.codeCount && !kb.isFrameCode(c) && kb.valueKind(c) != 1 && c != kb.ageCode &&
         c != kb.sexCode && c != kb.maleCode && c != kb.femaleCode;
}

// The code one level up (the detail's parent), or -1 at the top.
std::int16_t parentCode(const KnowledgeBase& kb, std::int16_t c) {
  const int depth = kb.codeDepth(c);
  if (depth < 2 || depth > 4) return -1;
  std::uint8_t code[kCodeSize];
  std::memcpy(code, kb.codeBytes(c), kCodeSize);
  code[depth + 1] = 0;
  return kb.findCode(code, kCodeSize);
}

// Each code's group of alternatives (its members, by code index), from the first bayesian
// slot group that holds it.
std::vector<std::vector<std::int16_t>> alternativeGroups(const KnowledgeBase& kb, std::vector<int>& groupOf) {
  std::vector<std::vector<std::int16_t>> groups;
  groupOf.assign(static_cast<std::size_t>(kb.codeCount), -1);
  for (std::int16_t f = 0; f < kb.frameCount; ++f) {
    if (kb.frameKind(f) != framekind::bayesian) continue;
    const std::int32_t first = kb.frameFirstSlot(f);
    const int count = kb.frameItemCount(f);
    for (int i = 0; i < count; ++i) {
      const auto size = static_cast<std::int8_t>(kb.itemGroupSize(first + i));
      if (size <= 1 || kb.itemState(first + i) == slotcopykind::binned) continue;
      std::vector<std::int16_t> members;
      for (int j = i; j < std::min(count, i + size); ++j) {
        const std::int16_t c = kb.itemCodeIndex(first + j);
        if (drawable(kb, c) && groupOf[static_cast<std::size_t>(c)] < 0) members.push_back(c);
      }
      for (std::int16_t c : members) groupOf[static_cast<std::size_t>(c)] = static_cast<int>(groups.size());
      if (!members.empty()) groups.push_back(members);
      i += size - 1;
    }
  }
  return groups;
}

// A uniform draw on [0, 1) fine enough for rates of a few in ten thousand (the source's own
// real draw has steps of a hundredth).
float fineUniform(SimContext& s) {
  return static_cast<float>(randomReal(s, 0.0, 1.0) + randomReal(s, 0.0, 0.01));
}

}  // namespace

std::vector<float> outsideBaseRates(const SimContext& s) {
  const KnowledgeBase& kb = s.kb;
  std::vector<std::vector<float>> seen(static_cast<std::size_t>(kb.codeCount));
  for (std::int16_t f = 0; f < kb.frameCount; ++f) {
    if (kb.frameKind(f) != framekind::bayesian) continue;
    const std::int32_t first = kb.frameFirstSlot(f);
    for (int i = 0; i < kb.frameItemCount(f); ++i) {
      const std::int16_t c = kb.itemCodeIndex(first + i);
      const std::uint8_t kind = kb.itemState(first + i);
      if (!drawable(kb, c) || (kind != slotcopykind::plain && kind != slotcopykind::negated)) continue;
      const float fpr = std::clamp(kb.itemFPR(first + i), 0.0f, 1.0f);
      seen[static_cast<std::size_t>(c)].push_back(kind == slotcopykind::negated ? 1.0f - fpr : fpr);
    }
  }
  std::vector<float> rates(seen.size(), -1.0f);
  for (std::size_t c = 0; c < seen.size(); ++c) {
    std::vector<float>& v = seen[c];
    if (v.empty()) continue;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    rates[c] = v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2.0f;
  }
  return rates;
}

void drawOutsideFindings(FrameGeneration& g, const std::vector<float>& rates) {
  SimContext& s = g.s;
  const KnowledgeBase& kb = s.kb;
  AnswerList& answers = g.lists.generatedAnswers;
  std::vector<int> groupOf;
  const std::vector<std::vector<std::int16_t>> groups = alternativeGroups(kb, groupOf);
  std::vector<bool> groupDrawn(groups.size(), false);
  std::vector<bool> absent(static_cast<std::size_t>(kb.codeCount), false);  // drawn absent here
  // What the disease's frames score is theirs to decide, drawn or left absent by them.
  std::vector<bool> own(static_cast<std::size_t>(kb.codeCount), false);
  for (std::int16_t frameCode : g.lists.visitedFrames) {
    const std::int16_t f = kb.frameOfCode(frameCode);
    if (f < 0) continue;
    const std::int32_t first = kb.frameFirstSlot(f);
    for (int i = 0; i < kb.frameItemCount(f); ++i) {
      const std::int16_t c = kb.itemCodeIndex(first + i);
      if (c >= 0 && c < kb.codeCount) own[static_cast<std::size_t>(c)] = true;
    }
  }
  auto rateOf = [&](std::int16_t c) { return c >= 0 && c < static_cast<std::int16_t>(rates.size()) ? rates[static_cast<std::size_t>(c)] : -1.0f; };
  auto answered = [&](std::int16_t c) {
    const int i = answers.find(c);
    return i < 0 ? 0 : answers[i].value > 1.0f ? 1 : -1;  // 1 present, -1 absent, 0 open
  };
  // Whether a detail may be present: every parent present, or open and scored nowhere.
  auto parentsAllow = [&](std::int16_t c) {
    for (std::int16_t p = parentCode(kb, c); p >= 0; p = parentCode(kb, p)) {
      const int a = answered(p);
      if (a < 0 || absent[static_cast<std::size_t>(p)]) return false;
      if (a == 0 && rateOf(p) >= 0.0f) return false;  // its own draw left it absent
    }
    return true;
  };
  auto open = [&](std::int16_t c) {
    return answered(c) == 0 && !own[static_cast<std::size_t>(c)] && rateOf(c) >= 0.0f && parentsAllow(c);
  };
  auto present = [&](std::int16_t c, float rate) { commitAnswer(g, answerSlot(c, rate, rate), 5.0f, answers); };

  for (std::int16_t c = 0; c < kb.codeCount; ++c) {
    if (!drawable(kb, c) || answered(c) != 0 || own[static_cast<std::size_t>(c)]) continue;
    const int gi = groupOf[static_cast<std::size_t>(c)];
    if (gi >= 0) {
      if (groupDrawn[static_cast<std::size_t>(gi)]) continue;
      groupDrawn[static_cast<std::size_t>(gi)] = true;
      const std::vector<std::int16_t>& members = groups[static_cast<std::size_t>(gi)];
      // A member the disease's frames already made present leaves the others absent.
      if (std::any_of(members.begin(), members.end(), [&](std::int16_t m) { return answered(m) > 0; })) continue;
      std::vector<std::int16_t> candidates;
      float total = 0;
      for (std::int16_t m : members)
        if (open(m)) {
          candidates.push_back(m);
          total += rateOf(m);
        }
      const float scale = std::max(total, 1.0f);
      const float w = fineUniform(s) * scale;
      float sum = 0;
      for (std::int16_t m : candidates) {
        sum += rateOf(m);
        if (w < sum) {
          present(m, rateOf(m));
          break;
        }
      }
      for (std::int16_t m : members)
        if (answered(m) == 0) absent[static_cast<std::size_t>(m)] = true;
      continue;
    }
    if (!open(c)) continue;
    if (fineUniform(s) < rateOf(c)) present(c, rateOf(c));
    else absent[static_cast<std::size_t>(c)] = true;
  }
}

}  // namespace zorad
