// Returning the run-time state held in the loaded tables to the state of the knowledge-base
// files, at every new case, opened case and generated simulation.
#pragma once

namespace zorad {

struct CaseContext;

// False when a file could not be read again (its message has been shown).
bool resetKnowledgeBase(CaseContext& s, bool newCase);

}  // namespace zorad
