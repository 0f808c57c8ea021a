// The user-interface port: what every layer asks of a screen (message boxes and questions, the
// wait cursor, Escape and Alt, the beep, the printer). Each layer above adds the dialogs it asks
// for in an interface of its own extending this one (kb/kb_ui.h, case/case_ui.h,
// lexicon/lexicon_ui.h, sim/sim_ui.h); the program implements each in that layer's ui/ folder
// with Qt, tests implement them all with a scripted fake. Texts cross the port as code page
// 1252 bytes, exactly as the knowledge base holds them.
#pragma once

#include <memory>
#include <string_view>

#include "platform/print_device.h"

namespace zorad {

enum class MessageIcon { none, information, exclamation, stop, question };

// Which window owns a message box; the program maps these to its own windows.
enum class MessageOwner { mainWindow, focusWindow };

enum class QuestionButtons { yesNo, yesNoCancel, okCancel };

// The button a question box returned, numbered as the window system numbers them.
enum class Answer { ok = 1, cancel = 2, yes = 6, no = 7 };

class UiPort {
public:
  virtual ~UiPort() = default;

  // A message box with the given caption (empty: the box has no caption of its own).
  virtual void message(MessageOwner owner, std::string_view caption, std::string_view text,
                       MessageIcon icon) = 0;
  virtual Answer question(MessageOwner owner, std::string_view caption, std::string_view text,
                          MessageIcon icon, QuestionButtons buttons) = 0;

  // The hourglass (true) or the arrow (false); the counting lives in the core.
  virtual void showWaitCursor(bool wait) = 0;

  // True once for each Escape press since the last call.
  virtual bool escapePressed() = 0;
  virtual bool altHeld() = 0;
  virtual void beep() = 0;

  // A document of the given name on the default printer (or the file printing goes to); null
  // when no printer is set up or the document could not be started.
  virtual std::unique_ptr<PrintDevice> openPrintDevice(std::string_view documentName) { return nullptr; }
  // The user turned the last print down where its destination was asked: no message follows.
  virtual bool printCancelled() { return false; }
};

}  // namespace zorad
