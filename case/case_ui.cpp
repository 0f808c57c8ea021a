#include "case/case_ui.h"

namespace zorad {

void CaseUi::listUndefinedCodes(std::string_view caption, std::string_view text,
                                const std::vector<std::string>& codes) {
  std::string all(text);
  for (const std::string& c : codes) all += "\n" + c;
  message(MessageOwner::mainWindow, caption, all, MessageIcon::information);
}

}  // namespace zorad
