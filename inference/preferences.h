// The preferences of ZORAD41.PRF: ten bytes read at start-up and written by the simulation
// preferences dialog and the preferences dialog. The byte image is kept whole so that the
// reserved bytes go back to the file as they came; the settings in use are copied out of it.
// The display fonts of Fonts.cnf are in fonts_file.h.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "inference/fonts_file.h"

namespace zorad {

struct InferenceContext;

constexpr int kPreferenceBytes = 10;
constexpr const char* kPreferencesFile = "ZORAD41.PRF";

// Byte positions in ZORAD41.PRF.
namespace prefbyte {
constexpr int threshold = 0;           // percent, 0 to 100
constexpr int automaticSimulations = 4;
constexpr int noCheatMenu = 5;
constexpr int preHypothesisQuestions = 8;   // 1 to 40
constexpr int postHypothesisQuestions = 9;  // 1 to 40
// Likelihood ratios below 1 shown inverted, as strengths of 1 or more (LR- as (1 - FPR) /
// (1 - TPR)). A reserved byte that older files hold as 0: they read as the plain ratios.
constexpr int invertedRatios = 7;
}  // namespace prefbyte

// The image used when the file is missing.
constexpr std::array<std::uint8_t, kPreferenceBytes> kDefaultPreferenceBytes = {5, 0, 0, 0, 1, 0, 1, 0, 4, 10};

struct Preferences {
  // The file's ten bytes, as the dialog edits them.
  std::array<std::uint8_t, kPreferenceBytes> bytes = kDefaultPreferenceBytes;

  // The settings in use.
  float simulationThreshold = 0.05f;      // a fraction; start-up sets 0.05 whatever the file says
  bool automaticSimulations = true;       // "&New" on the simulation side, the start-up button
  bool noCheatMenu = false;               // I_SIM_NOCHEAT instead of I_SIMMENU
  std::uint8_t maxPreHypothesisQuestions = 4;    // findings asked at once before a hypothesis
  std::uint8_t maxPostHypothesisQuestions = 10;  // and after one
  bool invertedRatios = false;  // the profile's LR columns and the evidence factors as strengths
};

// Copies the byte image into the settings in use (threshold / 100).
void applyPreferenceBytes(Preferences& p);

// Reads ZORAD41.PRF into the image and the settings; without a whole file the defaults are
// used and the result is false.
bool readPreferences(InferenceContext& s);
// Writes the ten bytes of the image (created or truncated); false on a file error.
bool writePreferences(InferenceContext& s);

// The headless part of the simulation preferences dialog's OK: the three numbers are checked in
// order (threshold, pre-hypothesis, post-hypothesis). The message of the first that fails, or an
// empty text when all pass.
std::string_view simulationPreferencesError(long threshold, long preHypothesis, long postHypothesis);
// When the numbers pass: stores them in bytes 0, 8 and 9, copies the image into the settings in
// use, writes the file and returns true. Otherwise shows the message, changes nothing and
// returns false (the dialog stays open).
bool acceptSimulationPreferences(InferenceContext& s, long threshold, long preHypothesis, long postHypothesis);

// Sets whether ratios below 1 are shown inverted, in use and in the file; false when the file
// could not be written (the setting is in use all the same).
bool setInvertedRatios(InferenceContext& s, bool inverted);

}  // namespace zorad
