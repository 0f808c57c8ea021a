// A scripted user-interface port for tests: records every message and cursor change and
// answers each question from a queue (the default answer when the queue is empty). It is every
// layer's port at once (SimUi and the ones it extends), so that any context runs on it.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/sim_ui.h"

namespace zorad::test {

struct RecordedMessage {
  MessageOwner owner;
  std::string caption;
  std::string text;
  MessageIcon icon;
  bool isQuestion = false;
};

// One printed page: each text with its position.
struct PrintedText {
  int x, y;
  std::string text;
};
struct PrintedDocument {
  std::string name;
  std::vector<std::vector<PrintedText>> pages;
  bool finished = false;
};

// A printer page of fixed geometry on which every character is charWidth wide.
class FakePrintDevice : public PrintDevice {
public:
  FakePrintDevice(PrintedDocument& document, int width, int height, int charWidth, int lineHeight)
      : doc_(document), width_(width), height_(height), char_(charWidth), line_(lineHeight) {
    doc_.pages.emplace_back();
  }
  int pageWidth() const override { return width_; }
  int pageHeight() const override { return height_; }
  int averageCharWidth() const override { return char_; }
  int lineHeight() const override { return line_; }
  int textWidth(std::string_view text) const override { return static_cast<int>(text.size()) * char_; }
  void drawText(int x, int y, std::string_view text) override { doc_.pages.back().push_back({x, y, std::string(text)}); }
  void endPage() override { doc_.pages.emplace_back(); }
  bool endDocument() override {
    if (doc_.pages.size() > 1 && doc_.pages.back().empty()) doc_.pages.pop_back();
    doc_.finished = true;
    return true;
  }

private:
  PrintedDocument& doc_;
  int width_, height_, char_, line_;
};

class FakeUi : public SimUi {
public:
  void message(MessageOwner owner, std::string_view caption, std::string_view text,
               MessageIcon icon) override;
  Answer question(MessageOwner owner, std::string_view caption, std::string_view text,
                  MessageIcon icon, QuestionButtons buttons) override;
  void showWaitCursor(bool wait) override;
  bool escapePressed() override;
  bool altHeld() override { return alt; }
  void beep() override { ++beeps; }
  void showFileLoadDialog() override { ++fileLoadDialogShown; }
  void showCancelWindow(bool shown) override { cancelWindowChanges.push_back(shown); }
  void closeFileLoadDialog() override { ++fileLoadDialogClosed; }
  // Records the request and picks lexiconPick (-1: nothing).
  int runLexiconDialog(const LexiconRequest& request) override {
    lexiconRequests.push_back(request);
    return lexiconPick;
  }

  // Records the offer and answers it through onOffer; Exit when onOffer is not set.
  bool answerFindings(const FindingOffer& offer, std::vector<OfferedAnswer>& given) override {
    offers.push_back(offer);
    return onOffer ? onOffer(offer, given) : false;
  }

  // The simulation's dialogs: each is recorded and answered from its script.
  SimulationMethodChoice runSimulationMethodDialog(int lastChoice) override {
    methodDialogLastChoices.push_back(lastChoice);
    return methodChoice;
  }
  int runSelectOneDialog(const SelectOneRequest& r) override {
    selectOneRequests.push_back(r);
    if (selectOnePicks.empty()) return -1;
    const int pick = selectOnePicks.front();
    selectOnePicks.pop_front();
    return pick;
  }
  bool runKeywordSearchDialog(std::string_view, std::string& text) override {
    keywordSearchTexts.push_back(text);
    if (keywordSearches.empty()) return false;
    text = keywordSearches.front();
    keywordSearches.pop_front();
    return true;
  }
  bool runStartCaseDialog(const StartCaseView& v) override {
    startCaseViews.push_back(v);
    return startCaseContinue;
  }
  ResultsAction runResultsDialog(const ResultsView& v) override {
    resultsViews.push_back(v);
    if (resultsActions.empty()) return ResultsAction::proceed;
    const ResultsAction a = resultsActions.front();
    resultsActions.pop_front();
    return a;
  }
  void runExplainScoreDialog(const ExplainScoreView& v) override { explainViews.push_back(v); }
  void runCongratulationsDialog(std::string_view text) override { congratulations.emplace_back(text); }
  void runFinalDiagnosisDialog(std::string_view, const std::vector<std::string>& lines) override {
    finalDiagnoses.push_back(lines);
  }

  // Documents go into printed (none when printerSetUp is false), on pages of the given geometry.
  std::unique_ptr<PrintDevice> openPrintDevice(std::string_view name) override {
    if (!printerSetUp) return nullptr;
    printed.push_back({std::string(name), {}, false});
    return std::make_unique<FakePrintDevice>(printed.back(), printWidth, printHeight, printCharWidth, printLineHeight);
  }

  // Texts of all messages and questions, in order.
  std::vector<std::string> texts() const;
  bool saw(std::string_view fragment) const;
  void clear() { messages.clear(); }

  std::vector<RecordedMessage> messages;
  std::deque<Answer> answers;
  Answer defaultAnswer = Answer::yes;
  std::vector<bool> cursorChanges;  // true: hourglass shown
  std::vector<bool> cancelWindowChanges;  // true: the cancel window shown
  bool waitShown = false;
  int pendingEscapes = 0;           // Escape presses to report, one per poll
  int escapeAfterPolls = -1;        // when >= 0, Escape is reported on that poll (0 = first)
  int escapePolls = 0;
  bool alt = false;
  int beeps = 0;
  int fileLoadDialogShown = 0;
  int fileLoadDialogClosed = 0;
  void showLinkingMessage(std::string_view) override { ++linkingMessageShown; }
  void closeLinkingMessage() override { ++linkingMessageClosed; }
  std::vector<LexiconRequest> lexiconRequests;
  std::vector<int> methodDialogLastChoices;
  SimulationMethodChoice methodChoice;
  std::vector<SelectOneRequest> selectOneRequests;
  std::deque<int> selectOnePicks;
  std::deque<std::string> keywordSearches;
  std::vector<std::string> keywordSearchTexts;  // the text each keyword search opened with
  std::vector<StartCaseView> startCaseViews;
  bool startCaseContinue = true;
  std::vector<ResultsView> resultsViews;
  std::deque<ResultsAction> resultsActions;
  std::vector<ExplainScoreView> explainViews;
  std::vector<std::string> congratulations;
  std::vector<std::vector<std::string>> finalDiagnoses;
  bool printerSetUp = true;
  int printWidth = 800, printHeight = 1000, printCharWidth = 10, printLineHeight = 20;
  std::deque<PrintedDocument> printed;  // a deque: the devices keep references into it
  int linkingMessageShown = 0;
  int linkingMessageClosed = 0;
  int lexiconPick = -1;
  std::vector<FindingOffer> offers;
  std::function<bool(const FindingOffer&, std::vector<OfferedAnswer>&)> onOffer;
};

}  // namespace zorad::test
