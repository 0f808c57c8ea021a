#include "sim/tests/best_info_reference.h"

#include <cmath>
#include <cstring>

#include "case/case_record.h"
#include "inference/frame_evaluation.h"
#include "sim/sim_context.h"

namespace zorad::reference {
namespace {

struct Search {
  SimContext& s;
  KnowledgeBase& kb;
  std::uint8_t refs[22][4];
};

int codeClass(const KnowledgeBase& kb, std::int16_t ci) { return kb.getCode(ci).bytes[0]; }

bool unanswered(int st) { return st == 0 || (st >= 6 && st <= 29); }

bool decidedFrame(const KnowledgeBase& kb, std::int16_t m) {
  return kb.closenessToTrue(m) > 0.99f || kb.closenessToFalse(m) > 0.99f;
}

float rankingScore(const KnowledgeBase& kb, std::int16_t frameSearched, const ItemCandidate& c) {
  // Departure: the ranking score is read by the kind of the frame being searched, not by the kind
  // of the frame a candidate came from. A candidate brought up from a nested boolean frame into a
  // bayesian frame carries a likelihood ratio in gainScore and a gain in itemScore; reading it
  // by its own frame would compare gains against ratios.
  return kb.frameKind(frameSearched) == 1 ? c.gainScore : c.itemScore;
}

bool categoryMatch(const KnowledgeBase& kb, int category, std::int16_t ci) {
  if (!unanswered(kb.codeStatus(ci))) return false;
  int cls = codeClass(kb, ci);
  if (category == 0) return true;
  if (category == 1) return cls == 1;
  if (category == 2) return cls == 6;
  if (category == 3) return cls != 1 && cls != 6;
  if (category == 4) return cls == 1 || cls == 6;
  return false;
}

float dollarCharge(Search& x, std::int16_t ci) {
  const KnowledgeBase& kb = x.kb;
  std::uint8_t code[6];
  std::memcpy(code, kb.getCode(ci).bytes, 6);
  // Departure: a negative charge counts as none (its square root is undefined).
  float D = kb.testCost(ci) > 0 ? kb.testCost(ci) : 0;
  if (code[0] == 1 && code[1] != '=') return D;
  if (code[0] == 6) return D;
  for (int k = kb.codeDepth(ci) - 1; k >= 0; k--) {
    std::uint8_t anc[6];
    std::memcpy(anc, code, 6);
    for (int b = k + 2; b <= 5; b++) anc[b] = 0;
    std::int16_t a = kb.findCode(anc, 6);
    if (a < 0) continue;
    if (k > 0) {
      int st = kb.codeStatus(a);
      bool answered = !unanswered(st);
      if (answered && st != 3) break;
    } else {
      FindingList& list = caseFindings(x.s);
      bool run = false;
      for (int i = 0; i < list.count; i++) {
        const std::uint8_t* other = kb.codeBytes(list.codeIndexAt(i));
        if (other[0] == anc[0] && other[1] == anc[1] && list.classAt(i) != AnswerClass::Unknown) run = true;
      }
      if (run) break;
    }
    D += kb.testCost(a) > 0 ? kb.testCost(a) : 0;
  }
  return D;
}

float itemCost(Search& x, std::int16_t ci) {
  if (codeClass(x.kb, ci) == '{') return 1.0f;
  float D = dollarCharge(x, ci);
  if (D == 0) D = 1;
  if (D == 1) return 1.0f;
  return std::pow(D, 0.5f);
}

float div0(float n, float d) { return (n == 0 && d == 0) ? 0 : n / d; }

struct Ratios {
  float ratio1, ratio2;
  int supports;
};

Ratios itemRatios(Search& x, std::int32_t slot, float a, float b) {
  KnowledgeBase& kb = x.kb;
  Ratios r{};
  int state = kb.itemState(slot);
  float TPR = kb.itemTPR(slot), FPR = kb.itemFPR(slot);
  if (state == 4 || state >= 24) {
    if (state == 4) {
      // The bin with the greatest ratio, the first on ties, is put in force.
      int first = kb.itemDetailIndex(slot), bins = kb.itemGroupSize(slot), best = -1;
      float bestRatio = 0;
      for (int i = 0; i < bins && first >= 0 && first + bins <= kb.binCount(); i++) {
        float q = kb.binTPR(first + i) / kb.binFPR(first + i);
        if (best < 0 || q > bestRatio) {
          best = i;
          bestRatio = q;
        }
      }
      if (best >= 0) {
        kb.setItemTPR(slot, kb.binTPR(first + best));
        kb.setItemFPR(slot, kb.binFPR(first + best));
      }
      TPR = kb.itemTPR(slot);
      FPR = kb.itemFPR(slot);
    }
    r.supports = TPR >= FPR;
    r.ratio1 = r.supports ? div0(TPR, FPR) : div0(FPR, TPR);
    r.ratio2 = 0;
  } else if (TPR >= FPR) {
    r.supports = 1;
    r.ratio1 = div0(TPR, FPR);
    r.ratio2 = div0(1 - FPR, 1 - TPR);
  } else {
    r.supports = 0;
    r.ratio1 = div0(FPR, TPR);
    r.ratio2 = div0(1 - TPR, 1 - FPR);
  }
  std::int16_t ci = kb.itemCodeIndex(slot);
  if (codeClass(kb, ci) == '{') {
    std::int16_t m = kb.findFrame(kb.getCode(ci).bytes);
    if (m >= 0) {
      float t = kb.closenessToTrue(m), f = kb.closenessToFalse(m);
      if (t < 1) {
        if (r.supports) {
          if (a > t)
            r.ratio1 = r.ratio1 * ((a - t) / (1 - t));
          else
            r.ratio1 = 0;
        } else {
          if (b > f)
            r.ratio2 = r.ratio2 * ((b - f) / (1 - f));
          else
            r.ratio2 = 0;
        }
      }
      if (f < 1) {
        if (b > f)
          r.ratio2 = r.ratio2 * ((b - f) / (1 - f));
        else
          r.ratio2 = 0;
      }
    }
  }
  return r;
}

void groupCheck(Search& x, std::int32_t slot, float& ratio) {
  KnowledgeBase& kb = x.kb;
  if (!(kb.itemGroupSize(slot) != 0 || kb.itemGroupLink(slot) != 0)) return;
  int state = kb.itemState(slot);
  if (state == 4 || state >= 24) return;
  std::int32_t head = kb.itemGroupSize(slot) != 0 ? slot : slot - kb.itemGroupLink(slot);
  std::int32_t member = head + kb.itemGroupLink(head);
  int mstate = kb.itemState(member);
  if (mstate <= 4) return;
  float a = 1, b = 1;
  std::int16_t mci = kb.itemCodeIndex(member);
  if (codeClass(kb, mci) == '{') {
    std::int16_t m = kb.findFrame(kb.getCode(mci).bytes);
    if (m >= 0) {
      a = kb.closenessToTrue(m);
      b = kb.closenessToFalse(m);
    }
  }
  Ratios mr = itemRatios(x, member, a, b);
  float reference = (mstate == 12 || mstate == 14) ? mr.ratio2 : mr.ratio1;
  if (!(ratio > reference)) ratio = 0;
}

float trialGain(Search& x, std::uint8_t* ref, std::int32_t slot, float& cost, float& a, float& b) {
  ref[3] = x.kb.itemNumber(slot);
  cost = itemCost(x, x.kb.itemCodeIndex(slot));
  const WhatIfOutcome trial = whatIfFrameForItem(x.s, ref, {a, b});
  a = trial.closeness.toTrue;
  b = trial.closeness.toFalse;
  return trial.movement / cost;
}

void scoreBayesianSlot(Search& x, std::uint8_t* ref, int& answer, int subKind, std::int32_t slot, bool recalc,
                       float& itemScore, float& gainScore, float& cost, float& a, float& b) {
  Ratios r = recalc ? itemRatios(x, slot, a, b) : itemRatios(x, slot, 1, 1);
  int goal = answer;
  float ratio;
  if (goal == 0) {
    if (r.ratio1 >= r.ratio2) {
      answer = 1;
      ratio = r.ratio1;
    } else {
      answer = 2;
      ratio = r.ratio2;
    }
  } else if (goal == 1) {
    if (r.supports) {
      answer = 1;
      ratio = r.ratio1;
    } else {
      answer = 2;
      ratio = r.ratio2;
    }
  } else {
    if (r.supports) {
      answer = 2;
      ratio = r.ratio2;
    } else {
      answer = 1;
      ratio = r.ratio1;
    }
  }
  groupCheck(x, slot, ratio);
  if ((subKind == 0 || subKind == 3) && !recalc) {
    if (answer == 1) {
      a = 1;
      b = 0;
    } else {
      a = 0;
      b = 1;
    }
    float c;
    itemScore = trialGain(x, ref, slot, c, a, b);
    cost = subKind == 3 ? 1.0f : c;
  } else {
    cost = 1.0f;
    itemScore = 0;
  }
  gainScore = ratio / cost;
}

bool valueQualifies(Search& x, std::int16_t m, int category) {
  KnowledgeBase& kb = x.kb;
  bool verdict = false;
  for (int k = 0; k < kb.frameItemCount(m); k++) {
    std::int16_t ci = kb.itemCodeIndex(kb.frameFirstSlot(m) + k);
    if (codeClass(kb, ci) == '{') {
      std::int16_t n = kb.findFrame(kb.getCode(ci).bytes);
      if (n >= 0) verdict = valueQualifies(x, n, category);
    } else if (unanswered(kb.codeStatus(ci))) {
      int cls = codeClass(kb, ci);
      if (category == 0) verdict = true;
      if (category == 1) verdict = cls == 1;
      if (category == 2) verdict = cls == 6;
      if (category == 4) verdict = cls == 1 || cls == 6;
      if (category == 3 && cls != 1 && cls != 6) verdict = true;
    }
  }
  return verdict;
}

float valueFrameCost(Search& x, std::int16_t v) {
  KnowledgeBase& kb = x.kb;
  float largest = 0;
  for (int k = 0; k < kb.frameItemCount(v); k++) {
    std::int16_t ci = kb.itemCodeIndex(kb.frameFirstSlot(v) + k);
    if (codeClass(kb, ci) != '{') {
      if (unanswered(kb.codeStatus(ci)) && itemCost(x, ci) > largest) largest = itemCost(x, ci);
    } else {
      std::int16_t n = kb.findFrame(kb.getCode(ci).bytes);
      if (n < 0) continue;
      float inner = 0;
      if (!decidedFrame(kb, n)) {
        for (int j = 0; j < kb.frameItemCount(n); j++) {
          std::int16_t cj = kb.itemCodeIndex(kb.frameFirstSlot(n) + j);
          float c = 0;
          if (codeClass(kb, cj) == '{')
            c = 1.0f;
          else if (unanswered(kb.codeStatus(cj)))
            c = itemCost(x, cj);
          if (c > inner) inner = c;
        }
      }
      if (inner > largest) largest = inner;
    }
  }
  return largest;
}

struct Cand {
  ItemCandidate c;
  int subKind;
  std::int16_t m;
  bool plain;
};

// Step 4's rule, measured against the candidate at position w.
std::vector<ItemCandidate> nearEqual(Search& x, std::int16_t F, const std::vector<Cand>& list, std::size_t w) {
  std::vector<ItemCandidate> out{list[w].c};
  float score = rankingScore(x.kb, F, list[w].c);
  for (std::size_t i = w + 1; i < list.size(); i++) {
    if (!list[i].plain) continue;
    if (rankingScore(x.kb, F, list[i].c) * 2.0f >= score && list[i].c.cost <= 2.0f * list[w].c.cost)
      out.push_back(list[i].c);
  }
  // Departure: at most 50 results are kept.
  if (out.size() > 50) out.resize(50);
  return out;
}

std::vector<ItemCandidate> rankFrameItems(Search& x, int category, int goal, int& depth, std::int16_t* path) {
  KnowledgeBase& kb = x.kb;
  std::int16_t F = kb.findFrame(x.refs[depth]);
  if (depth < 10) path[depth] = F;
  if (F < 0) return {};
  int K = kb.frameKind(F);
  std::vector<Cand> list;
  for (int k = 0; k < kb.frameItemCount(F); k++) {
    std::int32_t slot = kb.frameFirstSlot(F) + k;
    std::int16_t C = kb.itemCodeIndex(slot);
    std::int16_t m = 0;
    int sub = 0;
    bool frameCode = codeClass(kb, C) == '{';
    if (frameCode) {
      m = kb.findFrame(kb.getCode(C).bytes);
      sub = m >= 0 ? kb.frameKind(m) : -1;
      if (m >= 0 && decidedFrame(kb, m)) m = -1;
    }
    bool weigh = false;
    if (!frameCode && categoryMatch(kb, category, C)) weigh = true;
    if (frameCode && m >= 0 && sub == 3 && valueQualifies(x, m, category)) weigh = true;
    if (frameCode && m >= 0 && (sub == 1 || sub == 2) && kb.codeStatus(C) != 5) weigh = true;
    if (m == -1) weigh = false;
    if (!weigh) continue;
    // Departure: at most 100 candidates per frame are weighed.
    if (list.size() == 100) break;
    Cand cand{};
    cand.subKind = sub;
    cand.m = m;
    cand.plain = !frameCode;
    cand.c.slot = static_cast<std::int16_t>(slot);
    cand.c.frame = F;
    if (K == 1) {
      int answer = goal;
      float a = 1, b = 1;
      scoreBayesianSlot(x, x.refs[depth], answer, sub, slot, false, cand.c.itemScore, cand.c.gainScore, cand.c.cost,
                        a, b);
      cand.c.answer = static_cast<std::int16_t>(answer);
      cand.c.trialTrue = a;
      cand.c.trialFalse = b;
    } else {
      float yesScore = 0, noScore = 0, cost = itemCost(x, C);
      float ya = 1, yb = frameCode ? kb.closenessToFalse(m) : 0;
      float na = frameCode ? kb.closenessToTrue(m) : 0, nb = 1;
      if (goal == 0 || goal == 1) yesScore = trialGain(x, x.refs[depth], slot, cost, ya, yb);
      if (goal == 0 || goal == 2) noScore = trialGain(x, x.refs[depth], slot, cost, na, nb);
      if (yesScore >= noScore) {
        cand.c.answer = 1;
        cand.c.itemScore = yesScore;
        cand.c.trialTrue = ya;
        cand.c.trialFalse = yb;
      } else {
        cand.c.answer = 2;
        cand.c.itemScore = noScore;
        cand.c.trialTrue = na;
        cand.c.trialFalse = nb;
      }
      cand.c.cost = cost;
      cand.c.gainScore = 0;
    }
    // Departure: a score that is not a number counts as 0.
    if (std::isnan(cand.c.itemScore)) cand.c.itemScore = 0;
    if (std::isnan(cand.c.gainScore)) cand.c.gainScore = 0;
    list.push_back(cand);
  }
  if (list.empty()) return {};
  // Departure: equal scores keep slot order (an insertion sort, which is stable).
  for (std::size_t i = 1; i < list.size(); i++)
    for (std::size_t j = i; j > 0 && rankingScore(kb, F, list[j].c) > rankingScore(kb, F, list[j - 1].c); j--)
      std::swap(list[j], list[j - 1]);

  int h = -1;
  for (std::size_t i = 0; i < list.size(); i++)
    if (list[i].plain && rankingScore(kb, F, list[i].c) > 0) {
      h = static_cast<int>(i);
      break;
    }
  float g = h >= 0 ? rankingScore(kb, F, list[h].c) : 0;
  std::size_t end = h >= 0 ? static_cast<std::size_t>(h) : list.size() - 1;
  if (h == 0) return nearEqual(x, F, list, 0);

  std::vector<ItemCandidate> G;
  for (std::size_t i = 0; i <= end; i++) {
    Cand& cand = list[i];
    if (cand.subKind == 3 && !cand.plain) {
      float J = valueFrameCost(x, cand.m);
      ItemCandidate v = cand.c;
      if (J <= 0) {
        v.itemScore = 0;
        v.gainScore = 0;
      } else {
        v.itemScore = v.itemScore / J;
        v.gainScore = v.gainScore / J;
      }
      if (rankingScore(kb, F, v) > g) {
        if (depth + 1 < 10) path[depth + 1] = cand.m;
        g = rankingScore(kb, F, v);
        v.frame = cand.m;
        v.cost = J;
        G = {v};
      }
    } else if (!cand.plain) {
      std::vector<int> answers;
      if (depth == 0)
        answers = {1, 2};
      else
        answers = {cand.c.answer};
      for (int answer : answers) {
        depth = depth + 1;
        if (depth > 21) {
          x.s.messenger.showInfo("Stack overflow in best information.");
          depth = depth - 1;
          break;
        }
        std::memcpy(x.refs[depth], kb.getCode(kb.frameCodeIndex(cand.m)).bytes, 3);
        x.refs[depth][3] = 127;
        std::int16_t pathCopy[10];
        std::memcpy(pathCopy, path, sizeof pathCopy);
        if (!(rankingScore(kb, F, cand.c) > g)) {
          depth = depth - 1;
          break;
        }
        std::vector<ItemCandidate> subResult = rankFrameItems(x, category, answer, depth, pathCopy);
        depth = depth - 1;
        if (subResult.empty()) continue;
        float a = subResult[0].trialTrue, b = subResult[0].trialFalse, nCost;
        float gain = trialGain(x, x.refs[depth], cand.c.slot, nCost, a, b);
        float newGainScore, newItemScore;
        if (K == 1) {
          Ratios r = itemRatios(x, cand.c.slot, subResult[0].trialTrue, subResult[0].trialFalse);
          float ratio = answer == 1 ? r.ratio1 : r.ratio2;
          groupCheck(x, cand.c.slot, ratio);
          newGainScore = ratio / subResult[0].cost;
        } else {
          newGainScore = gain / subResult[0].cost;
        }
        newItemScore = gain / subResult[0].cost;
        if (std::isnan(newGainScore)) newGainScore = 0;
        if (std::isnan(newItemScore)) newItemScore = 0;
        float newScore = K == 1 ? newGainScore : newItemScore;
        if (newScore > g) {
          std::memcpy(path, pathCopy, sizeof pathCopy);
          g = newScore;
          G = subResult;
          for (ItemCandidate& c : G) {
            c.itemScore = newItemScore;
            c.gainScore = newGainScore;
            c.trialTrue = a;
            c.trialFalse = b;
          }
        }
      }
    } else if (rankingScore(kb, F, cand.c) > 0 && rankingScore(kb, F, cand.c) >= g) {
      G = nearEqual(x, F, list, i);
      break;
    }
  }
  return G;
}

}  // namespace

Result rank(SimContext& s, std::int16_t hypothesis, int category, int goal) {
  Search x{s, s.kb, {}};
  std::memcpy(x.refs[0], s.kb.getCode(s.kb.frameCodeIndex(hypothesis)).bytes, 3);
  x.refs[0][3] = 127;
  Result r;
  for (auto& p : r.path) p = -1;
  int depth = 0;
  r.items = rankFrameItems(x, category, goal, depth, r.path);
  return r;
}

}  // namespace zorad::reference
