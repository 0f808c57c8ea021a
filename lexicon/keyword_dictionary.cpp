#include "lexicon/keyword_dictionary.h"

#include "kb/session.h"

namespace zorad {

// Placeholder until the dictionary is built.
bool loadKeywordDictionary(Session& s, bool) {
  s.keywords.loaded = true;
  return true;
}
void freeKeywordDictionary(Session& s) { s.keywords.loaded = false; }

}  // namespace zorad
