// The literature through the real windows: KeyWordBox filled from the differential or the
// patient data, a search to the citation list and on to an abstract (opened once, brought to
// the front again), ESC, a keyword not found, the missing files with their messages, and the
// prints of the list (a long one on two pages) and of an abstract.
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include "app/session.h"
#include "case/differential.h"
#include "case/tests/sample_home.h"
#include "case/ui/differential_window.h"
#include "app/ui/main_frame.h"
#include "case/ui/patient_windows.h"
#include "kb/descriptions.h"
#include "kb/le_bytes.h"
#include "lexicon/ui/literature_windows.h"
#include "platform/ui/qt_print_device.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/qt_ui_port.h"
#include "platform/ui/window_classes.h"
#include "program/tests/ui_test_support.h"

namespace zorad::test {
namespace {

class LiteratureWindows : public ::testing::Test {
protected:
  void SetUp() override {
    app = std::make_unique<StartedProgram>();
    frame = app->program->frame();
    openConsultation(*app->program, "Lit Patient", "chest pain", {{"1.10.1", 5}, {"1.10.1.1", 5}, {"1.11.2", 5}});
  }
  std::filesystem::path lit(const std::string& name) const { return app->home.path() / "ZORADLIT" / name; }
  QString pdf(const char* name) const { return QString::fromStdString((dir.path() / name).string()); }
  CitationWindow* citations() const { return qobject_cast<CitationWindow*>(frame->findChildWindow(wclass::citations)); }
  int abstracts() const {
    int n = 0;
    for (QMdiSubWindow* w : frame->mdi()->subWindowList()) n += w->widget()->objectName() == wclass::article;
    return n;
  }
  // Runs the command with KeyWordBox searching the text and displaying what it found.
  void searchAndDisplay(const QString& text) {
    ModalScript script;
    script.expect("KeyWordBox", [text](QWidget* d) {
      typeInto(control<QLineEdit>(d, 4), text);
      click(control<QPushButton>(d, 1));
      EXPECT_TRUE(control<QPushButton>(d, 3)->isEnabled());
      clickLater(d, 3);
    });
    EXPECT_TRUE(frame->command(cmd::literature));
    EXPECT_TRUE(script.waitFinished());
  }
  // Prints the top window into the file and returns its pages.
  QStringList print(const QString& file) {
    app->program->port().setPrintFile(file);
    EXPECT_TRUE(frame->command(cmd::print));
    app->program->port().setPrintFile({});
    return pdfPages(file);
  }
  bool havePdfToText() const { return !QStandardPaths::findExecutable("pdftotext").isEmpty(); }

