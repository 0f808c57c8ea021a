// The dialogs the lexicon asks for mid-operation: the lexicon dialog of a word that found
// nothing, the finding-offer dialogs ("Most Useful Information", "Hypothesis-based Data
// Entry", asked by best information above too) and the message while the word relations are
// linked. lexicon/ui implements it; headless, nothing is picked and the offers are left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "case/case_ui.h"

namespace zorad {

// What the lexicon dialog ("LEXICON") is opened with, owned by the keyword entry dialog.
struct LexiconRequest {
  std::string failedWord;          // the word that found nothing
  std::vector<std::string> words;  // the dictionary words offered, in list order
  int preselected = -1;            // the word selected on opening (-1: none)
  // The failed word's range in the entry text, selected in the entry field while the list shows.
  std::size_t selectFrom = 0, selectTo = 0;
};

// One line of the dialogs that offer findings to be answered ("Most Useful Information" and
// "Hypothesis-based Data Entry").
struct OfferLine {
  std::int16_t codeIndex = 0;
  std::string text;       // the line as the answer list reads it
  int charge = 0;         // its dollar charge, with the orders not yet obtained
  bool numeric = false;   // answered with a number
  bool frame = false;     // a frame: yes asks whether to document it instead
};

struct FindingOffer {
  std::string caption;  // "Most Useful Information" or "Hypothesis-based Data Entry"
  std::string header;   // "Hypothesis under consideration: ..."
  std::vector<OfferLine> lines;
};

enum class OfferedAnswerKind { yes, no, unknown, value };

// The answer given to one offered line.
struct OfferedAnswer {
  std::int16_t codeIndex = 0;
  OfferedAnswerKind kind = OfferedAnswerKind::yes;
  float value = 0.0f;  // for kind value
};

class LexiconUi : public virtual CaseUi {
public:
  // Runs the lexicon dialog; the index of the word picked with OK or a double click, -1 on
  // Cancel or with nothing selected. Headless: nothing is picked.
  virtual int runLexiconDialog(const LexiconRequest&) { return -1; }

  // Runs a finding-offer dialog modally: true for Process with the answers given (lines left
  // open are not listed), false for Exit, whose answers are dropped. Headless: Exit.
  virtual bool answerFindings(const FindingOffer&, std::vector<OfferedAnswer>&) { return false; }

  // The modeless message shown while the word relations are linked to a new knowledge base.
  virtual void showLinkingMessage(std::string_view /*text*/) {}
  virtual void closeLinkingMessage() {}
};

}  // namespace zorad
