// The dialogs the case layer asks for mid-operation: the cancel window of a long re-run and the
// list of codes a case file named that the knowledge base lacks. case/ui implements it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kb/kb_ui.h"

namespace zorad {

class CaseUi : public virtual KbUi {
public:
  // The cancel window ("PRESS ESCAPE TO CANCEL") shown while a long re-run polls Escape; a
  // headless run shows nothing.
  virtual void showCancelWindow(bool /*shown*/) {}

  // The list dialog of codes a case file named that the knowledge base lacks: caption, the text
  // above the list, one code per row. By default one information message with a row per line.
  virtual void listUndefinedCodes(std::string_view caption, std::string_view text,
                                  const std::vector<std::string>& codes);
};

}  // namespace zorad
