// The user-interface port: everything the core asks of a screen.
// The program implements it with Qt; tests implement it with a scripted fake.
// Texts cross the port as code page 1252 bytes, exactly as the knowledge base holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorad {

enum class MessageIcon { none, information, exclamation, stop, question };

// Which window owns a message box; the program maps these to its own windows.
enum class MessageOwner { mainWindow, focusWindow };

enum class QuestionButtons { yesNo, yesNoCancel, okCancel };

// The button a question box returned, numbered as the window system numbers them.
enum class Answer { ok = 1, cancel = 2, yes = 6, no = 7 };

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
  std::string text;       // the finding's description without square brackets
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

  // The modeless file-load dialog of the start-up; a headless run shows nothing.
  virtual void showFileLoadDialog() {}
  virtual void closeFileLoadDialog() {}

  // Runs the lexicon dialog; the index of the word picked with OK or a double click, -1 on
  // Cancel or with nothing selected. Headless: nothing is picked.
  virtual int runLexiconDialog(const LexiconRequest&) { return -1; }

  // The list dialog of codes a case file named that the knowledge base lacks: caption, the text
  // above the list, one code per row. By default one information message with a row per line.
  virtual void listUndefinedCodes(std::string_view caption, std::string_view text,
                                  const std::vector<std::string>& codes);

  // Runs a finding-offer dialog modally: true for Process with the answers given (lines left
  // open are not listed), false for Exit, whose answers are dropped. Headless: Exit.
  virtual bool answerFindings(const FindingOffer&, std::vector<OfferedAnswer>&) { return false; }
};

// A port that shows nothing and answers every question with its default; for command-line tools
// that report through their own output.
class SilentUi : public UiPort {
public:
  void message(MessageOwner, std::string_view, std::string_view, MessageIcon) override {}
  Answer question(MessageOwner, std::string_view, std::string_view, MessageIcon,
                  QuestionButtons buttons) override;
  void showWaitCursor(bool) override {}
  bool escapePressed() override { return false; }
  bool altHeld() override { return false; }
  void beep() override {}
};

}  // namespace zorad
