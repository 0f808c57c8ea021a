// The keyword dictionary: kwKey.zrd (27 blocks of sorted 18-byte keys) and kwtxt.zrd (the code
// indexes each key refers to). Never held together with the long descriptions.
#pragma once

#include <cstdint>

namespace zorad {

struct Session;

struct KeywordDictionary {
  bool loaded = false;
};

// Loads kwtxt.zrd and the 27 key blocks; at start-up (flag set) also the word relations.
bool loadKeywordDictionary(Session& s, bool atStartUp);
void freeKeywordDictionary(Session& s);

}  // namespace zorad
