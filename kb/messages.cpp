#include "kb/messages.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>

namespace zorad {

std::string_view stringTableText(int number) {
  switch (number) {
    case 500: return "Zorad is already open.  Only one copy may be run at a time.";
    case 501: return "This version of Zorad does not yet have the ability to print this window.";
    case 502: return "Please bring up the Differential Window before selecting this function.";
    case 503: return "Sorry - there is not enough disk space to process this command.";
    case 504: return "Out of memory.";
    case 505:
      return "Running all data will destroy the current status of the simulation. Do you want to "
             "save this case before continuing?";
    case 506: return "Do you want to save this case before closing?";
    case 508: return "Error %d opening %s. Zorad will terminate.";
    case 509: return "Not enough memory to load %s.\n%s exceeds %ld bytes. Zorad will terminate.";
    case 510: return "Not enough memory to read in source files. Zorad will terminate.";
    case 511: return "Error reading %s.";
    case 512: return "Error %d opening %s. Zorad will terminate.";
    case 518: return "Fatal Error %d opening %s.";
    case 519: return "File %s is too large for the allocated memory.";
    case 520: return "Fatal Error reading %s.";
    case 521: return "Zorad attempted to dispose of a null pointer.";
    case 522: return "Windows failed to allocate a pointer needed by Zorad";
    case 523: return "Zorad has allocated too many pointers";
    case 524: return "Zorad is attempting to dispose of a pointer it can't find";
    default: return {};
  }
}

std::string formatMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(args);
  return out;
}

void Messenger::showInfo(std::string_view text) {
  ui_.message(MessageOwner::mainWindow, kInfoCaption, text, MessageIcon::information);
}

void Messenger::showInfoAtFocus(std::string_view text) {
  ui_.message(MessageOwner::focusWindow, kInfoCaption, text, MessageIcon::information);
}

Answer Messenger::askQuestion(MessageOwner owner, std::string_view text, QuestionButtons buttons) {
  return ui_.question(owner, " ", text, MessageIcon::question, buttons);
}

void Messenger::showNumberMessage(long number, std::string_view text) {
  showInfo(formatMessage("%li", number) + std::string(text));
}

void Messenger::reportUndefinedCode(const std::uint8_t entry[8]) {
  std::string text =
      "Zorad is skipping an item it is unable to find in the current knowledge base. (The "
      "undefined code is: ";
  for (int i = 0; i < 8; ++i) {
    if (i) text += '.';
    text += formatMessage("%u", static_cast<unsigned>(entry[i])).substr(0, 4);
  }
  text += ").";
  showInfo(text);
}

void Messenger::showUncaptioned(std::string_view text, MessageIcon icon) {
  ui_.message(MessageOwner::mainWindow, "", text, icon);
}

void Messenger::setWaitCursor(int mode) {
  switch (mode) {
    case 1:
      ++waitDepth_;
      ui_.showWaitCursor(true);
      break;
    case 0:
      --waitDepth_;
      if (waitDepth_ <= 0) ui_.showWaitCursor(false);
      break;
    case 2:
      waitDepth_ = 0;
      ui_.showWaitCursor(false);
      break;
    default:
      break;
  }
}

void Messenger::delay(int milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_until(deadline);
}

}  // namespace zorad
