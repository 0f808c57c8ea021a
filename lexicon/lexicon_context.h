// What the lexicon works on: the knowledge-base layer and the keyword dictionary with the word
// relations.
#pragma once

#include "kb/kb_context.h"
#include "lexicon/keyword_dictionary.h"

namespace zorad {

struct LexiconContext : KbContext {
  LexiconContext(UiPort& port, std::filesystem::path installationDirectory)
      : KbContext(port, std::move(installationDirectory)) {
    descriptions.freeKeywords = [](KbContext& s) { freeKeywordDictionary(static_cast<LexiconContext&>(s)); };
  }

  KeywordDictionary keywords;
  bool wordRelationsLinked = false;
  bool wordRelationsEnabled = false;
};

}  // namespace zorad
