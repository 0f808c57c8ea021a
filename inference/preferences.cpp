/*
 * Keeps three things in step: the ten-byte image, the settings derived from it and the file. A
 * change goes into the bytes first, applyPreferenceBytes then derives all settings again, and the
 * image is written last, so new values are in use even when the write fails. Reading fills the
 * image from the file or the defaults and derives the settings the same way.
 */
#include "inference/preferences.h"

#include <cstdio>

#include "inference/inference_context.h"
#include "platform/replace_file.h"

namespace zorad {

void applyPreferenceBytes(Preferences& p) {
  // The byte is a percentage: 5 gives 0.05.
  p.simulationThreshold = static_cast<float>(p.bytes[prefbyte::threshold] / 100.0);
  p.automaticSimulations = p.bytes[prefbyte::automaticSimulations] != 0;
  p.noCheatMenu = p.bytes[prefbyte::noCheatMenu] != 0;
  p.maxPreHypothesisQuestions = p.bytes[prefbyte::preHypothesisQuestions];
  p.maxPostHypothesisQuestions = p.bytes[prefbyte::postHypothesisQuestions];
  p.invertedRatios = p.bytes[prefbyte::invertedRatios] != 0;
}

bool readPreferences(InferenceContext& s) {
  Preferences& p = s.preferences;
  std::array<std::uint8_t, kPreferenceBytes> image{};
  bool whole = false;
  if (std::FILE* f = std::fopen(s.paths.installPath(kPreferencesFile).c_str(), "rb")) {
    // Read into a local image, so a failed read leaves the preferences untouched until the
    // defaults replace them. A longer file counts as whole; its first ten bytes are used.
    whole = std::fread(image.data(), 1, image.size(), f) == image.size();
    std::fclose(f);
  }
  // A short file is as good as none: half an image would mix the file's bytes with defaults.
  p.bytes = whole ? image : kDefaultPreferenceBytes;
  applyPreferenceBytes(p);
  return whole;
}

// Beside the old file and renamed over it; a file marked read-only is left alone.
bool writePreferences(InferenceContext& s) {
  const auto path = s.paths.installPath(kPreferencesFile);
  return !isWriteProtected(path) && replaceFile(path, s.preferences.bytes);
}

// Stops at the first number out of range. The views point at string literals, so callers may keep
// them.
std::string_view simulationPreferencesError(long threshold, long preHypothesis, long postHypothesis) {
  if (threshold < 0 || threshold > 100) return "The threshold value must be an integer between 0 and 100.";
  if (preHypothesis < 1 || preHypothesis > 40)
    return "The number of pre-hyp questions must be an integer between 1 and 40.";
  if (postHypothesis < 1 || postHypothesis > 40)
    return "The number of post-hyp questions must be an integer between 1 and 40.";
  return {};
}

bool acceptSimulationPreferences(InferenceContext& s, long threshold, long preHypothesis, long postHypothesis) {
  const std::string_view error = simulationPreferencesError(threshold, preHypothesis, postHypothesis);
  if (!error.empty()) {
    s.messenger.showInfo(error);
    return false;
  }
  Preferences& p = s.preferences;
  // The narrowing casts rely on the range check above: unchecked, 256 would be stored as 0.
  p.bytes[prefbyte::threshold] = static_cast<std::uint8_t>(threshold);
  p.bytes[prefbyte::preHypothesisQuestions] = static_cast<std::uint8_t>(preHypothesis);
  p.bytes[prefbyte::postHypothesisQuestions] = static_cast<std::uint8_t>(postHypothesis);
  applyPreferenceBytes(p);
  writePreferences(s);
  return true;
}

bool setInvertedRatios(InferenceContext& s, bool inverted) {
  Preferences& p = s.preferences;
  p.bytes[prefbyte::invertedRatios] = inverted ? 1 : 0;
  applyPreferenceBytes(p);
  return writePreferences(s);
}

}  // namespace zorad
