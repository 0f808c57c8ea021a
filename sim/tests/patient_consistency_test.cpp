// Simulated patients of the shipped knowledge base must not contradict themselves: many hidden
// patients of every disease are generated and each is checked against the rules a teacher would
// state. A determined relation of the knowledge base (a normal film excludes each abnormality,
// and each abnormality the normal film) must hold between the hidden answers, a detail cannot be
// present below a parent that is absent, and the chief complaint is a symptom or a sign, not a
// past history or a medicine. Then the patient is revealed whole, as a student who asked for
// everything would be told it (a measured value not drawn comes back from the middle of its
// normal range): no value lies outside what a living patient can have; every logic frame the
// generation drew true (or false) comes out so on the patient's own findings, and a computed
// value (the anion gap) lies in the bin or on the side of the threshold it was drawn in; at most
// one of a frame's alternative results is present, and a study's normal result is not present
// beside its abnormal ones; the values of one panel agree with each other (pH, bicarbonate and
// PaCO2; the cells of the spinal fluid; ketones in blood and urine). Every broken rule is listed
// with its disease and seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "case/differential.h"
#include "kb/descriptions.h"
#include "inference/frame_logic.h"
#include "kb/value_limits.h"
#include "kb/value_range.h"
#include "sim/case_generation.h"
#include "sim/frame_answers.h"
#include "sim/tests/sim_test_support.h"
#include "tests/support/kb_fixture.h"

