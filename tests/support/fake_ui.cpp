/*
 * Keeps a log of what the program shows and plays back scripted answers and Escape presses.
 * Messages and questions share one list in call order, which texts() and saw() search afterwards.
 */
#include "tests/support/fake_ui.h"

namespace zorad::test {

void FakeUi::message(MessageOwner owner, std::string_view caption, std::string_view text,
                     MessageIcon icon) {
  messages.push_back({owner, std::string(caption), std::string(text), icon, false});
}

Answer FakeUi::question(MessageOwner owner, std::string_view caption, std::string_view text,
                        MessageIcon icon, QuestionButtons) {
  messages.push_back({owner, std::string(caption), std::string(text), icon, true});
  if (answers.empty()) return defaultAnswer;
  Answer a = answers.front();
  answers.pop_front();
  return a;
}

void FakeUi::showWaitCursor(bool wait) {
  cursorChanges.push_back(wait);
  waitShown = wait;
}

bool FakeUi::escapePressed() {
  int poll = escapePolls++;
  // The chosen poll does not use up a pending press: with escapeAfterPolls 0 and pendingEscapes 1,
  // the first two polls both report Escape.
  if (escapeAfterPolls >= 0 && poll == escapeAfterPolls) return true;
  if (pendingEscapes > 0) {
    --pendingEscapes;
    return true;
  }
  return false;
}

std::vector<std::string> FakeUi::texts() const {
  std::vector<std::string> out;
  for (const auto& m : messages) out.push_back(m.text);
  return out;
}

bool FakeUi::saw(std::string_view fragment) const {
  for (const auto& m : messages)
    if (m.text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace zorad::test