  TempDir dir;
  std::unique_ptr<StartedProgram> app;
  MainFrame* frame = nullptr;
};

TEST_F(LiteratureWindows, ASearchListsItsArticlesAndOpensAnAbstract) {
  // The differential's selected frame is offered as the keywords.
  auto* diff = qobject_cast<DifferentialWindow*>(frame->findChildWindow(wclass::differential));
  ASSERT_NE(diff, nullptr);
  diff->list(0)->selectionModel()->select(diff->list(0)->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
  const std::int16_t selected = selectedFrame(app->program->session());
  ASSERT_GT(selected, 0);
  ModalScript script;
  script.expect("KeyWordBox", [&](QWidget* d) {
    auto* edit = control<QLineEdit>(d, 4);
    EXPECT_EQ(edit->text(), toQt(getDescription(app->program->session(), selected)));
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(control<QLabel>(d, 5)->text(), "Type in keyword(s):");
    EXPECT_FALSE(control<QLabel>(d, 6)->isVisible());
    EXPECT_FALSE(control<QLabel>(d, 7)->isVisible());
    EXPECT_FALSE(control<QPushButton>(d, 3)->isEnabled());
    typeInto(edit, "Chest pain in patients");
    click(control<QPushButton>(d, 1));
    EXPECT_TRUE(control<QLabel>(d, 6)->isVisible());
    EXPECT_EQ(control<QLabel>(d, 6)->text(), "Found:");
    EXPECT_EQ(control<QLabel>(d, 7)->text(), "1");
    clickLater(d, 3);
  });
  EXPECT_TRUE(frame->command(cmd::literature));
  EXPECT_TRUE(script.waitFinished());

  CitationWindow* list = citations();
  ASSERT_NE(list, nullptr);
  QMdiSubWindow* sub = frame->findMdiChild(wclass::citations);
  EXPECT_EQ(sub->geometry(), QRect(0, 0, 500, 308));
  EXPECT_EQ(sub->windowTitle(), "Literature Abstracts");
  ASSERT_EQ(list->list()->count(), 1);
  EXPECT_EQ(list->list()->item(0)->text(), "Chest pain in the emergency department: who needs admission");
  EXPECT_EQ(list->list()->visualItemRect(list->list()->item(0)).height(), 65);
  EXPECT_TRUE(list->list()->item(0)->isSelected());
  EXPECT_FALSE(frame->action(cmd::literature)->isEnabled()) << "one list at a time";

  // ENTER opens the abstract; opening it again brings the same window to the front.
  QTest::keyClick(list->list(), Qt::Key_Return);
  ASSERT_EQ(abstracts(), 1);
  QMdiSubWindow* abstract = frame->findMdiChild(wclass::article);
  EXPECT_EQ(abstract->windowTitle(), "Abstract");
  EXPECT_EQ(abstract->geometry(), QRect(10, 10, 400, 300));
  auto* text = qobject_cast<AbstractWindow*>(abstract->widget())->edit();
  EXPECT_TRUE(text->toPlainText().startsWith("Chest pain in the emergency department: who needs admission\nSample A"));
  EXPECT_TRUE(text->toPlainText().contains("infarction; pleuritic pain lowers them."));
  frame->bringToTop(sub);
  list->openSelected();
  EXPECT_EQ(abstracts(), 1);
  EXPECT_EQ(frame->topChildClass(), wclass::article);

  // Without a selection the list only beeps.
  list->list()->clearSelection();
  list->openSelected();
  EXPECT_EQ(abstracts(), 1);

  // ESC closes each window; the command is offered again.
  QTest::keyClick(text, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(abstracts(), 0);
  QTest::keyClick(list->list(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(frame->findMdiChild(wclass::citations), nullptr);
  EXPECT_TRUE(frame->action(cmd::literature)->isEnabled());
}

TEST_F(LiteratureWindows, TheSelectedFindingIsOfferedAndAWordNotFoundIsSaid) {
  auto* data = qobject_cast<PatientDataWindow*>(frame->findChildWindow(wclass::patientData));
  ASSERT_NE(data, nullptr);
  int row = -1;
  for (int r = 0; r < data->list()->model()->rowCount() && row < 0; ++r)
    if (data->findingAt(r) >= 0) row = r;
  ASSERT_GE(row, 0);
  data->list()->selectionModel()->select(data->list()->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
  const QString line = data->list()->model()->index(row, 0).data().toString();
  SeenMessage seen;
  ModalScript script;
  script
      .expect("KeyWordBox",
              [&](QWidget* d) {
                EXPECT_EQ(control<QLineEdit>(d, 4)->text(), line.trimmed());
                typeInto(control<QLineEdit>(d, 4), "zebra");
                clickLater(d, 1);
              })
      .message(QMessageBox::Ok, &seen)
      .expect("KeyWordBox", [](QWidget* d) {
        EXPECT_FALSE(control<QPushButton>(d, 3)->isEnabled());
        EXPECT_FALSE(control<QLabel>(d, 7)->isVisible());
        clickLater(d, 2);
      });
  EXPECT_TRUE(frame->command(cmd::literature));
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(seen.caption, "Yo!");
  EXPECT_EQ(seen.text, "Keyword not found.");
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
  EXPECT_EQ(citations(), nullptr);
}

// A missing key file ends the search before it shows; a missing year is said once and its
// articles left out; an article that cannot be read leaves the list as it was.
TEST_F(LiteratureWindows, MissingFilesAreSaid) {
  {
    SeenMessage seen;
    ModalScript script;
    script.message(QMessageBox::Ok, &seen);
    std::filesystem::rename(lit("lit.key"), lit("lit.key.away"));
    EXPECT_TRUE(frame->command(cmd::literature));
    EXPECT_TRUE(script.waitFinished());
    EXPECT_EQ(seen.text, "Literature key file missing!");
    EXPECT_EQ(citations(), nullptr);
    std::filesystem::rename(lit("lit.key.away"), lit("lit.key"));
  }
  std::filesystem::remove(lit("Lit89.Tex"));
  SeenMessage missing;
  ModalScript script;
  script
      .expect("KeyWordBox",
              [](QWidget* d) {
                typeInto(control<QLineEdit>(d, 4), "pain");
                click(control<QPushButton>(d, 1));
                EXPECT_EQ(control<QLabel>(d, 7)->text(), "2");
                clickLater(d, 3);
              })
      .message(QMessageBox::Ok, &missing);
  EXPECT_TRUE(frame->command(cmd::literature));
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(missing.caption, "Problem");
  EXPECT_EQ(missing.text, QString::fromStdString(lit("Lit89.Tex").string()) + " is missing!");
  CitationWindow* list = citations();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->list()->count(), 1);
  EXPECT_EQ(list->list()->item(0)->text(), "Chest pain in the emergency department: who needs admission");

  std::filesystem::remove(lit("Lit85.Tex"));
  SeenMessage unreadable;
  ModalScript again;
  again.message(QMessageBox::Ok, &unreadable);
  list->openSelected();
  EXPECT_TRUE(again.waitFinished());
  EXPECT_EQ(unreadable.text, "Problem opening article file!");
  EXPECT_EQ(abstracts(), 0);
  EXPECT_EQ(list->list()->count(), 1);
}

TEST_F(LiteratureWindows, TheListAndAnAbstractPrint) {
  if (!havePdfToText()) FAIL() << "pdftotext is not installed (package poppler-utils)";
  searchAndDisplay("pain");
  ASSERT_NE(citations(), nullptr);
  QStringList pages = print(pdf("citations.pdf"));
  ASSERT_EQ(pages.size(), 1);
  EXPECT_EQ(printedBody(pages[0]), (QStringList{"Ketoacidosis in the known diabetic", "Sample F.", "Zorad Teaching Notes 1989; 5:7-9.",
                                "----------", "Chest pain in the emergency department: who needs admission",
                                "Sample A, Teaching B.", "Zorad Teaching Notes 1985; 1:1-4.", "----------"}));

  citations()->openSelected();
  ASSERT_EQ(frame->topChildClass(), wclass::article);
  pages = print(pdf("abstract.pdf"));
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains("Ketoacidosis in the known diabetic"));
  EXPECT_TRUE(pages[0].contains("Polyuria, vomiting and Kussmaul breathing with ketones in the urine."));
}

// Enough articles under one key for the list's print to need a second page.
TEST_F(LiteratureWindows, ALongListPrintsOnTwoPages) {
  if (!havePdfToText()) FAIL() << "pdftotext is not installed (package poppler-utils)";
  int perPage = 0;
  {
    auto probe = QtPrintDevice::open({}, pdf("probe.pdf"), "probe");
    ASSERT_NE(probe, nullptr);
    perPage = (probe->pageHeight() - 2 * probe->lineHeight()) / probe->lineHeight();
    probe->endDocument();
  }
  const int count = perPage / 4 + 3;  // four printed lines an article
  Bytes text, key(4), offsets;
  le::putS16(key.data(), static_cast<std::int16_t>(count));
  le::putS16(key.data() + 2, static_cast<std::int16_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<std::uint32_t>(text.size());
    offsets.insert(offsets.end(), {static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(at >> 8), 0, 0});
    const std::string article = "Article " + std::to_string(i) + "\rAuthor " + std::to_string(i) + "\rJournal " +
                                std::to_string(i) + "\rBody of " + std::to_string(i) + "\r";
    text.insert(text.end(), article.begin(), article.end());
    std::uint8_t rec[12] = {'c', 'o', 'm', 'm', 'o', 'n', 0, 0, 0, 0, 0, 0};
    le::putS16(rec + 10, static_cast<std::int16_t>(i));
    key.insert(key.end(), rec, rec + 12);
  }
  key.insert(key.end(), offsets.begin(), offsets.end());
  writeBytes(lit("lit.key"), key);
  writeBytes(lit("Lit85.Tex"), text);
  searchAndDisplay("common");
  ASSERT_NE(citations(), nullptr);
  ASSERT_EQ(citations()->list()->count(), count);
  const QStringList pages = print(pdf("long.pdf"));
  ASSERT_EQ(pages.size(), 2);
  EXPECT_EQ(pages[0].count("----------"), perPage / 4);
  EXPECT_EQ(pages[0].count("----------") + pages[1].count("----------"), count);
  // The latest reference first; the last article goes to the second page.
  EXPECT_TRUE(pages[0].contains(QString("Article %1").arg(count - 1)));
  EXPECT_TRUE(pages[1].contains("Article 0"));
  EXPECT_FALSE(pages[1].contains("Body of"));
}

}  // namespace
}  // namespace zorad::test
