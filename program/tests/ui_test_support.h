// Driving the real windows in tests: a copy of the built installation directory per test, the
// program started on it, and a script of the modal dialogs and message boxes expected next,
// each found by its resource name and answered by a step that works its controls (found by
// number) with real key and mouse events sent through the application, as a user would: a
// dialog that does not take the input fails the test that drives it.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QListView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QStringList>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "case/tests/sample_home.h"
#include "app/ui/zorad_program.h"
#include "tests/support/kb_files.h"

// Texts in failure messages read as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zorad {
class MainFrame;
}

namespace zorad::test {

// A fresh copy of the build's installation directory.
class HomeCopy {
public:
  HomeCopy();
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path kbFile(const std::string& name) const { return dir_.path() / "ZRDFILES" / name; }

private:
  TempDir dir_;
};

// The control ctl<number> of a dialog.
template <typename W = QWidget>
W* control(QWidget* dialog, int number) {
  return dialog->findChild<W*>(QString("ctl%1").arg(number));
}

// The user's hands. Each goes through the application's event filters; an event that never
// reaches its control fails the test.
// Clicks a button with the mouse.
void click(QAbstractButton* button);
// The same once the event loop runs again (the click may open a dialog of its own).
void clickLater(QWidget* dialog, int number);
void clickLater(QAbstractButton* button);
// Checks or clears a check box or radio button with the mouse (nothing when it already is).
void setByClick(QAbstractButton* button, bool checked = true);
// Clicks into an entry field and types the text in place of what it held.
void typeInto(QLineEdit* edit, const QString& text);
// Clicks a row of a list (scrolled into view first) on its text.
void clickRow(QAbstractItemView* view, int row);
void doubleClickRow(QAbstractItemView* view, int row);
// Clicks the first row of a list whose text (trimmed) begins with the text.
void chooseRow(QAbstractItemView* view, const QString& text);
// Chooses a command from the frame's menu bar with the mouse: its menu's title, then its item.
// A command that opens a modal dialog blocks until the dialog ends: run it from a timer.
void chooseCommand(MainFrame& frame, int command);
// Presses a key on a widget (the focus widget of its window when null).
void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

struct SeenMessage {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// The modal windows expected, in order. Each step names the dialog (its objectName; message
// boxes are "MessageBox") and acts on it. A step not met within the timeout, or a modal window
// left open once every step was taken, fails the test and closes what is open, so that no test
// hangs.
class ModalScript {
public:
  ModalScript();
  ~ModalScript();
  ModalScript& expect(const QString& name, std::function<void(QWidget*)> act);
  // A message box: records it and presses the button (QMessageBox::Ok, Yes, No, Cancel).
  ModalScript& message(QMessageBox::StandardButton press = QMessageBox::Ok, SeenMessage* seen = nullptr);
  // A dialog ended with a button number.
  ModalScript& click(const QString& name, int number);
  bool finished() const { return steps_.empty(); }
  QString pending() const { return steps_.empty() ? QString() : steps_.front().name; }
  // Runs the event loop until every step has been taken (or the timeout passes).
  bool waitFinished(int milliseconds = 5000);

private:
  struct Step {
    QString name;
    std::function<void(QWidget*)> act;
  };
  void tick();
  void closeModalWindows();
  std::deque<Step> steps_;
  QTimer timer_;
  int waited_ = 0;
  bool busy_ = false;
  QPointer<QWidget> last_;
  QElapsedTimer lastAt_;
};

// A program started on a home copy, past the start-up dialog with "Go To Menus" unless told
// otherwise.
struct StartedProgram {
  HomeCopy home;
  QString lockPath;
  std::unique_ptr<ZoradProgram> program;
  explicit StartedProgram(bool toMenus = true);
  ~StartedProgram();
};

// A consultation of a 62-year-old man entered in the program's session, with the consultation
// menu, the differential and the patient windows open; the case counts as saved.
void openConsultation(ZoradProgram& program, const std::string& name, const std::string& complaint,
                      const std::vector<Answered>& findings);

// The differential and patient-record fonts at a large size a user may choose (Preferences,
// Change Fonts), in use in the windows open.
constexpr int kLargeUserFont = 43;  // pixels
void useLargeUserFonts(ZoradProgram& program);

// Each list of the window shows its rows (the first 40 of each) at least as high as their
// text's font needs, so that a larger font does not cut them.
void expectRowsHighEnough(QWidget* window);
// No two texts of the window (labels, buttons, entry fields side by side in one parent) overlap.
void expectNoTextsOverlap(QWidget* window);

// The texts of a list's rows.
QStringList lineTexts(QListView* v);
// Puts the caret on the first line of the answer list whose text begins with the text and
// presses the key; with typed, the value is typed into the value field and entered.
void answerLine(QWidget* selectData, const QString& text, int key, const QString& typed = {}, int listNumber = 101);
// The answer list of SELECTDATA or BESTINFO reads each finding in its context: under the heading
// of its group, after the line of its parent, with its cost said once.
void expectReadInContext(const Session& s, QWidget* selectData);
// From the start-up dialog to an open consultation of a 62-year-old man with chest pain, through
// the real dialogs.
void beginChestPainCase(ZoradProgram& program);

// Pulls a menu of the frame's bar down with a click on its title, as a user does; the menu,
// or null (a failure) when it did not open.
QMenu* pullDownMenu(QMainWindow* frame, const QString& objectName);

// The lock file path used by tests (one per process).
QString testLockPath();

// The text of each page of a PDF file, read with pdftotext -layout (a failure fails the test).
QStringList pdfPages(const QString& file);
// The non-empty lines of a printed page (simplified) between its heading and its "page N of M",
// which must be there.
QStringList printedBody(const QString& page);

}  // namespace zorad::test
