#include "program/tests/ui_test_support.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QListView>
#include <QMenuBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QProcess>
#include <gtest/gtest.h>
#include <cstring>
#include <unistd.h>

#include "lexicon/ui/selection_list.h"

#include "app/session.h"
#include "case/ui/recent_cases.h"
#include "case/ui/differential_window.h"
#include "app/ui/main_frame.h"
#include "case/ui/patient_windows.h"

namespace zorad::test {

HomeCopy::HomeCopy() {
  copyInstallation(sampleKbHome(), dir_.path());
}

namespace {

// Counts the input events that reach a widget past the application's filters.
class InputSeen : public QObject {
public:
  explicit InputSeen(QWidget* w) : QObject(w) { w->installEventFilter(this); }
  int presses = 0;
  int releases = 0;
  int keys = 0;

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: ++presses; break;
      case QEvent::MouseButtonRelease: ++releases; break;
      case QEvent::KeyPress: ++keys; break;
      default: break;
    }
    return false;
  }
};

std::string nameOf(QWidget* w) {
  QString name = w->objectName();
  if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) name += " \"" + b->text() + "\"";
  return (name + " in " + w->window()->objectName()).toStdString();
}

}  // namespace

void click(QAbstractButton* b) {
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->isVisible() && b->isEnabled()) << "cannot click " << nameOf(b) << ": hidden or disabled";
  const std::string name = nameOf(b);
  QPointer<InputSeen> seen = new InputSeen(b);
  QTest::mouseClick(b, Qt::LeftButton);
  // The click may have run a dialog of its own, or closed and destroyed this one.
  if (seen) {
    EXPECT_TRUE(seen->presses > 0 && seen->releases > 0) << "the click never reached " << name;
    delete seen;
  }
}

void clickLater(QAbstractButton* b) {
  QPointer<QAbstractButton> button = b;
  QTimer::singleShot(0, b, [button] {
    if (button) click(button);
  });
}

void clickLater(QWidget* dialog, int number) {
  auto* b = control<QAbstractButton>(dialog, number);
  ASSERT_NE(b, nullptr) << "no button " << number << " in " << dialog->objectName().toStdString();
  clickLater(b);
}

void setByClick(QAbstractButton* b, bool checked) {
  ASSERT_NE(b, nullptr);
  if (b->isChecked() == checked) return;
  click(b);
  EXPECT_EQ(b->isChecked(), checked) << nameOf(b) << " did not change with the click";
}

void typeInto(QLineEdit* edit, const QString& text) {
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(edit->isVisible() && edit->isEnabled()) << "cannot type into " << nameOf(edit);
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty())
    QTest::keyClick(edit, Qt::Key_Delete);
  else
    QTest::keyClicks(edit, text);
  EXPECT_EQ(edit->text(), text) << nameOf(edit) << " did not take the typing";
}

namespace {

QPoint rowPoint(QAbstractItemView* v, int row) {
  const QModelIndex ix = v->model()->index(row, 0);
  v->scrollTo(ix);
  const QRect r = v->visualRect(ix);
  // The answer lists answer a click on their pictures: the text is further right.
  if (auto* lines = qobject_cast<SelectionListView*>(v))
    return {r.left() + LineGeometry::textX(lines->linesModel()->line(row)) + 4, r.center().y()};
  return {r.left() + std::min(r.width() / 2, 40), r.center().y()};
}

void clickRowWith(QAbstractItemView* v, int row, bool twice) {
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(row >= 0 && row < v->model()->rowCount()) << "no row " << row << " in " << nameOf(v);
  const QPoint at = rowPoint(v, row);
  if (twice) {
    // As the window system sends it: press, release, the double click, release.
    QPointer<QWidget> viewport = v->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    if (viewport) QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
  } else {
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(v->currentIndex().row(), row) << nameOf(v) << " did not take the click on row " << row;
  }
}

}  // namespace

void clickRow(QAbstractItemView* v, int row) { clickRowWith(v, row, false); }

void doubleClickRow(QAbstractItemView* v, int row) { clickRowWith(v, row, true); }

void chooseRow(QAbstractItemView* v, const QString& text) {
  ASSERT_NE(v, nullptr);
  QStringList rows;
  for (int row = 0; row < v->model()->rowCount(); ++row) {
    const QString t = v->model()->index(row, 0).data().toString();
    if (t.trimmed().startsWith(text)) {
      clickRow(v, row);
      return;
    }
    rows << t;
  }
  ADD_FAILURE() << "no row " << text.toStdString() << " in " << rows.join("|").toStdString();
}

