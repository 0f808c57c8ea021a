// What the lexicon works on: the case layer below it (the finding-selection dialogs enter
// answers, the browser shows the frames' state) and the keyword dictionary with the word
// relations.
#pragma once

#include "case/case_context.h"
#include "lexicon/keyword_dictionary.h"
#include "lexicon/selection.h"
#include "lexicon/word_relations.h"

namespace zorad {

struct LexiconContext : CaseContext {
  LexiconContext(UiPort& port, std::filesystem::path installationDirectory)
      : CaseContext(port, std::move(installationDirectory)) {
    descriptions.freeKeywords = [](KbContext& s) { freeKeywordDictionary(static_cast<LexiconContext&>(s)); };
  }

  KeywordDictionary keywords;
  WordRelations wordRelations;
  bool wordRelationsLinked = false;
  bool wordRelationsEnabled = false;
  SelectionState selection;  // the selection buffer and the entry dialogs' modes
};

}  // namespace zorad
