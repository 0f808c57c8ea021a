// The literature windows: the keyword dialog KeyWordBox that searches the literature keys, the
// citation list CitWClass of the articles found, and the abstract window LitWClass of one
// article; both windows carry the source's notice at their bottom and print their contents.
#pragma once

#include <QDialog>
#include <QWidget>
#include <vector>

#include "lexicon/literature.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace zorad {

class LexiconFrame;

// KeyWordBox: Search (1), Cancel (2), Display (3, once something is found). Ends with 1 when the
// article list was built, else 0.
class KeywordBox : public QDialog {
  Q_OBJECT
public:
  explicit KeywordBox(LexiconFrame& frame);
  ~KeywordBox() override;
  // False when the keys could not be loaded (after the message): the dialog is not shown.
  bool ready() const { return ready_; }
  std::vector<ArticleEntry>& articles() { return articles_; }

private:
  void search();
  void display();

  LexiconFrame& frame_;
  LiteratureKeys keys_;
  std::vector<LiteratureRef> refs_;
  std::vector<ArticleEntry> articles_;
  bool ready_ = false;
  QLineEdit* edit_ = nullptr;
  QLabel* foundLabel_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* display_ = nullptr;
};

// CitWClass: one 65-pixel entry an article; a double click or ENTER opens its abstract.
class CitationWindow : public QWidget {
  Q_OBJECT
public:
  // The window at the top left of the client area, 500 by 308, over the articles.
  static CitationWindow* open(LexiconFrame& frame, std::vector<ArticleEntry> articles);
  QListWidget* list() const { return list_; }
  const std::vector<ArticleEntry>& articles() const { return articles_; }
  // Opens the selected entry's abstract (or brings it to the front); beeps without a selection.
  void openSelected();
  Q_INVOKABLE void printContents();

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  CitationWindow(LexiconFrame& frame, std::vector<ArticleEntry> articles);

  LexiconFrame& frame_;
  std::vector<ArticleEntry> articles_;
  QListWidget* list_ = nullptr;
};

// LitWClass: the article's text in an edit view (what is typed there is kept nowhere).
class AbstractWindow : public QWidget {
  Q_OBJECT
public:
  // Brings the article's window to the front, or reads the article and opens one at (10, 10),
  // 400 by 300; null when the article could not be read (after the message).
  static AbstractWindow* showFor(LexiconFrame& frame, const ArticleEntry& entry);
  QPlainTextEdit* edit() const { return edit_; }
  bool shows(const ArticleEntry& entry) const { return entry.year == year_ && entry.offset == offset_; }
  Q_INVOKABLE void printContents();

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  AbstractWindow(LexiconFrame& frame, const ArticleEntry& entry, const std::string& text);

  LexiconFrame& frame_;
  int year_ = 0;
  std::int32_t offset_ = 0;
  QPlainTextEdit* edit_ = nullptr;
};

// Command 502: the citation window to the front, else KeyWordBox and the window it finds.
void installLiteratureCommands(LexiconFrame& frame);

}  // namespace zorad