void chooseCommand(MainFrame& frame, int command) {
  QAction* item = frame.action(command);
  ASSERT_NE(item, nullptr) << "no command " << command;
  ASSERT_TRUE(item->isEnabled()) << "command " << command << " is disabled";
  QMenuBar* bar = frame.menuBar();
  for (QAction* title : bar->actions()) {
    QMenu* menu = title->menu();
    if (!menu || !menu->actions().contains(item)) continue;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    ASSERT_TRUE(menu->isVisible()) << "the menu " << title->text().toStdString() << " did not open";
    bool triggered = false;
    QMetaObject::Connection c = QObject::connect(item, &QAction::triggered, [&triggered] { triggered = true; });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QObject::disconnect(c);
    EXPECT_TRUE(triggered) << "the click on " << item->text().toStdString() << " did not reach it";
    return;
  }
  ADD_FAILURE() << "command " << command << " is in no menu of the bar";
}

void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  if (!w) w = QApplication::focusWidget();
  ASSERT_NE(w, nullptr) << "no widget has the focus";
  QPointer<InputSeen> seen = new InputSeen(w);
  const std::string name = nameOf(w);
  QTest::keyClick(w, key, modifiers);
  if (seen) {
    EXPECT_GT(seen->keys, 0) << "the key never reached " << name;
    delete seen;
  }
}

ModalScript::ModalScript() {
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
  timer_.start();
}

ModalScript::~ModalScript() {
  timer_.stop();
  if (!steps_.empty()) ADD_FAILURE() << "modal never shown: " << steps_.front().name.toStdString();
}

ModalScript& ModalScript::expect(const QString& name, std::function<void(QWidget*)> act) {
  steps_.push_back({name, std::move(act)});
  return *this;
}

ModalScript& ModalScript::message(QMessageBox::StandardButton press, SeenMessage* seen) {
  return expect("MessageBox", [press, seen](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    if (seen) *seen = {box->windowTitle(), box->text(), box->icon()};
    QAbstractButton* b = box->button(press);
    ASSERT_NE(b, nullptr) << "the box has no such button: " << box->text().toStdString();
    clickLater(b);
  });
}

ModalScript& ModalScript::click(const QString& name, int number) {
  return expect(name, [number](QWidget* w) { clickLater(w, number); });
}

void ModalScript::tick() {
  if (busy_) return;
  QWidget* w = QApplication::activeModalWidget();
  if (steps_.empty()) {
    // A modal window nobody expected, left open, would block the test for ever: it fails and
    // is closed.
    waited_ = w && w->isVisible() ? waited_ + 5 : 0;
    if (waited_ > 8000) {
      ADD_FAILURE() << "a modal window no step expected stayed open: " << w->objectName().toStdString();
      closeModalWindows();
    }
    return;
  }
  // A dialog already acted on is passed over until it has closed.
  // A dialog just acted on is passed over for a moment, while the step's click takes effect.
  const bool justActed = w && w == last_.data() && lastAt_.elapsed() < 150;
  if (w && !justActed && w->objectName() == steps_.front().name && w->isVisible()) {
    last_ = w;
    lastAt_.start();
    Step step = std::move(steps_.front());
    steps_.pop_front();
    waited_ = 0;
    busy_ = true;
    // The step runs from a timer of its own, so that a dialog it opens does not block this one.
    QTimer::singleShot(0, w, [this, w, act = std::move(step.act)] {
      act(w);
      busy_ = false;
    });
    return;
  }
  waited_ += 5;
  if (waited_ > 8000) {
    ADD_FAILURE() << "timed out waiting for " << steps_.front().name.toStdString() << "; open: "
                  << (w ? w->objectName().toStdString() : std::string("nothing"));
    steps_.clear();
    closeModalWindows();
  }
}

void ModalScript::closeModalWindows() {
  // Close whatever is open so that the test can end.
  waited_ = 0;
  while (QWidget* m = QApplication::activeModalWidget()) {
    if (auto* d = qobject_cast<QDialog*>(m))
      d->done(0);
    else
      m->close();
    QApplication::processEvents();
    if (QApplication::activeModalWidget() == m) break;
  }
}

bool ModalScript::waitFinished(int milliseconds) {
  for (int t = 0; t < milliseconds && !steps_.empty(); t += 5) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    usleep(2000);
  }
  return steps_.empty();
}

