/*
 * Default bodies for the port: a silent question is answered from its button set alone, and a list
 * of codes becomes a single message call.
 */
#include "platform/ui_port.h"

namespace zorad {

Answer SilentUi::question(MessageOwner, std::string_view, std::string_view, MessageIcon,
                          QuestionButtons buttons) {
  return buttons == QuestionButtons::okCancel ? Answer::ok : Answer::yes;
}

}  // namespace zorad

namespace zorad {

void UiPort::listUndefinedCodes(std::string_view caption, std::string_view text,
                                const std::vector<std::string>& codes) {
  std::string all(text);
  // With no codes the text goes out unchanged.
  for (const std::string& c : codes) all += "\n" + c;
  message(MessageOwner::mainWindow, caption, all, MessageIcon::information);
}

}  // namespace zorad
