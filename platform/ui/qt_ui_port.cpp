#include "platform/ui/qt_ui_port.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>

#include "platform/ui/qt_text.h"

namespace zorad {

QtUiPort::QtUiPort() { qApp->installEventFilter(this); }

QtUiPort::~QtUiPort() {
  if (qApp) qApp->removeEventFilter(this);
  if (waiting_) QApplication::restoreOverrideCursor();
  delete fileLoad_;
}

QWidget* QtUiPort::owner(MessageOwner o) const {
  if (o == MessageOwner::focusWindow) {
    if (QWidget* w = QApplication::activeWindow()) return w;
  }
  return main_;
}

namespace {

QMessageBox::Icon qtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::information: return QMessageBox::Information;
    case MessageIcon::exclamation: return QMessageBox::Warning;
    case MessageIcon::stop: return QMessageBox::Critical;
    case MessageIcon::question: return QMessageBox::Question;
    case MessageIcon::none: break;
  }
  return QMessageBox::NoIcon;
}

// A box runs with the arrow even while the wait cursor is shown, as the window system did.
class ArrowWhileOpen {
public:
  ArrowWhileOpen() : active_(QApplication::overrideCursor() != nullptr) {
    if (active_) QApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~ArrowWhileOpen() {
    if (active_) QApplication::restoreOverrideCursor();
  }

private:
  bool active_;
};

}  // namespace

void QtUiPort::message(MessageOwner o, std::string_view caption, std::string_view text, MessageIcon icon) {
  QMessageBox box(qtIcon(icon), toQt(caption), toQt(text), QMessageBox::Ok, owner(o));
  box.setObjectName(kMessageBoxName);
  ArrowWhileOpen arrow;
  box.exec();
}

Answer QtUiPort::question(MessageOwner o, std::string_view caption, std::string_view text, MessageIcon icon,
                          QuestionButtons buttons) {
  QMessageBox::StandardButtons set;
  QMessageBox::StandardButton def;
  switch (buttons) {
    case QuestionButtons::yesNo: set = QMessageBox::Yes | QMessageBox::No; def = QMessageBox::Yes; break;
    case QuestionButtons::yesNoCancel:
      set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      def = QMessageBox::Yes;
      break;
    case QuestionButtons::okCancel:
    default: set = QMessageBox::Ok | QMessageBox::Cancel; def = QMessageBox::Ok; break;
  }
  QMessageBox box(qtIcon(icon), toQt(caption), toQt(text), set, owner(o));
  box.setObjectName(kMessageBoxName);
  box.setDefaultButton(def);
  ArrowWhileOpen arrow;
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::yes;
    case QMessageBox::No: return Answer::no;
    case QMessageBox::Ok: return Answer::ok;
    default: return Answer::cancel;
  }
}

void QtUiPort::showWaitCursor(bool wait) {
  if (wait == waiting_) return;
  waiting_ = wait;
  if (wait) {
    escape_ = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

bool QtUiPort::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) escape_ = true;
  // While the program is busy, the user's input waits: only Escape is noted.
  if (waiting_) {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::Shortcut:
        if (!qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return true;
        break;
      default: break;
    }
  }
  return QObject::eventFilter(watched, event);
}

bool QtUiPort::escapePressed() {
  // The key presses that arrived since the last poll reach the filter here.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 0);
  const bool pressed = escape_;
  escape_ = false;
  return pressed;
}

bool QtUiPort::altHeld() { return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier; }

void QtUiPort::beep() { QApplication::beep(); }

void QtUiPort::showFileLoadDialog() {
  if (!makeFileLoad_ || fileLoad_) return;
  fileLoad_ = makeFileLoad_(main_);
  fileLoad_->show();
  QCoreApplication::processEvents();
}

void QtUiPort::closeFileLoadDialog() {
  delete fileLoad_;
}

}  // namespace zorad
