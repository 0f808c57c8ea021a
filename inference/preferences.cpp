#include "inference/preferences.h"

#include "kb/session.h"

namespace zorad {

// Placeholder until preferences and fonts are built.
bool readPreferences(Session&) { return false; }
bool loadFonts(Session&) { return false; }

}  // namespace zorad
