// Preferences (ZORAD41.PRF) and the logical fonts of Fonts.cnf.
#pragma once

namespace zorad {

struct Session;

struct Preferences {
  float simulationThreshold = 0.05f;
};

struct FontTable {};

bool readPreferences(Session& s);
bool loadFonts(Session& s);

}  // namespace zorad
