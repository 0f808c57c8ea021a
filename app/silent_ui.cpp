#include "app/silent_ui.h"

namespace zorad {

Answer SilentUi::question(MessageOwner, std::string_view, std::string_view, MessageIcon,
                          QuestionButtons buttons) {
  return buttons == QuestionButtons::okCancel ? Answer::ok : Answer::yes;
}

}  // namespace zorad