QStringList lineTexts(QListView* v) {
  QStringList t;
  for (int row = 0; row < v->model()->rowCount(); ++row) t << v->model()->index(row, 0).data().toString();
  return t;
}

void answerLine(QWidget* selectData, const QString& text, int key, const QString& typed, int listNumber) {
  auto* list = control<SelectionListView>(selectData, listNumber);
  ASSERT_NE(list, nullptr);
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    const QModelIndex ix = list->model()->index(row, 0);
    if (!ix.data().toString().startsWith(text)) continue;
    clickRow(list, row);
    press(list, static_cast<Qt::Key>(key));
    if (!typed.isNull()) {
      QTest::keyClicks(list->valueEdit(), typed);
      press(list->valueEdit(), Qt::Key_Return);
    }
    return;
  }
  ADD_FAILURE() << "no line " << text.toStdString() << " in " << lineTexts(list).join("|").toStdString();
}

void expectReadInContext(const Session& s, QWidget* d) {
  auto* list = control<SelectionListView>(d, 101);
  const KnowledgeBase& kb = s.kb;
  const QString all = lineTexts(list).join("|");
  for (const QString& text : lineTexts(list)) EXPECT_LE(text.count("($"), 1) << text.toStdString();
  std::int16_t heading = -1;
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    const SelectionLine& l = list->linesModel()->line(row);
    const QString text = QString::fromStdString(l.text);
    if (l.state == linestate::heading && l.indent == 0) {
      heading = l.codeIndex;
      continue;
    }
    ASSERT_GE(heading, 0) << "a finding above every heading: " << all.toStdString();
    EXPECT_EQ(std::memcmp(kb.codeBytes(heading), kb.codeBytes(l.codeIndex), 2), 0)
        << text.toStdString() << " under another group's heading: " << all.toStdString();
    const int depth = kb.codeDepth(l.codeIndex);
    if (depth < 2) continue;
    bool parentAbove = false;
    for (int above = row - 1; above >= 0 && !parentAbove; --above) {
      const std::int16_t a = list->linesModel()->line(above).codeIndex;
      parentAbove = kb.codeDepth(a) == depth - 1 &&
                    std::memcmp(kb.codeBytes(a), kb.codeBytes(l.codeIndex), static_cast<std::size_t>(depth + 1)) == 0;
    }
    EXPECT_TRUE(parentAbove) << text.toStdString() << " without its parent: " << all.toStdString();
  }
}

void beginChestPainCase(ZoradProgram& program) {
  ModalScript script;
  script.click("STARTUP", 101)
      .expect("PATIENT_NAME",
              [](QWidget* d) {
                EXPECT_TRUE(control<QRadioButton>(d, 109)->isChecked());
                typeInto(control<QLineEdit>(d, 102), "Test Patient");
                typeInto(control<QLineEdit>(d, 105), "62");
                setByClick(control<QRadioButton>(d, 106));
                clickLater(d, 1);
              })
      .expect("SEARCHFIND",
              [](QWidget* d) {
                EXPECT_EQ(control<QLabel>(d, -1)->text(), "Enter keywords for chief complaint(s):");
                typeInto(control<QLineEdit>(d, 102), "chest pain");
                clickLater(d, 1);
              })
      .expect("SELECTDATA", [](QWidget* d) {
        // Yes on the complaint opens its kinds below it.
        answerLine(d, "chest pain", Qt::Key_Y);
        answerLine(d, "chest pain, pressure", Qt::Key_Y);
        answerLine(d, "chest pain radiating", Qt::Key_Y);
        answerLine(d, "chest pain, pleuritic", Qt::Key_N);
        clickLater(d, 1);
      });
  ASSERT_TRUE(program.runStartupDialog());
  ASSERT_TRUE(script.finished());
}


