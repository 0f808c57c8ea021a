// The case layer's dialogs on Qt: the cancel window of a long re-run (the frame's) and the list
// of codes a case file named that the knowledge base lacks.
#pragma once

#include <functional>

#include "case/case_ui.h"
#include "kb/ui/qt_kb_ui.h"

namespace zorad {

class QtCaseUi : public virtual CaseUi, public QtKbUi {
public:
  void showCancelWindow(bool shown) override {
    if (cancelWindow) cancelWindow(shown);
  }
  // The cancel window of the frame; the program supplies it.
  std::function<void(bool)> cancelWindow;

  void listUndefinedCodes(std::string_view caption, std::string_view text,
                          const std::vector<std::string>& codes) override;
};

}  // namespace zorad
