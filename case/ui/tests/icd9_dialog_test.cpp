// The ICD9 dialog through the real windows: the codes of the frame selected in the differential
// in code order with their descriptions, Print (one page, and a long list on two), a frame
// without codes, the missing files with their messages, the command with nothing selected (the
// picker chooses) and without the equivalence table (the profile opens).
#include <QLabel>
#include <QListView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include "app/session.h"
#include "case/differential.h"
#include "case/tests/sample_home.h"
#include "case/ui/differential_window.h"
#include "case/ui/icd9_dialog.h"
#include "app/ui/main_frame.h"
#include "case/ui/patient_windows.h"
#include "platform/ui/qt_print_device.h"
#include "platform/ui/qt_ui_port.h"
#include "platform/ui/window_classes.h"
#include "program/tests/ui_test_support.h"

namespace zorad::test {
namespace {

// One list line as the dialog holds it. The defaulted comparison lets a test check a whole list at
// once, so order, row count and the padding in the code text all count.
struct Row {
  QString code, description;
  bool operator==(const Row&) const = default;
};

std::vector<Row> rows(QWidget* dialog) {
  std::vector<Row> out;
  // Control 3 is the dialog's list. If it is missing the result is empty, so the caller's
  // comparison fails instead of the test crashing on a null pointer.
  auto* list = control<QListWidget>(dialog, 3);
  if (!list) return out;
  for (int i = 0; i < list->count(); ++i)
    out.push_back({list->item(i)->text(), list->item(i)->data(Qt::UserRole + 1).toString()});
  return out;
}

class Icd9Window : public ::testing::Test {
protected:
  void SetUp() override {
    // The program must be running before its frame can be fetched, and the consultation supplies
    // the differential that select() searches.
    app = std::make_unique<StartedProgram>();
    frame = app->program->frame();
    openConsultation(*app->program, "Icd Patient", "chest pain", {{"1.10.1", 5}, {"1.10.1.1", 5}, {"1.11.2", 5}});
  }
  std::filesystem::path icd9(const char* name) const { return app->home.path() / "ICD9" / name; }
  // Selects the disease list's row of the frame.
  void select(const char* frameName) {
    // The ASSERTs and FAIL in this helper leave only the helper. The calling test carries on, so a
    // missing row shows up there as further failures.
    auto* diff = qobject_cast<DifferentialWindow*>(frame->findChildWindow(wclass::differential));
    ASSERT_NE(diff, nullptr);
    QListView* list = diff->list(0);
    for (int row = 0; row < list->model()->rowCount(); ++row) {
      const QModelIndex ix = list->model()->index(row, 0);
      // The match is by substring and the first hit wins, so frameName has to be specific enough
      // to pick out one disease.
      if (!ix.data().toString().contains(frameName)) continue;
      list->setCurrentIndex(ix);
      list->selectionModel()->select(ix, QItemSelectionModel::ClearAndSelect);
      // Selecting in the view is not enough: the command works from the session, so this checks
      // that the selection has reached it.
      ASSERT_NE(selectedFrame(app->program->session()), 0);
      return;
    }
    FAIL() << "no row of " << frameName;
  }

  std::unique_ptr<StartedProgram> app;
  // Borrowed from app's program, so it is valid only while app lives.
  MainFrame* frame = nullptr;
};

TEST_F(Icd9Window, TheSelectedFramesCodesInCodeOrder) {
  select("acute myocardial infarction");
  ASSERT_TRUE(frame->action(cmd::icd9Codes)->isEnabled());
  std::vector<Row> seen;
  // The script has to be in place before the command runs, because the command does not return
  // until the modal dialog is closed.
  ModalScript script;
  script.expect("ICD9", [&](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "ZORAD/ICD9 Equivalency");
    EXPECT_EQ(control<QLabel>(d, -1)->text(), "ICD9 Code(s) for");
    EXPECT_EQ(control<QLabel>(d, 4)->text(), "acute myocardial infarction");
    auto* list = control<QListWidget>(d, 3);
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 16);
    // The rows are copied out while the dialog is open and compared after it has closed. The code
    // text keeps its padding: "410.1" is followed by two blanks.
    seen = rows(d);
    clickLater(d, 2);
  });
  EXPECT_TRUE(frame->command(cmd::icd9Codes));
  EXPECT_TRUE(script.waitFinished());
  // Written 410.9, 410.1, 410.0.1 in the source; 410.01 has no description.
  EXPECT_EQ(seen, (std::vector<Row>{{"410.01", "(text unavailable)"},
                                    {"410.1  ", "Acute myocardial infarction of other anterior wall"},
                                    {"410.9  ", "Acute myocardial infarction, unspecified site"}}));
}

