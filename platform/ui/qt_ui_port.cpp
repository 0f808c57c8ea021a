#include "platform/ui/qt_ui_port.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPrinterInfo>

#include "platform/ui/qt_print_device.h"
#include "platform/ui/print_dialog.h"
#include "platform/ui/user_folders.h"
#include "platform/ui/qt_text.h"

namespace zorad {

QtUiPort::QtUiPort() : printFile_(qEnvironmentVariable("ZORAD_PRINT_PDF")) { qApp->installEventFilter(this); }

QtUiPort::~QtUiPort() {
  if (qApp) qApp->removeEventFilter(this);
  if (waiting_) QApplication::restoreOverrideCursor();
}

ArrowWhileOpen::ArrowWhileOpen() : active_(QApplication::overrideCursor() != nullptr) {
  if (active_) QApplication::setOverrideCursor(Qt::ArrowCursor);
}

ArrowWhileOpen::~ArrowWhileOpen() {
  if (active_) QApplication::restoreOverrideCursor();
}

QWidget* QtUiPort::dialogOwner() const {
  return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : main_.data();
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
    busyModal_ = QApplication::activeModalWidget();
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    busyModal_ = nullptr;
    QApplication::restoreOverrideCursor();
  }
}

bool QtUiPort::dialogOpenedWhileBusy() const {
  QWidget* modal = QApplication::activeModalWidget();
  return modal && (modal != busyModal_.data() || qobject_cast<QMessageBox*>(modal));
}

namespace {

bool isInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Shortcut: return true;
    default: return false;
  }
}

}  // namespace

bool QtUiPort::eventFilter(QObject* watched, QEvent* event) {
  if (!isInput(event->type())) return QObject::eventFilter(watched, event);
  // A dialog that the busy work opened (its results, a question) is the user's to answer.
  if (waiting_ && dialogOpenedWhileBusy()) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) escape_ = true;
  // Otherwise, while the program is busy, the user's input waits: only Escape is noted.
  if (waiting_) return true;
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

std::unique_ptr<PrintDevice> QtUiPort::openPrintDevice(std::string_view documentName) {
  printCancelled_ = false;
  const PageHeading heading = printHeading ? printHeading() : PageHeading{};
  if (!printFile_.isEmpty()) return QtPrintDevice::open({}, printFile_, toQt(documentName), heading);
  QWidget* owner = dialogOwner();
  std::optional<PrintChoice> choice;
  {
    ArrowWhileOpen arrow;
    choice = runPrintDialog(owner, toQt(documentName), userDocumentsFolder());
  }
  if (!choice) {
    printCancelled_ = true;
    return nullptr;
  }
  auto device = QtPrintDevice::open(choice->printer, choice->pdfFile, toQt(documentName), heading);
  if (device && choice->preview)
    device->setPreview([owner = QPointer<QWidget>(owner)](QtPrintDevice& pages) {
      ArrowWhileOpen arrow;
      return runPrintPreview(owner, pages);
    });
  return device;
}

}  // namespace zorad
