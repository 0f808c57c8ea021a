// What the lexicon works on: the case layer below it (the finding-selection dialogs enter
// answers, the browser shows the frames' state) and the keyword dictionary with the word
// relations.
#pragma once

#include "case/case_context.h"
#include "lexicon/keyword_dictionary.h"
#include "lexicon/lexicon_ui.h"
#include "lexicon/selection.h"
#include "lexicon/word_relations.h"

namespace zorad {

struct LexiconContext : CaseContext {
  LexiconContext(LexiconUi& port, std::filesystem::path installationDirectory)
      : CaseContext(port, std::move(installationDirectory)), ui(port) {
    descriptions.freeKeywords = [](KbContext& s) { freeKeywordDictionary(static_cast<LexiconContext&>(s)); };
  }

  LexiconUi& ui;  // the port of the layers below, with the lexicon's dialogs

  KeywordDictionary keywords;
  WordRelations wordRelations;
  bool wordRelationsLinked = false;
  bool wordRelationsEnabled = false;
  SelectionState selection;  // the selection buffer and the entry dialogs' modes
};

}  // namespace zorad
