// The lexicon's dialogs on Qt: the lexicon dialog of a word that found nothing, and the
// finding-offer dialog (BESTINFO, lexicon/ui/best_info_dialog.h) the program supplies.
#pragma once

#include <functional>

#include "case/ui/qt_case_ui.h"
#include "lexicon/lexicon_ui.h"

namespace zorad {

class QtLexiconUi : public virtual LexiconUi, public QtCaseUi {
public:
  int runLexiconDialog(const LexiconRequest& request) override;

  bool answerFindings(const FindingOffer& offer, std::vector<OfferedAnswer>& answers) override;
  // The dialog that offers findings (BESTINFO); the program supplies it.
  std::function<bool(const FindingOffer&, std::vector<OfferedAnswer>&)> findingOfferDialog;
};

}  // namespace zorad
