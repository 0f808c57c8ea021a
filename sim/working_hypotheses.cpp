// The working-hypotheses list and its rules.
#include "sim/working_hypotheses.h"

#include <algorithm>

#include "case/differential.h"
#include "case/finding_phrasing.h"
#include "sim/request_scoring.h"
#include "sim/sim_context.h"
#include "sim/simulation_flow.h"

namespace zorad {

namespace {

constexpr int kMax = SimulationState::kMaxHypotheses;

// Pads the three key bytes with zeros to a full code and looks that up. A key whose code is not in
// the knowledge base counts as not nested.
bool nestedCode(const SimContext& s, const HypothesisKey& key) {
  std::uint8_t code[kCodeSize] = {key[0], key[1], key[2], 0, 0, 0};
  const std::int16_t c = s.kb.findCode(code, kCodeSize);
  return c >= 0 && (s.kb.codeFlags(c) & codeflag::nestedFrame);
}

HypothesisEntry entryOf(const SimContext& s, const HypothesisKey& key) {
  HypothesisEntry e;
  e.key = key;
  e.nested = nestedCode(s, key) ? 2 : 0;
  return e;
}

}  // namespace

HypothesisKey keyOfFrame(const SimContext& s, std::int16_t frame) {
  const std::uint8_t* k = s.kb.frameKey(frame);
  return {k[0], k[1], k[2]};
}

// The search starts at slot 1, so the best hypothesis cannot be removed here, and a list of one
// entry is left as it is. The entries below the match move up one place, which keeps their order.
void removeHypothesis(SimContext& s, const HypothesisKey& key) {
  SimulationState& sim = s.simulation;
  if (sim.hypothesisCount < 2) return;
  for (int i = 1; i < sim.hypothesisCount; ++i) {
    if (sim.workingHypotheses[static_cast<std::size_t>(i)].key != key) continue;
    for (int j = i; j + 1 < sim.hypothesisCount; ++j)
      sim.workingHypotheses[static_cast<std::size_t>(j)] = sim.workingHypotheses[static_cast<std::size_t>(j + 1)];
    --sim.hypothesisCount;
    // The count is already lowered, so it now indexes the old last slot, which still holds a copy
    // of its entry after the shift.
    sim.workingHypotheses[sim.hypothesisCount] = HypothesisEntry{};
    return;
  }
}

// Slot 0 is not written here, so a best hypothesis should already stand there. A key found lower
// down moves up: A B C D with D gives A D B C. A new key pushes the others down: A B C with E
// gives A E B C, and on a full list the last entry drops out.
void insertHypothesisSecond(SimContext& s, const HypothesisKey& key) {
  SimulationState& sim = s.simulation;
  int n = -1;
  if (sim.hypothesisCount >= 2)
    for (int i = 1; i < sim.hypothesisCount; ++i)
      if (sim.workingHypotheses[static_cast<std::size_t>(i)].key == key) n = i;
  if (n < 0) {
    if (sim.hypothesisCount < kMax) ++sim.hypothesisCount;
    n = kMax - 1;
  }
  // For a new key n is the last possible slot, cut here to the last used one. For a known key the
  // shift ends at its old slot, so that its old entry is overwritten and no duplicate is left.
  for (int i = std::min(n, static_cast<int>(sim.hypothesisCount) - 1); i >= 2; --i)
    sim.workingHypotheses[static_cast<std::size_t>(i)] = sim.workingHypotheses[static_cast<std::size_t>(i - 1)];
  sim.workingHypotheses[1] = entryOf(s, key);
}

// Proposing the key that is already best sets the flag but leaves the list alone. Just the first
// entry of an empty list becomes best and ends the request step; later keys go second, whatever
// their rank was before.
void placeHypothesis(SimContext& s, const HypothesisKey& key, bool nested) {
  SimulationState& sim = s.simulation;
  sim.hypothesisProposed = true;
  if (sim.hypothesisCount > 0 && sim.bestHypothesis().key == key) return;
  removeHypothesis(s, key);
  if (sim.hypothesisCount > 0 || nested) {
    insertHypothesisSecond(s, key);
  } else {
    sim.hypothesisCount = 1;
    sim.workingHypotheses[0] = entryOf(s, key);
    endOfRequestStep(s);
  }
}

void clearHypotheses(SimContext& s) {
  s.simulation.workingHypotheses.fill(HypothesisEntry{});
  s.simulation.autoAddedHypothesis = {};
}

int addHypothesis(SimContext& s, std::int16_t frameCode) {
  if (frameCode <= 0 || !s.kb.isFrameCode(frameCode)) return 0;
  const std::uint8_t* b = s.kb.codeBytes(frameCode);
  const HypothesisKey key{b[0], b[1], b[2]};
  const bool nested = s.kb.codeFlags(frameCode) & codeflag::nestedFrame;
  // The first entry becomes the best hypothesis, which must be a top-level frame, so a nested
  // frame is refused while the list is empty.
  if (s.simulation.hypothesisCount == 0 && nested) {
    s.messenger.showInfo(kTopLevelFirst);
    return 0;
  }
  placeHypothesis(s, key, nested);
  // autoAddTopDisease does nothing until this is set. It is set even when the key was already best
  // and the list stayed the same.
  s.simulation.hypothesisAdded = true;
  return 1;
}

bool makeBestHypothesis(SimContext& s, int line) {
  SimulationState& sim = s.simulation;
  if (line < 0 || line > 9 || line >= sim.hypothesisCount) {
    s.messenger.showInfo(kClickToMove);
    return false;
  }
  if (line == 0) return false;  // the button is disabled on the top line
  // A copy, because removeHypothesis shifts the entries and a reference would then show a
  // different one.
  const HypothesisEntry chosen = sim.workingHypotheses[static_cast<std::size_t>(line)];
  if (chosen.nested) {
    s.messenger.showInfo(kOnlyTopLevelBest);
    return false;
  }
  if (chosen.key == sim.autoAddedHypothesis) {
    s.messenger.showInfo(kAutoAddedNotBest);
    return false;
  }
  // With A B C D and C chosen, the removal gives A B D, the insertion A A B D, and writing slot 0
  // gives C A B D. Removing first frees a slot, so a full list loses no entry.
  removeHypothesis(s, chosen.key);
  insertHypothesisSecond(s, sim.bestHypothesis().key);
  sim.workingHypotheses[0] = chosen;
  endOfRequestStep(s);
  return true;
}

bool deleteHypothesis(SimContext& s, int line) {
  SimulationState& sim = s.simulation;
  if (line < 0 || line > 9 || line >= sim.hypothesisCount) {
    s.messenger.showInfo(kClickToRemove);
    return false;
  }
  if (line == 0) return false;
  // The key refers into the list itself. That works because removeHypothesis compares it before it
  // shifts anything and returns right after the shift.
  removeHypothesis(s, sim.workingHypotheses[static_cast<std::size_t>(line)].key);
  return true;
}

void autoAddTopDisease(SimContext& s) {
  SimulationState& sim = s.simulation;
  if (!sim.hypothesisAdded || frameListCount(s) == 0) return;
  const HypothesisKey key = keyOfFrame(s, frameListEntry(s, 0).frameIndex);
  // A disease the student already listed keeps its place and is not marked as added automatically,
  // so makeBestHypothesis does not refuse it on that ground.
  for (int i = 0; i < sim.hypothesisCount; ++i)
    if (sim.workingHypotheses[static_cast<std::size_t>(i)].key == key) return;
  sim.autoAddedHypothesis = key;
  placeHypothesis(s, key, false);
}

void replayBestHypothesis(SimContext& s, const HypothesisKey& key) {
  SimulationState& sim = s.simulation;
  if (sim.hypothesisCount > 0 && sim.bestHypothesis().key == key) return;
  if (sim.hypothesisCount > 0) insertHypothesisSecond(s, sim.bestHypothesis().key);
  else sim.hypothesisCount = 1;
  sim.workingHypotheses[0] = entryOf(s, key);
  // Removal comes last and skips slot 0, so the new top entry survives while its older copy goes.
  // Replaying C on A B C passes through C A B C and ends as C A B.
  removeHypothesis(s, key);
}

std::vector<std::string> hypothesisLines(SimContext& s) {
  const SimulationState& sim = s.simulation;
  std::vector<std::string> lines;
  if (sim.hypothesisCount == 0) {
    lines.push_back("To add hypothesis, click \"Add New Hyp\"");
    return lines;
  }
  for (int i = 0; i < sim.hypothesisCount; ++i) {
    const std::int16_t f = frameOfKey(s, sim.workingHypotheses[static_cast<std::size_t>(i)].key.data());
    // A key without a frame still gets a line, so that a line's number stays the index of its
    // entry, as the functions taking a line expect.
    lines.push_back(f >= 0 ? findingName(s, s.kb.frameCodeIndex(f)) : std::string("?"));
  }
  return lines;
}

std::int16_t selectedWorkingHypothesis(SimContext& s, int line) {
  const SimulationState& sim = s.simulation;
  if (!s.caseRecord.simulation || !sim.scoringActive || sim.hypothesisCount == 0 || !sim.hypothesesWindowOpen ||
      line < 0 || line >= sim.hypothesisCount)
    return 0;
  const HypothesisKey& k = sim.workingHypotheses[static_cast<std::size_t>(line)].key;
  std::uint8_t code[kCodeSize] = {k[0], k[1], k[2], 0, 0, 0};
  const std::int16_t c = s.kb.findCode(code, kCodeSize);
  return c > 0 ? c : 0;
}

ScoringReferences scoringReferences(SimContext& s) {
  const SimulationState& sim = s.simulation;
  ScoringReferences r;
  if (!s.caseRecord.simulation || !sim.scoringActive) return r;
  auto name = [&s](const HypothesisKey& key) {
    const std::int16_t f = frameOfKey(s, key.data());
    std::string n = f >= 0 ? frameName(s, f) : std::string();
    // Frame names are shown as running text, with blanks in place of underscores. A key without a
    // frame gives an empty name.
    std::replace(n.begin(), n.end(), '_', ' ');
    return n;
  };
  if (sim.hypothesisCount > 0)
    r.hypothesis = "Your hypothesis score will be based on: " + name(sim.bestHypothesis().key);
  if (!sim.requestHypothesis.empty())
    r.requests = "Your data request score(s) will be based on: " + name(sim.requestHypothesis.key);
  return r;
}

}  // namespace zorad
