// Returning the run-time state held in the loaded tables to the state of the knowledge-base
// files, at every new case, opened case and generated simulation.
#pragma once

namespace zorad {

struct Session;

// False when a file could not be read again (its message has been shown).
bool resetKnowledgeBase(Session& s, bool newCase);

}  // namespace zorad
