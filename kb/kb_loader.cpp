#include "kb/kb_loader.h"

#include "kb/session.h"

namespace zorad {

bool loadKbFile(Session&, const char*, KbTable&) { return false; }
bool reloadKbFile(Session&, const char*, KbTable&, std::uint32_t) { return false; }
bool readWholeFile(Session&, const char*, std::uint8_t*, std::uint32_t) { return false; }
bool validateKnowledgeBase(Session&) { return false; }
bool loadEverything(Session&) { return false; }
bool startUp(Session&, const StartUpOptions&) { return false; }

}  // namespace zorad
