// The running simulation's state: the hidden patient the generation left (disease, chief
// complaint, numeric values, demographics), the working hypotheses and their flags, and the
// scores. One simulation is open at a time; it lives in the SimContext. The zero-score
// counters are the case layer's requestScoreCounters, which every reset clears.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kb/knowledge_base.h"
#include "sim/score_block.h"

namespace zorad {

// A numeric answer of the hidden patient.
struct SimulatedValue {
  std::int16_t codeIndex = 0;
  float value = 0.0f;
};

// One disease of a case that simulates several, with the flag set once it passed.
struct SimulatedDisease {
  std::array<std::uint8_t, 3> key{};
  std::uint8_t passed = 0;
};

// One entry of the working hypotheses: a frame key and whether the frame is nested.
struct HypothesisEntry {
  std::array<std::uint8_t, 3> key{};
  std::uint8_t nested = 0;
  bool empty() const { return key[0] == 0; }
};

namespace generationmode {
constexpr int random = 0;        // over all diseases
constexpr int chosen = 1;        // a disease the user chose
constexpr int subspecialty = 3;  // random within a subspecialty
constexpr int complaint = 4;     // from a chief complaint fixed beforehand
}  // namespace generationmode

struct SimulationState {
  static constexpr int kMaxValues = 100;
  static constexpr int kMaxHypotheses = 7;
  static constexpr int kMaxDiseases = 7;

  // --- the hidden patient ---
  // The simulated disease's key; for several diseases 0 and their count, keys in `diseases`.
  std::array<std::uint8_t, 3> simulatedDisease{};
  std::vector<SimulatedDisease> diseases;
  CodeRecord chiefComplaintCode{};
  std::vector<SimulatedValue> simulatedValues;
  // What the generation drew for each frame it reached (5.0 yes, 1.0 no, a closeness or a
  // computed value): the outcomes the patient's findings must bear out. Only a generated patient
  // has them; an opened simulation file leaves them empty.
  std::vector<SimulatedValue> frameAnswers;
  std::int16_t age = 0;
  std::int16_t sex = 'F';
  // Whether generation also draws the findings no frame of the disease decides, at their base
  // rates (outside_findings.h); the self-test sets it, a student's patient leaves them default.
  bool outsideAtBaseRate = false;
  std::uint8_t nameIndex = 0;

  // --- the flow ---
  std::array<HypothesisEntry, kMaxHypotheses> workingHypotheses{};
  std::uint8_t hypothesisCount = 0;
  HypothesisEntry requestHypothesis{};
  std::array<std::uint8_t, 3> autoAddedHypothesis{};
  bool scoringActive = false;
  bool hypothesisAdded = false;
  bool hypothesisProposed = false;
  bool scoresMenuEnabled = false;
  bool caseUnsolved = false;
  bool introCancelled = false;
  bool openForEditing = false;
  bool testCase = false;
  bool hypothesesWindowOpen = false;
  bool savedSinceLastBatch = false;  // a simulation file was written since the last batch
  bool debriefDue = false;           // the case was solved: the windows open its debrief
  int lastMethodChoice = 102;        // the method dialog's remembered radio button

  // --- scores ---
  ScoreBlock scoreBlock;
  float hypothesisScore = 0.0f;

  const HypothesisEntry& bestHypothesis() const { return workingHypotheses[0]; }

  // The value of a hidden numeric finding, or nullptr.
  const SimulatedValue* valueOf(std::int16_t codeIndex) const {
    for (const SimulatedValue& v : simulatedValues)
      if (v.codeIndex == codeIndex) return &v;
    return nullptr;
  }
};

}  // namespace zorad
