// Random knowledge bases and random frame logic for property tests: questions with yes/no and
// numeric details, nested bayesian and boolean frames, groups of alternatives, thresholds and
// bins, determined relations and sex exclusions; logic streams of tests joined by and, or and
// "N of" lists, written as the compiler writes them.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "inference/tests/consult_fixture.h"
#include "tests/support/kb_fixture.h"

namespace zorad::test {

// What a logic test may ask of an item.
enum class ItemSort { yesNo, numeric, frame };

// Uniform helpers over the engine.
inline int pick(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
inline float uniform(std::mt19937& rng, float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(rng);
}
inline bool chance(std::mt19937& rng, double p) { return std::bernoulli_distribution(p)(rng); }

// A constant in one of the five operand forms (K and G only for 5 and 1).
inline void randomConstant(std::mt19937& rng, Pcode& out, float v) {
  if (v == 5.0f && chance(rng, 0.5)) {
    out.yes();
    return;
  }
  if (v == 1.0f && chance(rng, 0.5)) {
    out.no();
    return;
  }
  const bool whole = v == static_cast<float>(static_cast<int>(v));
  switch (pick(rng, 0, 3)) {
    case 0:
      if (whole && v >= 0 && v <= 255) {
        out.u8(static_cast<std::uint8_t>(v));
        return;
      }
      [[fallthrough]];
    case 1:
      if (whole && v >= -32768 && v <= 32767) {
        out.s16(static_cast<std::int16_t>(v));
        return;
      }
      [[fallthrough]];
    case 2:
      out.f32(v);
      return;
    default:
      out.f64(v);
  }
}

// One test of item n (1-based) of the sort given.
inline void randomTest(std::mt19937& rng, Pcode& out, int n, ItemSort sort) {
  out.item(static_cast<std::uint8_t>(n));
  if (sort == ItemSort::numeric) {
    const float values[] = {0.0f, 3.5f, 5.0f, 12.0f, 60.0f, 140.0f, 250.0f};
    randomConstant(rng, out, values[pick(rng, 0, 6)]);
    out.op(static_cast<std::uint8_t>(pick(rng, 8, 13)));
    return;
  }
  if (sort == ItemSort::yesNo && chance(rng, 0.15)) {
    // a yes/no finding compared as a number (5 yes, 1 no)
    randomConstant(rng, out, chance(rng, 0.5) ? 5.0f : 1.0f);
    out.op(static_cast<std::uint8_t>(pick(rng, 9, 13)));
    return;
  }
  randomConstant(rng, out, chance(rng, 0.6) ? 5.0f : 1.0f);
  out.op(8);
}

// A random condition over the items (sorts[i] for item i + 1), depth levels deep at most.
inline void randomCondition(std::mt19937& rng, Pcode& out, const std::vector<ItemSort>& sorts, int depth) {
  const int items = static_cast<int>(sorts.size());
  auto leaf = [&] {
    const int n = pick(rng, 1, items);
    randomTest(rng, out, n, sorts[n - 1]);
  };
  const int r = depth <= 0 ? 0 : pick(rng, 0, 4);
  if (r == 0) {
    leaf();
  } else if (r <= 2) {
    randomCondition(rng, out, sorts, depth - 1);
    randomCondition(rng, out, sorts, depth - 1);
    out.raw({static_cast<std::uint8_t>(r == 1 ? 24 : 25)});
  } else {
    // element 1, element 2, 3, element 3, 3, ..., count, >=
    const int m = pick(rng, 2, 4);
    for (int k = 0; k < m; ++k) {
      leaf();
      if (k >= 1) out.sep();
    }
    const int c = pick(rng, 1, m);
    if (chance(rng, 0.8))
      out.count(static_cast<std::uint8_t>(c), 10);
    else
      out.count(static_cast<std::uint8_t>(c - 1), 13);
  }
}

// A small knowledge base drawn at random, with what a case may enter.
struct RandomKb {
  KbFixture fixture;
  std::vector<Relation> relations;
};

inline RandomKb randomKb(std::mt19937& rng) {
  RandomKb out;
  KbFixture& f = out.fixture;
  f.numeric("1.1.2", "age, years === (18-90)")
      .finding("1.1.8", "sex")
      .finding("1.1.8.1", "male")
      .finding("1.1.8.2", "female");
  std::vector<std::string> yesNo, numeric, questions;
  const int questionCount = pick(rng, 3, 5);
  for (int q = 1; q <= questionCount; ++q) {
    const std::string question = "2." + std::to_string(q);
    f.finding(question, "question " + std::to_string(q));
    questions.push_back(question);
    for (int j = 1, n = pick(rng, 1, 3); j <= n; ++j) {
      const std::string c = question + "." + std::to_string(j);
      f.finding(c, "finding " + c);
      yesNo.push_back(c);
      if (chance(rng, 0.3)) {
        f.finding(c + ".1", "detail " + c);
        yesNo.push_back(c + ".1");
      }
      if (chance(rng, 0.2)) {
        f.numeric(c + ".2", "measure " + c + " === (10-40)");
        numeric.push_back(c + ".2");
      }
    }
    for (int k = 0, n = pick(rng, 0, 2); k < n; ++k) {
      const std::string c = question + "." + std::to_string(10 + k);
      const int lo = 10 * pick(rng, 0, 5);
      const int hi = lo + pick(rng, 10, 60);
      f.numeric(c, "value " + c + " === (" + std::to_string(lo) + "-" + std::to_string(hi) + ")");
      numeric.push_back(c);
    }
  }
  auto anyOf = [&](const std::vector<std::string>& v) { return v[pick(rng, 0, static_cast<int>(v.size()) - 1)]; };
  auto ratios = [&](FrameItem i) {
    i.tpr = uniform(rng, 0.05f, 0.95f);
    i.fpr = uniform(rng, 0.05f, 0.95f);
    return i;
  };
  auto numericItem = [&](const std::string& c) {
    FrameItem i = ratios(item(c));
    if (chance(rng, 0.3)) {
      const float b1 = static_cast<float>(pick(rng, 10, 40)), b2 = b1 + static_cast<float>(pick(rng, 5, 40));
      return i.binned({{0.0f, uniform(rng, 0.05f, 0.9f), uniform(rng, 0.05f, 0.9f)},
                       {b1, uniform(rng, 0.05f, 0.9f), uniform(rng, 0.05f, 0.9f)},
                       {b2, uniform(rng, 0.05f, 0.9f), uniform(rng, 0.05f, 0.9f)}});
    }
    return i.threshold(static_cast<std::uint8_t>(pick(rng, 10, 13)), static_cast<float>(pick(rng, 5, 80)));
  };

  // Nested frames {2.k: bayesian or boolean, each may nest an earlier one.
  std::vector<std::string> nested;
  for (int k = 1, n = pick(rng, 2, 3); k <= n; ++k) {
    const std::string code = "{2." + std::to_string(k);
    std::vector<FrameItem> items;
    std::vector<ItemSort> sorts;
    std::vector<std::string> used;
    for (int i = 0, m = pick(rng, 1, 4); i < m; ++i) {
      const int kind = pick(rng, 0, 5);
      std::string c;
      ItemSort sort;
      if (kind == 0 && !nested.empty()) {
        c = anyOf(nested);
        sort = ItemSort::frame;
      } else if (kind == 1 && !numeric.empty()) {
        c = anyOf(numeric);
        sort = ItemSort::numeric;
      } else {
        c = anyOf(yesNo);
        sort = ItemSort::yesNo;
      }
      if (std::find(used.begin(), used.end(), c) != used.end()) continue;
      used.push_back(c);
      sorts.push_back(sort);
      items.push_back(sort == ItemSort::numeric && !chance(rng, 0.5) ? numericItem(c) : ratios(item(c)));
    }
    if (chance(rng, 0.5)) {
      // a boolean frame reads its numeric items through the logic
      for (FrameItem& i : items) i = ratios(item(i.code));
      Pcode logic;
      randomCondition(rng, logic, sorts, 2);
      f.boolean(code, "decision " + code, logic.end(), items);
    } else {
      for (std::size_t i = 0; i < items.size(); ++i)
        if (sorts[i] == ItemSort::numeric && items[i].condOp == 0 && items[i].bins.empty()) items[i] = numericItem(items[i].code);
      f.bayes(code, "decision " + code, uniform(rng, 0.05f, 0.3f), items);
    }
    nested.push_back(code);
  }

  // Diseases {1.k: bayesian, with findings, measures, nested frames, a group, the demographics.
  for (int k = 1, n = pick(rng, 3, 5); k <= n; ++k) {
    const std::string code = "{1." + std::to_string(k);
    std::vector<FrameItem> items;
    std::vector<std::string> used;
    auto add = [&](const std::string& c, FrameItem i) {
      if (std::find(used.begin(), used.end(), c) != used.end()) return;
      used.push_back(c);
      items.push_back(i);
    };
    if (chance(rng, 0.4)) {
      // a group of alternative answers
      for (int g = 0, m = pick(rng, 2, 3); g < m; ++g) {
        const std::string c = anyOf(yesNo);
        add(c, ratios(item(c)).inGroup(1));
      }
    }
    for (int i = 0, m = pick(rng, 2, 6); i < m; ++i) {
      const int kind = pick(rng, 0, 9);
      if (kind <= 1) {
        const std::string c = anyOf(nested);
        add(c, ratios(item(c)));
      } else if (kind <= 3 && !numeric.empty()) {
        const std::string c = anyOf(numeric);
        add(c, numericItem(c));
      } else if (kind == 4) {
        const std::string c = chance(rng, 0.5) ? "1.1.8.1" : "1.1.8.2";
        add(c, ratios(item(c)));
      } else if (kind == 5) {
        add("1.1.2", ratios(item("1.1.2")).atLeast(static_cast<float>(pick(rng, 30, 70))));
      } else {
        const std::string c = anyOf(yesNo);
        add(c, ratios(item(c)));
      }
    }
    f.bayes(code, "disease " + code, uniform(rng, 0.005f, 0.1f), items);
  }

  // Relations between different questions' findings, and the sex exclusions.
  auto otherThan = [&](const std::vector<std::string>& v, const std::string& c) {
    for (int tries = 0; tries < 10; ++tries) {
      const std::string o = anyOf(v);
      if (o.substr(0, 3) != c.substr(0, 3)) return o;
    }
    return std::string();
  };
  const std::string key3 = anyOf(yesNo), related3 = otherThan(yesNo, key3);
  if (!related3.empty()) out.relations.push_back({key3, 3, {related3}});
  const std::string key1 = anyOf(yesNo), related1 = otherThan(yesNo, key1);
  if (!related1.empty() && key1 != key3) out.relations.push_back({key1, 1, {related1}});
  if (numeric.size() >= 2) {
    const std::string key = anyOf(numeric), related = otherThan(numeric, key);
    if (!related.empty()) out.relations.push_back({key, 3, {related}});
  }
  out.relations.push_back({"1.1.8.1", 2, {anyOf(questions)}});
  out.relations.push_back({"1.1.8.2", 2, {anyOf(yesNo)}});
  return out;
}

}  // namespace zorad::test
