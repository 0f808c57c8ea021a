// The start-up sequence as one headless operation: the installation directory, the sixteen
// knowledge-base files, the working blocks, the keyword dictionary, the apriori table in force,
// the snapshot disk test, the fixed codes, fonts and preferences. The windowed program adds its
// windows around it.
#pragma once

#include "app/session.h"

namespace zorad {

// The start-up load: the sixteen files, counts, working blocks, keyword dictionary, apriori
// table and snapshot disk test. False when loading failed.
bool loadEverything(Session& s);

struct StartUpOptions {
  bool skipMainWindow = true;  // a headless run creates no windows
};

// The start-up sequence without its window steps: the load, then the fixed codes, fonts and
// preferences; true when the program can go on.
bool startUp(Session& s, const StartUpOptions& options = {});

}  // namespace zorad
