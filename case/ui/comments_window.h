// The case comments window ComWClass: one multi-line edit of at most 2047 characters over the
// case comments; closing it writes the text back into the case.
#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace zorad {

class CaseFrame;

class CommentsWindow : public QWidget {
  Q_OBJECT
public:
  // Shows the window (creating it filled with the comments) and brings it to the top.
  static CommentsWindow* showFor(CaseFrame& frame);
  QPlainTextEdit* edit() const { return edit_; }
  // Writes the text into the case comments.
  void storeComments();

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  explicit CommentsWindow(CaseFrame& frame);
  CaseFrame& frame_;
  QPlainTextEdit* edit_;
};

}  // namespace zorad