TEST_F(Icd9Window, PrintPrintsTheListAndCloses) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) FAIL() << "pdftotext is not installed (package poppler-utils)";
  TempDir dir;
  const QString file = QString::fromStdString((dir.path() / "icd9.pdf").string());
  // The print file is set before Print is clicked, so the output goes to a PDF the test can read
  // back.
  app->program->port().setPrintFile(file);
  ModalScript script;
  script.click("ICD9", 1);
  // Called directly with a frame code, so this test needs no selection in the differential.
  EXPECT_TRUE(showIcd9Codes(*frame, codeIndex(app->program->session().kb, "{.1.1")));
  EXPECT_TRUE(script.waitFinished());
  const QStringList pages = pdfPages(file);
  ASSERT_EQ(pages.size(), 1);
  EXPECT_EQ(printedBody(pages[0]), (QStringList{"acute myocardial infarction", "410.01 (text unavailable)",
                                "410.1 Acute myocardial infarction of other anterior wall",
                                "410.9 Acute myocardial infarction, unspecified site"}));

  // A list longer than a page goes on to a second one: the first page holds the lines at H .. kH
  // within the height less 2H.
  int perPage = 0;
  {
    // The probe asks a real device for its metrics instead of assuming a paper size. With a page
    // height of 1000 and a line height of 20 it would give (1000 - 40) / 20 = 48 lines. It writes
    // to the same file, so it is ended and released before the dialog prints there.
    auto probe = QtPrintDevice::open({}, file, "probe");
    ASSERT_NE(probe, nullptr);
    perPage = (probe->pageHeight() - 2 * probe->lineHeight()) / probe->lineHeight();
    probe->endDocument();
  }
  ASSERT_GT(perPage, 10);
  // Five codes more than the page holds, plus the heading, overflow by six lines. With perPage 48
  // there are 53 codes: 47 under the heading on the first page and 6 on the second.
  const int count = perPage + 5;
  // Below 250 entries the code byte stays at 124 or less and the text offsets stay under 4000, so
  // both fit the bytes written below.
  ASSERT_LT(count, 250);
  Bytes eq, key, tex;
  for (int i = 0; i < count; ++i) {
    // Each entry repeats the same four leading bytes, then six code bytes that must equal the
    // first six of its key record. For i = 37 they begin 103, 0, 7, the code 103.7.
    eq.insert(eq.end(), {0x7B, 1, 1, 0, static_cast<std::uint8_t>(100 + i / 10), 0,
                         static_cast<std::uint8_t>(i % 10), 0, 0, 0});
    // The offset is taken before the text is appended, so it points at the text's first byte. It
    // is stored low byte first: entry 20 starts at 10 * 14 + 10 * 15 = 290, written as 34, 1.
    const auto at = static_cast<std::uint32_t>(tex.size());
    key.insert(key.end(), {static_cast<std::uint8_t>(100 + i / 10), 0, static_cast<std::uint8_t>(i % 10), 0, 0, 0,
                           static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(at >> 8), 0, 0});
    const std::string text = "Description " + std::to_string(i);
    tex.insert(tex.end(), text.begin(), text.end());
    // The terminating zero counts towards the next offset.
    tex.push_back(0);
  }
  writeBytes(icd9("FICD9.EQU"), eq);
  writeBytes(icd9("ICD9.KEY"), key);
  writeBytes(icd9("ICD9.TEX"), tex);
  ModalScript again;
  again.click("ICD9", 1);
  // The same frame is opened again in the running program, so the expectations hold only if the
  // replaced files are read anew.
  EXPECT_TRUE(showIcd9Codes(*frame, codeIndex(app->program->session().kb, "{.1.1")));
  EXPECT_TRUE(again.waitFinished());
  app->program->port().setPrintFile({});
  const QStringList long_ = pdfPages(file);
  ASSERT_EQ(long_.size(), 2);
  EXPECT_TRUE(long_[0].contains("acute myocardial infarction"));
  EXPECT_TRUE(long_[0].simplified().contains("100.0 Description 0 "));
  // The heading and perPage - 1 codes on the first page, the rest on the second.
  EXPECT_EQ(long_[0].count("Description "), perPage - 1);
  EXPECT_EQ(long_[1].count("Description "), count - perPage + 1);
  EXPECT_TRUE(long_[1].contains(QString("Description %1").arg(count - 1)));
}

