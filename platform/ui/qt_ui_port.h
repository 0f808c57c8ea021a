// The user-interface port on Qt, the part every layer shares: message boxes with their exact
// captions and icons, the wait cursor, Escape recorded by an application event filter and polled
// by the propagation, Alt read from the keyboard state, and the print dialog.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/ui_port.h"
#include "platform/ui/qt_print_device.h"

namespace zorad {

// A dialog runs with the arrow even while the wait cursor is shown, as the window system did.
class ArrowWhileOpen {
public:
  ArrowWhileOpen();
  ~ArrowWhileOpen();
  ArrowWhileOpen(const ArrowWhileOpen&) = delete;
  ArrowWhileOpen& operator=(const ArrowWhileOpen&) = delete;

private:
  bool active_;
};

// The port's part every layer shares; each layer's ui/ adds its own dialogs to it, up to the
// program's port (sim/ui/qt_sim_ui.h).
class QtUiPort : public QObject, public virtual UiPort {
  Q_OBJECT
public:
  QtUiPort();
  ~QtUiPort() override;

  // The window that owns boxes of MessageOwner::mainWindow (null: no owner).
  void setMainWindow(QWidget* w) { main_ = w; }

  void message(MessageOwner owner, std::string_view caption, std::string_view text, MessageIcon icon) override;
  Answer question(MessageOwner owner, std::string_view caption, std::string_view text, MessageIcon icon,
                  QuestionButtons buttons) override;
  void showWaitCursor(bool wait) override;
  bool escapePressed() override;
  bool altHeld() override;
  void beep() override;

  // With no print file set: the dialog PRINT (printer or PDF file, preview), each page headed
  // by what printHeading gives.
  std::unique_ptr<PrintDevice> openPrintDevice(std::string_view documentName) override;
  bool printCancelled() override { return printCancelled_; }
  std::function<PageHeading()> printHeading;

  // Where print jobs go instead of the default printer: a PDF file (empty: the printer). It
  // starts from ZORAD_PRINT_PDF in the environment.
  void setPrintFile(const QString& pdfFile) { printFile_ = pdfFile; }
  const QString& printFile() const { return printFile_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  QWidget* mainWindow() const { return main_; }
  // The owner of a dialog the core asks for: the modal dialog in front, else the main window.
  QWidget* dialogOwner() const;

private:
  QWidget* owner(MessageOwner o) const;
  bool dialogOpenedWhileBusy() const;

  QPointer<QWidget> main_;
  bool waiting_ = false;
  // The modal window in front when the busy work began (null: none).
  QPointer<QWidget> busyModal_;
  bool escape_ = false;
  QString printFile_;
  bool printCancelled_ = false;
};

// The object name message boxes carry, so that tests and tools can find them.
constexpr const char* kMessageBoxName = "MessageBox";

}  // namespace zorad
