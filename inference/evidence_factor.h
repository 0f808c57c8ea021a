// Evidence at a glance: what one answer of the case does to one frame, as the frame's own
// arithmetic applies it. For a bayesian frame the factor on its odds (the applied likelihood
// ratio); for a boolean frame how far the answer moves its closeness, the logic run as the case
// stands against the same logic with that finding unknown. The windows show the texts as they
// are; a factor below 1 reads as the number it is unless the preferences ask for the inverted
// form ("÷4.0").
#pragma once

#include <cstdint>
#include <string>

namespace zorad {

struct InferenceContext;

struct EvidenceFactor {
  enum class Kind { none, odds, closeness };
  Kind kind = Kind::none;
  // odds: the factor; closeness: the change of the closeness moved (to true, or to false when
  // only that moved), from -1 to 1.
  double value = 1.0;
  bool towardFalse = false;  // closeness: the change is of the closeness to false
  std::string text;          // "\xD7" "4.2", "\xD7" "0.25" or "\xF7" "4.0", "+45%", "F+30%" (code page 1252)
  std::string meaning;       // one sentence saying what the text means

  bool shown() const { return kind != Kind::none; }
  // The answer makes the frame more likely (or closer to true).
  bool raises() const { return kind == Kind::odds ? value > 1.0 : towardFalse ? value < 0 : value > 0; }
};

// The evidence the item at slot of frame (a frame index) puts on it now. None for an item that
// applies nothing, a factor within a thousandth of 1, a boolean frame's item that is not an
// answered finding or moves its closeness by less than half a percent, and value frames.
EvidenceFactor itemEvidenceFactor(InferenceContext& s, std::int16_t frame, std::int32_t slot);

// The same for the first item of the frame whose code is findingCodeIndex (none when the frame
// has no such item).
EvidenceFactor findingEvidenceFactor(InferenceContext& s, std::int16_t frame, std::int16_t findingCodeIndex);

// A factor on the odds as the windows write it: "\xD7" and the number, or with inverted one
// below 1 as "\xF7" and its inverse; 0 decimals from 10, 1 from 1, 2 from 0.1, 3 below.
std::string oddsFactorText(double factor, bool inverted);

}  // namespace zorad