namespace zorad::test {
namespace {

bool hiddenYes(const KnowledgeBase& kb, std::int16_t c) { return kb.codeStatus(c) == status::hiddenYes; }
bool hiddenNo(const KnowledgeBase& kb, std::int16_t c) { return kb.codeStatus(c) == status::hiddenNo; }

std::int16_t parentOf(const KnowledgeBase& kb, std::int16_t c) {
  Code key{};
  const std::uint8_t* b = kb.codeBytes(c);
  const int levels = codeLevels(b);
  if (levels < 2) return -1;
  for (int i = 0; i < levels - 1; ++i) key[i] = b[i];
  return kb.findCode(key.data(), kCodeSize);
}

// The broken rules of the patient now hidden in the tables.
std::vector<std::string> contradictions(Session& s) {
  const KnowledgeBase& kb = s.kb;
  std::vector<std::string> found;
  auto text = [&](std::int16_t c) { return "\"" + getDescription(s, c) + "\""; };
  for (std::int32_t r = 0; r < kb.relationKeyCount; ++r) {
    const std::int16_t key = kb.relationKey(r);
    if (key == kb.maleCode || key == kb.femaleCode) continue;
    if (kb.relationType(r) > 2 || !hiddenYes(kb, key)) continue;
    for (int i = 0; i < kb.relationCount(r); ++i) {
      const std::int16_t other = kb.relatedCode(kb.relationFirst(r) + i);
      if (hiddenYes(kb, other)) found.push_back(text(key) + " beside " + text(other) + ", which it excludes");
    }
  }
  for (std::int16_t c = 0; c < kb.codeCount; ++c) {
    if (kb.isFrameCode(c) || !hiddenYes(kb, c)) continue;
    const std::int16_t parent = parentOf(kb, c);
    if (parent >= 0 && hiddenNo(kb, parent)) found.push_back(text(c) + " below " + text(parent) + ", which is absent");
  }
  const std::int16_t complaint = kb.findCode(s.simulation.chiefComplaintCode.bytes, kCodeSize);
  if (complaint >= 0) {
    const std::uint8_t* b = kb.codeBytes(complaint);
    // The past and family history (1.12) and the medicines (1.13) are no presenting complaint;
    // a symptom (1) or a sign found by a doctor (6) is.
    if ((b[0] != 1 && b[0] != 6) || (b[0] == 1 && (b[1] == 12 || b[1] == 13)))
      found.push_back("the chief complaint " + text(complaint) + " is a past history or a medicine");
  }
  return found;
}


// Between a contradiction's kind and the figures of one patient.
constexpr const char* kDetail = " -- ";

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// A code of the shipped knowledge base by its path, -1 when it has none.
std::int16_t codeAt(const KnowledgeBase& kb, const char* dotted) {
  const Code c = parseCode(dotted);
  return kb.findCode(c.data(), kCodeSize);
}

// What a student who asked for the finding would be told: 5 yes, 1 no, the number (a measured
// value that was not drawn: the middle of its normal range), NaN for nothing.
float shownValue(Session& s, std::int16_t c) {
  if (c < 0) return kNone;
  switch (s.kb.codeStatus(c)) {
    case status::hiddenYes: return 5.0f;
    case status::hiddenNo:
    case status::hiddenDefaultNo: return 1.0f;
    case status::hiddenValue: {
      const SimulatedValue* v = s.simulation.valueOf(c);
      return v ? v->value : kNone;
    }
    case status::hiddenDefaultValue: {
      float v = 0, w = 0;
      return parseValueRange(s, c, v, w, true, true) == valuerange::kNoPlaceholder ? kNone : v;
    }
    default: return kNone;
  }
}

// The rules that join the results of one panel, or a complaint and the sign it implies. Each
// reads the patient through `at` (a path to the value the student would be told) and says
// whether the patient breaks it.
struct Look {
  Session& s;
  float at(const char* path) const { return shownValue(s, codeAt(s.kb, path)); }
  bool drawn(const char* path) const {
    const std::int16_t c = codeAt(s.kb, path);
    return c >= 0 && s.kb.codeStatus(c) == status::hiddenValue;
  }
  bool yes(const char* path) const { return at(path) == 5.0f; }
  bool complaintIs(const char* path) const {
    return codeAt(s.kb, path) == s.kb.findCode(s.simulation.chiefComplaintCode.bytes, kCodeSize);
  }
};

struct PanelRule {
  const char* broken;  // the contradiction, as the failure names it
  bool (*breaks)(const Look&);
};

const PanelRule kPanelRules[] = {
    {"pH, bicarbonate and PaCO2 more than 0.1 of pH apart from the Henderson-Hasselbalch equation",
     [](const Look& l) {
       if (!l.drawn("9.1.1") && !l.drawn("9.1.2") && !l.drawn("7.1.4")) return false;
       const float ph = l.at("9.1.1"), paco2 = l.at("9.1.2"), hco3 = l.at("7.1.4");
       if (!(paco2 > 0) || !(hco3 > 0) || std::isnan(ph)) return false;
       return std::fabs(ph - (6.1f + std::log10(hco3 / (0.0307f * paco2)))) > 0.1f;
     }},
    {"CSF white cells mostly neutrophils with a normal CSF white cell count",
     [](const Look& l) { return l.yes("13.1.2") && l.at("13.1.1") <= 5.0f; }},
    {"CSF protein high with a normal cell count, beside a raised cell count or a normal protein",
     [](const Look& l) { return l.yes("13.1.9") && (l.at("13.1.1") > 5.0f || l.at("13.1.4") <= 45.0f); }},
    {"beta-hydroxybutyrate of 3 mmol/L or more without ketones in the urine",
     [](const Look& l) { return l.at("7.16.1") >= 3.0f && l.at("10.1.6") == 1.0f; }},
    {"disoriented with a Glasgow coma scale of 15", [](const Look& l) { return l.yes("6.2.10") && l.at("6.1.11") >= 15.0f; }},
    {"a complaint of swollen legs, not of one leg, without pitting edema of both legs",
     [](const Look& l) {
       return (l.complaintIs("1.8.2") || l.complaintIs("1.8.2.2")) && !l.yes("1.8.2.1") && !l.yes("1.8.2.5") &&
              !l.yes("6.10.1");
     }},
};

// The slots of the disease's frame and of every frame the generation reached, as loaded.
std::vector<std::int32_t> reachedSlots(const Session& s, std::int16_t disease) {
  const KnowledgeBase& kb = s.kb;
  std::vector<std::int16_t> frames{disease};
  for (const SimulatedValue& a : s.simulation.frameAnswers) {
    const std::int16_t f = kb.frameOfCode(a.codeIndex);
    if (f >= 0) frames.push_back(f);
  }
  std::vector<std::int32_t> slots;
  for (std::int16_t f : frames)
    for (int i = 0; i < kb.frameItemCount(f); ++i) slots.push_back(kb.frameFirstSlot(f) + i);
  return slots;
}

// The bin a value falls into as the frame evaluation counts it: the last whose lower bound it
// reaches.
int binOf(const KnowledgeBase& kb, const SlotCopy& sc, float x) {
  const int bins = std::max<int>(static_cast<std::uint8_t>(sc.groupSize), 1);
  for (int b = 0; b + 1 < bins; ++b)
    if (x < kb.binLowerBound(sc.detailIndex + b + 1)) return b;
  return bins - 1;
}

// The rules the revealed patient must keep; the patient is entered into the tables and
// propagated (the tables are left changed: the next generation resets them).
std::vector<std::string> revealedContradictions(Session& s, std::int16_t disease) {
  KnowledgeBase& kb = s.kb;
  std::vector<std::string> found;
  auto text = [&](std::int16_t c) { return "\"" + getDescription(s, c) + "\""; };
  auto number = [](float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return std::string(b);
  };

  for (const SimulatedValue& v : s.simulation.simulatedValues) {
    std::string why;
    if (checkValue(s, v.codeIndex, v.value, why) == ValueCheck::impossible)
      found.push_back(text(v.codeIndex) + " outside what a patient can have" + kDetail + number(v.value));
  }

  // At most one of a frame's alternative results (a group of plain items) is present.
  for (std::int16_t f = 0; f < kb.frameCount; ++f) {
    const std::int32_t first = kb.frameFirstSlot(f);
    for (int i = 0; i < kb.frameItemCount(f); ++i) {
      const auto size = static_cast<std::int8_t>(kb.itemGroupSize(first + i));
      if (size <= 1 || kb.itemState(first + i) == slotcopykind::binned) continue;
      std::vector<std::int16_t> present;
      for (int j = i; j < i + size && j < kb.frameItemCount(f); ++j) {
        const std::int16_t c = kb.itemCodeIndex(first + j);
        if (kb.itemState(first + j) == slotcopykind::plain && !kb.isFrameCode(c) && hiddenYes(kb, c)) present.push_back(c);
      }
      if (present.size() > 1)
        found.push_back(text(present[0]) + " beside " + text(present[1]) + ", its alternative in " + frameName(s, f));
      i += size - 1;
    }
  }

  // A study's normal result ("a normal radiograph") is not present beside an abnormal one of the
  // same study.
  for (std::int16_t c = 0; c < kb.codeCount; ++c) {
    if (kb.isFrameCode(c) || !hiddenYes(kb, c) || kb.valueKind(c) == 1) continue;
    const std::string d = getDescription(s, c);
    if (d.rfind("a normal ", 0) != 0 && d.rfind("normal ", 0) != 0) continue;
    const std::int16_t study = parentOf(kb, c);
    if (study < 0) continue;
    for (std::int16_t o = static_cast<std::int16_t>(study + 1); o < kb.codeCount && parentOf(kb, o) == study; ++o)
      if (o != c && kb.valueKind(o) != 1 && hiddenYes(kb, o))
        found.push_back(text(c) + " beside " + text(o) + " of the same study");
  }

  const Look look{s};
  for (const PanelRule& r : kPanelRules)
    if (r.breaks(look)) found.push_back(r.broken);

  // The frames' outcomes, once the patient is revealed whole.
  const std::vector<std::int32_t> slots = reachedSlots(s, disease);
  std::vector<SlotCopy> copies;
  for (std::int32_t slot : slots) copies.push_back(copySlot(s, slot));
  const std::vector<SimulatedValue> frameAnswers = s.simulation.frameAnswers;
  std::vector<std::pair<std::int16_t, float>> defaults;
  for (std::int16_t c = 0; c < kb.codeCount; ++c) {
    if (kb.isFrameCode(c) || kb.codeStatus(c) != status::hiddenDefaultValue || c == kb.ageCode) continue;
    const std::int16_t p = parentOf(kb, c);
    if (p >= 0 && (hiddenNo(kb, p) || kb.codeStatus(p) == status::hiddenDefaultNo) && kb.codeDepth(p) > 0) continue;
    const float v = shownValue(s, c);
    if (!std::isnan(v)) defaults.push_back({c, v});
  }
  revealAll(s);
  for (const auto& [c, v] : defaults) queueFinding(s, c, v);
  // The age entered as a finding: the demographic callers reach only bayesian frames, and a
  // logic frame of the age alone ("65 or more") would stay unjudged.
  if (kb.ageCode >= 0) queueFinding(s, kb.ageCode, static_cast<float>(s.simulation.age));
  propagateFindings(s);
  for (const SimulatedValue& a : frameAnswers) {
    const std::int16_t f = kb.frameOfCode(a.codeIndex);
    if (f < 0) continue;
    const std::uint8_t kind = kb.frameKind(f);
    if (kind == framekind::boolean || (kind == framekind::value && isYesNoValueFrame(kb, f))) {
      const bool mustBeTrue = a.value == 5.0f || (a.value != 1.0f && a.value > 0.5f);
      if (mustBeTrue && kb.closenessToFalse(f) >= 0.99f)
        found.push_back(frameName(s, f) + " drawn true, but the patient's findings make it false");
      else if (!mustBeTrue && kb.closenessToTrue(f) >= 0.99f)
        found.push_back(frameName(s, f) + " drawn false, but the patient's findings make it true");
    } else if (kind == framekind::value && kb.codeStatus(a.codeIndex) == status::value) {
      const float computed = kb.codeValue(a.codeIndex);
      for (const SlotCopy& sc : copies) {
        if (sc.codeIndex != a.codeIndex) continue;
        const bool apart = sc.kind == slotcopykind::binned ? binOf(kb, sc, a.value) != binOf(kb, sc, computed)
                           : sc.kind == slotcopykind::condition
                               ? conditionHoldsFor(s, sc, a.value).holds != conditionHoldsFor(s, sc, computed).holds
                               : false;
        if (apart) {
          found.push_back(frameName(s, f) + " drawn on another side of its threshold than the patient's values give" +
                          kDetail + "drawn " + number(a.value) + ", computed " + number(computed));
          break;
        }
      }
    }
  }
  return found;
}

// Contradictions the knowledge base still makes, each with the diseases (by frame code) whose
// patients show it: reported, not failed, until a mend takes its line out. A contradiction
// not listed here, or shown by a disease not listed with it, fails the test.
const std::map<std::string, std::vector<std::string>> kStillOpen = {
    // atrial fibrillation
    {"\"atrial fibrillation\" beside \"a regular narrow-complex tachycardia\", its alternative in premature ventricular or atrial beats",
     {"{.1.10"}},
    // community-acquired pneumonia
    {"CURB-65 score drawn on another side of its threshold than the patient's values give",
     {"{.3.1"}},
    // streptococcal pharyngitis (strep throat), acute viral pharyngitis (sore throat with a cold)
    {"Centor score for streptococcal pharyngitis drawn on another side of its threshold than the patient's values give",
     {"{.6.15", "{.6.50"}},
    // pulmonary embolism (clot in the lung)
    {"Wells score for pulmonary embolism drawn on another side of its threshold than the patient's values give",
     {"{.1.21"}},
    // superficial thrombophlebitis
    {"a complaint of swollen legs, not of one leg, without pitting edema of both legs",
     {"{.1.75"}},
    // sepsis
    {"circulatory shock drawn true, but the patient's findings make it false",
     {"{.6.1"}},
    // acetaminophen (paracetamol) poisoning, sepsis
    {"disoriented with a Glasgow coma scale of 15",
     {"{.5.3", "{.6.1"}},
    // metabolic alkalosis
    {"pH, bicarbonate and PaCO2 more than 0.1 of pH apart from the Henderson-Hasselbalch equation",
     {"{.7.64"}},
};

std::string frameCodeText(const Session& s, std::int16_t frame) {
  const std::uint8_t* k = s.kb.frameKey(frame);
  return "{." + std::to_string(k[1]) + "." + std::to_string(k[2]);
}

bool stillOpen(const std::string& kind, const std::string& frameCode) {
  const auto it = kStillOpen.find(kind);
  return it != kStillOpen.end() && std::find(it->second.begin(), it->second.end(), frameCode) != it->second.end();
}

TEST(ShippedKnowledgeBase, SimulatedPatientsDoNotContradictThemselves) {
  if (!std::filesystem::exists(shippedKbHome() / "ZRDFILES" / "dcode.zrd")) FAIL() << "the knowledge base is not built";
  CopiedSession run(shippedKbHome());
  ASSERT_TRUE(run.loaded);
  Session& s = run.s;
  constexpr std::uint32_t kSeeds = 50;
  int patients = 0;
  struct Seen {
    int patients = 0;
    std::string example;
    std::map<std::string, int> diseases;
  };
  std::map<std::string, Seen> broken, open;  // kind of contradiction -> where it was seen
  for (std::int16_t d : simulatableDiseases(s)) {
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
      s.random.reseed(seed);
      run.ui.clear();
      if (!generateCase(s, kGenerationTarget, generationmode::chosen, d)) continue;
      ++patients;
      std::vector<std::string> found = contradictions(s);
      for (std::string& c : revealedContradictions(s, d)) found.push_back(std::move(c));
      for (const std::string& c : found) {
        const std::string kind = c.substr(0, c.find(kDetail));
        Seen& seen = (stillOpen(kind, frameCodeText(s, d)) ? open : broken)[kind];
        if (seen.patients++ == 0) seen.example = frameName(s, d) + " (seed " + std::to_string(seed) + "): " + c;
        ++seen.diseases[frameCodeText(s, d) + " " + frameName(s, d)];
      }
    }
  }
  ASSERT_GT(patients, 0);
  auto listed = [](const std::map<std::string, Seen>& kinds) {
    std::string list;
    for (const auto& [kind, seen] : kinds) {
      list += "  " + seen.example + "\n    in " + std::to_string(seen.patients) + " patients of";
      for (const auto& [name, n] : seen.diseases) list += " " + name + " (" + std::to_string(n) + "),";
      list.back() = '\n';
    }
    return list;
  };
  std::printf("%d simulated patients; %zu kinds of contradiction still open:\n%s", patients, open.size(),
              listed(open).c_str());
  EXPECT_TRUE(broken.empty()) << broken.size() << " kinds of contradiction:\n" << listed(broken);
}

}  // namespace
}  // namespace zorad::test