QMenu* pullDownMenu(QMainWindow* frame, const QString& objectName) {
  QMenuBar* bar = frame->menuBar();
  for (QAction* a : bar->actions()) {
    if (!a->menu() || a->menu()->objectName() != objectName) continue;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
    for (int i = 0; i < 100 && !a->menu()->isVisible(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (a->menu()->isVisible()) return a->menu();
    ADD_FAILURE() << "the menu " << objectName.toStdString() << " did not open";
    return nullptr;
  }
  ADD_FAILURE() << "no menu " << objectName.toStdString() << " on the bar";
  return nullptr;
}

void expectRowsHighEnough(QWidget* window) {
  for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>()) {
    if (!v->isVisibleTo(window) || !v->model()) continue;
    const int rows = std::min(v->model()->rowCount(v->rootIndex()), 40);
    for (int r = 0; r < rows; ++r) {
      const QModelIndex ix = v->model()->index(r, 0, v->rootIndex());
      const QString text = ix.data().toString();
      const QRect at = v->visualRect(ix);
      if (text.trimmed().isEmpty() || at.isEmpty()) continue;
      const QVariant font = ix.data(Qt::FontRole);
      const QFontMetrics fm(font.isValid() ? font.value<QFont>() : v->font());
      EXPECT_GE(at.height() + 1, fm.height()) << window->objectName().toStdString() << ": row " << r << " \""
                                             << text.toStdString() << "\" of " << nameOf(v) << " is " << at.height()
                                             << " high, its font " << fm.height();
    }
  }
}

void expectNoTextsOverlap(QWidget* window) {
  QList<QWidget*> texts;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    auto* l = qobject_cast<QLabel*>(w);
    auto* b = qobject_cast<QAbstractButton*>(w);
    if ((l && !l->text().isEmpty()) || (b && !b->text().isEmpty()) || qobject_cast<QLineEdit*>(w)) texts << w;
  }
  for (int i = 0; i < texts.size(); ++i)
    for (int j = i + 1; j < texts.size(); ++j)
      if (texts[i]->parentWidget() == texts[j]->parentWidget() && texts[i]->geometry().intersects(texts[j]->geometry()))
        ADD_FAILURE() << window->objectName().toStdString() << ": " << nameOf(texts[i]) << " and " << nameOf(texts[j])
                      << " overlap";
}

void useLargeUserFonts(ZoradProgram& program) {
  Session& s = program.session();
  s.fonts.differential.height = -kLargeUserFont;
  s.fonts.patientRecord.height = -kLargeUserFont;
  if (s.mode.menuState != MenuState::base) program.frame()->refreshCase();
}

QString testLockPath() {
  static TempDir dir;
  return QString::fromStdString((dir.path() / "zorad.lock").string());
}

void openConsultation(ZoradProgram& program, const std::string& name, const std::string& complaint,
                      const std::vector<Answered>& findings) {
  Session& s = program.session();
  enterCase(s, name, 62, kMale, complaint, findings);
  s.caseRecord.modified = false;
  MainFrame& frame = *program.frame();
  frame.changeMenuState(MenuState::consultation);
  DifferentialWindow::showFor(frame);
  refreshPatientWindows(frame);
}

QStringList pdfPages(const QString& file) {
  QProcess p;
  p.start("pdftotext", {"-layout", file, "-"});
  if (!p.waitForFinished(20000) || p.exitCode() != 0) {
    ADD_FAILURE() << "pdftotext failed on " << file.toStdString();
    return {};
  }
  // pdftotext ends every page with a form feed.
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split('\f');
  if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.pop_back();
  return pages;
}

QStringList printedBody(const QString& page) {
  QStringList lines;
  for (const QString& l : page.split('\n'))
    if (!l.trimmed().isEmpty()) lines << l.simplified();
  if (lines.size() < 2 || !QRegularExpression("^page \\d+ of \\d+$").match(lines.back()).hasMatch()) {
    ADD_FAILURE() << "no heading and page number on\n" << page.toStdString();
    return lines;
  }
  return lines.mid(1, lines.size() - 2);
}

StartedProgram::StartedProgram(bool toMenus) : lockPath(testLockPath()) {
  // Each test has its own documents folder and nothing remembered from the test before; the
  // case dialogs start in the home copy, as if the user had last been there.
  qputenv("XDG_DOCUMENTS_DIR", QByteArray::fromStdString((home.path() / "Documents").string()));
  QSettings(QSettings::UserScope, "Zorad", "zorad").clear();
  setCaseFolder(QString::fromStdString(home.path().string()));
  program = std::make_unique<ZoradProgram>(home.path(), lockPath);
  EXPECT_TRUE(program->start());
  if (toMenus) {
    ModalScript script;
    script.click("STARTUP", 106);
    EXPECT_TRUE(program->runStartupDialog());
  }
}

StartedProgram::~StartedProgram() {
  // Nothing is left unsaved in a test's frame: close without the prompt.
  program.reset();
}

}  // namespace zorad::test
