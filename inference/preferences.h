// Preferences and fonts.
#pragma once

namespace zorad {

struct Preferences {
  float simulationThreshold = 0.05f;
};

struct FontTable {};

}  // namespace zorad