// What is missing is said; the dialog shows what there is, and nothing else opens.
TEST_F(Icd9Window, AFrameWithoutCodesAndMissingFiles) {
  Session& s = app->program->session();
  struct Case {
    const char* removed;  // file taken away first, or null
    const char* frame;
    const char* message;
    bool dialog;
    bool shown;
  };
  // The order matters, since removed files stay away for the later cases: the third runs without
  // ICD9.TEX as well. The first needs the table intact, and the table itself goes last because no
  // list can be built without it.
  const Case cases[] = {
      {nullptr, "{.3.2", "No ICD9 equivalent for this frame was found in the table.", false, true},
      {"ICD9.TEX", "{.1.2", nullptr, true, true},
      {"ICD9.KEY", "{.1.2", "Can't find 'ICD9key' file.", true, true},
      {"FICD9.EQU", "{.1.2", "Can't find 'fICD9.equ' file.", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame + std::string(" without ") + (c.removed ? c.removed : "nothing"));
    if (c.removed) std::filesystem::remove(icd9(c.removed));
    SeenMessage seen;
    std::vector<Row> seenRows;
    ModalScript script;
    // A null message means no box is expected. When there is one, it is scripted ahead of the
    // list.
    if (c.message) script.message(QMessageBox::Ok, &seen);
    if (c.dialog)
      script.expect("ICD9", [&](QWidget* d) {
        seenRows = rows(d);
        clickLater(d, 2);
      });
    // The result is not the same as the list having opened: a frame without codes gives true with
    // only a message, while a missing table gives false.
    EXPECT_EQ(showIcd9Codes(*frame, codeIndex(s.kb, c.frame)), c.shown);
    EXPECT_TRUE(script.waitFinished());
    if (c.message) {
      EXPECT_EQ(seen.text, c.message);
      EXPECT_EQ(seen.caption, "Zorad Application");
    }
    if (c.dialog) {
      // Without the texts or the key the code is still listed, and only its description is
      // replaced.
      EXPECT_EQ(seenRows, (std::vector<Row>{{"428.0  ", "(text unavailable)"}}));
    }
  }
}

// With nothing selected the disease picker chooses the frame; Cancel there ends the command.
TEST_F(Icd9Window, WithNothingSelectedThePickerChooses) {
  Session& s = app->program->session();
  ASSERT_EQ(selectedFrame(s), 0);
  const std::int16_t chf = codeIndex(s.kb, "{.1.2");
  std::vector<Row> seen;
  QString name;
  ModalScript script;
  script
      .expect("BROWSE",
              [&](QWidget* d) {
                QTest::keyClicks(control<QLineEdit>(d, 103), "heart failure");
                QTest::mouseClick(control<QPushButton>(d, 1), Qt::LeftButton);
                auto* list = control<QListWidget>(d, 108);
                int row = -1;
                for (int i = 0; i < list->count(); ++i)
                  if (list->item(i)->data(Qt::UserRole).toInt() == chf) row = i;
                ASSERT_GE(row, 0);
                doubleClickRow(list, row);
              })
      .expect("ICD9", [&](QWidget* d) {
        name = control<QLabel>(d, 4)->text();
        seen = rows(d);
        clickLater(d, 2);
      });
  EXPECT_TRUE(frame->command(cmd::icd9Codes));
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(name, "congestive heart failure");
  EXPECT_EQ(seen, (std::vector<Row>{{"428.0  ", "Congestive heart failure, unspecified"}}));
  // The picker must not stay behind as a child window, which is how the disease profile appears.
  EXPECT_EQ(frame->findMdiChild(wclass::browse), nullptr);

  // The picker comes up a second time, so the earlier choice must not have become the selection.
  // No ICD9 step is scripted, as Cancel ends the command, which still reports true.
  ModalScript cancel;
  cancel.click("BROWSE", 2);
  EXPECT_TRUE(frame->command(cmd::icd9Codes));
  EXPECT_TRUE(cancel.waitFinished());
  EXPECT_EQ(frame->findMdiChild(wclass::browse), nullptr);
}

// Without the equivalence table the command says so and shows the disease profile instead.
TEST_F(Icd9Window, WithoutTheTableTheProfileOpens) {
  // Selecting first keeps the picker out of the way, so the browse window found at the end is the
  // profile.
  select("acute myocardial infarction");
  std::filesystem::remove(icd9("FICD9.EQU"));
  SeenMessage seen;
  ModalScript script;
  script.message(QMessageBox::Ok, &seen);
  EXPECT_TRUE(frame->command(cmd::icd9Codes));
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(seen.text, "Can't find 'fICD9.equ' file.");
  EXPECT_NE(frame->findMdiChild(wclass::browse), nullptr);
}

}  // namespace
}  // namespace zorad::test
