#include "case/ui/comments_window.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <cstring>

#include "case/ui/case_frame.h"
#include "case/case_context.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_classes.h"

namespace zorad {

namespace {
// The buffer holds 2,048 bytes with the terminating NUL.
constexpr int kMaxCommentChars = CaseRecord::kCommentBytes - 1;
}  // namespace

CommentsWindow::CommentsWindow(CaseFrame& frame) : frame_(frame) {
  setObjectName(wclass::comments);
  setAttribute(Qt::WA_DeleteOnClose);
  edit_ = new QPlainTextEdit(this);
  edit_->setObjectName("ctl41");
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit_);
  // The edit holds no more than the buffer does; typing beyond it says so.
  connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = edit_->toPlainText();
    if (fromQt(text).size() <= static_cast<std::size_t>(kMaxCommentChars)) return;
    QString cut = text;
    while (fromQt(cut).size() > static_cast<std::size_t>(kMaxCommentChars)) cut.chop(1);
    const QSignalBlocker block(edit_);
    edit_->setPlainText(cut);
    edit_->moveCursor(QTextCursor::End);
    frame_.session().messenger.showInfo(stringTableText(504));
  });
}

CommentsWindow* CommentsWindow::showFor(CaseFrame& frame) {
  if (QMdiSubWindow* sub = frame.findMdiChild(wclass::comments)) {
    frame.bringToTop(sub);
    return static_cast<CommentsWindow*>(sub->widget());
  }
  CaseContext& s = frame.session();
  auto* w = new CommentsWindow(frame);
  const CaseRecord& r = s.caseRecord;
  if (r.commentLength > 1 && s.work.comment) {
    const std::size_t n = strnlen(reinterpret_cast<const char*>(s.work.comment), static_cast<std::size_t>(r.commentLength));
    w->edit_->setPlainText(toQt(std::string_view(reinterpret_cast<const char*>(s.work.comment), n)));
  }
  w->edit_->moveCursor(QTextCursor::End);
  const QSize area = frame.mdi()->viewport()->size();
  frame.addChild(w, QRect(10, 10, std::max(100, area.width() - 20), std::max(80, area.height() - 20)), "Case Comments");
  w->edit_->setFocus();
  return w;
}

void CommentsWindow::storeComments() {
  CaseContext& s = frame_.session();
  if (!s.work.comment) return;
  std::string text = fromQt(edit_->toPlainText());
  if (text.size() > static_cast<std::size_t>(kMaxCommentChars)) text.resize(kMaxCommentChars);
  const auto length = static_cast<std::int16_t>(text.size() + 1);
  const bool changed = length != s.caseRecord.commentLength ||
                       std::memcmp(s.work.comment, text.data(), text.size()) != 0;
  std::memcpy(s.work.comment, text.data(), text.size());
  s.work.comment[text.size()] = 0;
  if (changed && !(text.empty() && s.caseRecord.commentLength == 0)) s.caseRecord.modified = true;
  s.caseRecord.commentLength = length;
}

void CommentsWindow::closeEvent(QCloseEvent* e) {
  storeComments();
  e->accept();
}

}  // namespace zorad
