// Printing the top window to a PDF file, read back with pdftotext: the patient record, the
// differential, a long text with its pages, their headings and numbers and the warning about
// cut lines, the File menu's Print to PDF entry, and the print dialog with its preview.
#include <QFile>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QLocale>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTest>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "app/session.h"
#include "case/differential.h"
#include "case/tests/sample_home.h"
#include "case/ui/comments_window.h"
#include "case/ui/differential_window.h"
#include "app/ui/main_frame.h"
#include "case/ui/patient_windows.h"
#include "platform/ui/qt_print_device.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/qt_ui_port.h"
#include "platform/ui/window_classes.h"
#include "program/tests/ui_test_support.h"

namespace zorad::test {
namespace {

class Printing : public ::testing::Test {
protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) FAIL() << "pdftotext is not installed (package poppler-utils)";
    app = std::make_unique<StartedProgram>();
    frame = app->program->frame();
    openConsultation(*app->program, "Print Patient", "crushing chest pain",
                     {{"1.10.1", 5}, {"1.10.1.1", 5}, {"1.10.1.3", 5}, {"1.11.2", 5}, {"7.4.1", 2.5f}, {"6.1.2", 104}});
  }
  QString pdf(const QString& name) const { return QString::fromStdString((dir.path() / name.toStdString()).string()); }
  // Prints the child on top into the file and returns its pages.
  QStringList printToFile(const QString& className, const QString& file) {
    frame->bringToTop(frame->findMdiChild(className));
    EXPECT_EQ(frame->topChildClass(), className);
    app->program->port().setPrintFile(file);
    EXPECT_TRUE(frame->command(cmd::print));
    app->program->port().setPrintFile({});
    return pdfPages(file);
  }

  TempDir dir;
  std::unique_ptr<StartedProgram> app;
  MainFrame* frame = nullptr;
};

TEST_F(Printing, PatientRecordAndDifferential) {
  Session& s = app->program->session();
  for (const char* window : {wclass::patientInfo, wclass::patientData}) {
    SCOPED_TRACE(window);
    const QStringList pages = printToFile(window, pdf(QString(window) + ".pdf"));
    ASSERT_EQ(pages.size(), 1);
    const QString& t = pages[0];
    for (const char* line : {"Name: Print Patient", "Age: 62", "Sex: Male", "Patient presents with:",
                             "crushing chest pain", "Patient has the following findings:"})
      EXPECT_TRUE(t.contains(line)) << line << " in\n" << t.toStdString();
    for (const PatientDataLine& line : patientDataLines(s))
      EXPECT_TRUE(t.contains(toQt(line.text).simplified().left(30))) << line.text;
  }
  const QStringList pages = printToFile(wclass::differential, pdf("diff.pdf"));
  ASSERT_EQ(pages.size(), 1);
  const DifferentialRows rows = buildDifferentialRows(s, s.differential.showChanges);
  ASSERT_FALSE(rows.diseases.empty());
  QString flat = pages[0].simplified();
  int at = 0;
  for (const DifferentialRow& row : rows.diseases) {
    // The rows in the window's order.
    const int found = flat.indexOf(toQt(row.text).simplified(), at);
    EXPECT_GE(found, at) << row.text;
    if (found >= 0) at = found;
  }
}

// A long comment fills pages as the print job lays lines out; a line wider than the page is cut
// and the warning follows.
TEST_F(Printing, LongTextPagesAndTheCutLineWarning) {
  CommentsWindow* comments = CommentsWindow::showFor(*frame);
  ASSERT_NE(comments, nullptr);
  QStringList lines;
  for (int i = 1; i <= 150; ++i) lines << QString("Line %1").arg(i);
  lines << QString("Wide ") + QString("x").repeated(300) + " END";
  comments->edit()->setPlainText(lines.join('\n'));

  // The page's capacity from the device itself: the first page holds the lines at H .. kH
  // within the height less 2H, each later page one more (it begins at the top).
  int perFirst = 0;
  {
    auto probe = QtPrintDevice::open({}, pdf("probe.pdf"), "probe");
    ASSERT_NE(probe, nullptr);
    perFirst = (probe->pageHeight() - 2 * probe->lineHeight()) / probe->lineHeight();
    probe->endDocument();
  }
  ASSERT_GT(perFirst, 10);
  const int total = static_cast<int>(lines.size());
  const int expectedPages = total <= perFirst ? 1 : 1 + (total - perFirst + perFirst) / (perFirst + 1);

  SeenMessage warning;
  ModalScript script;
  script.message(QMessageBox::Ok, &warning);
  const QStringList pages = printToFile(wclass::comments, pdf("comments.pdf"));
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(warning.caption, "Warning!");
  EXPECT_EQ(warning.text, "If the text is cut off, try decreasing the width of the window and printing again...");
  ASSERT_EQ(pages.size(), expectedPages);
  auto has = [&pages](int page, int line) {
    for (const QString& l : pages[page].split('\n'))
      if (l.trimmed() == QString("Line %1").arg(line)) return true;
    return false;
  };
  EXPECT_TRUE(has(0, 1));
  EXPECT_TRUE(has(0, perFirst));
  EXPECT_FALSE(has(0, perFirst + 1));
  EXPECT_TRUE(has(1, perFirst + 1));
  for (int i = 0; i < pages.size(); ++i) {
    EXPECT_TRUE(pages[i].contains(QString("page %1 of %2").arg(i + 1).arg(pages.size()))) << i;
    EXPECT_TRUE(pages[i].contains("Case Comments")) << i;
    EXPECT_TRUE(pages[i].contains("Print Patient")) << i;
  }
  EXPECT_TRUE(pages.back().contains("Wide xxxx"));
  EXPECT_FALSE(pages.back().contains("END"));
}

// Print to PDF asks for the file, prints the top window into it and leaves the printer setting
// as it was; Cancel prints nothing.
TEST_F(Printing, TheFileMenuPrintsToThePdfFileChosen) {
  ASSERT_NE(frame->action(cmd::printToPdf), nullptr);
  EXPECT_EQ(frame->action(cmd::printToPdf)->text(), "Print to P&DF...");
  EXPECT_TRUE(frame->action(cmd::printToPdf)->isEnabled());
  frame->bringToTop(frame->findMdiChild(wclass::differential));
  const QString before = app->program->port().printFile();

  ModalScript script;
  script.expect("PRINTPDF", [&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    // Typed into the dialog's own name field, as a user does.
    auto* name = d->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    typeInto(name, QString::fromStdString((dir.path() / "chosen").string()));
    press(name, Qt::Key_Return);
  });
  EXPECT_TRUE(frame->command(cmd::printToPdf));
  ASSERT_TRUE(script.waitFinished());
  const QStringList pages = pdfPages(pdf("chosen.pdf"));  // the dialog adds the suffix
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains("acute myocardial infarction")) << pages[0].toStdString();
  EXPECT_EQ(app->program->port().printFile(), before);

  ModalScript cancel;
  cancel.expect("PRINTPDF", [](QWidget* w) { press(w, Qt::Key_Escape); });
  EXPECT_TRUE(frame->command(cmd::printToPdf));
  ASSERT_TRUE(cancel.waitFinished());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

// Print asks where to print: the system's printers and "Print to PDF", which stands first when
// no printer is installed, the file proposed in the user's folder; Enter prints there, each page
// headed by the window, the patient and the date and footed by its number.
TEST_F(Printing, PrintAsksForThePrinterOrAPdfFile) {
  const QString file = pdf("asked.pdf");
  frame->bringToTop(frame->findMdiChild(wclass::differential));
  app->program->port().setPrintFile({});
  ModalScript script;
  script.expect("PRINT", [&](QWidget* d) {
    auto* printers = d->findChild<QComboBox*>("printer");
    ASSERT_NE(printers, nullptr);
    EXPECT_EQ(printers->itemText(printers->count() - 1), "Print to PDF");
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
      EXPECT_EQ(printers->currentText(), "Print to PDF");
    }
    EXPECT_TRUE(d->findChild<QLineEdit*>("pdfFile")->text().endsWith("Zorad/Differential.pdf"))
        << d->findChild<QLineEdit*>("pdfFile")->text().toStdString();
    QTest::keyClick(printers, Qt::Key_End);
    EXPECT_TRUE(d->findChild<QLineEdit*>("pdfFile")->isEnabled());
    QLineEdit* name = d->findChild<QLineEdit*>("pdfFile");
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, file);
    QTest::keyClick(name, Qt::Key_Return);
  });
  EXPECT_TRUE(frame->command(cmd::print));
  ASSERT_TRUE(script.waitFinished());
  const QStringList pages = pdfPages(file);
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains("acute myocardial infarction")) << pages[0].toStdString();
  const QString date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
  for (const QString& part : {QString("Differential Diagnosis"), QString("Print Patient"), date, QString("page 1 of 1")})
    EXPECT_TRUE(pages[0].contains(part)) << part.toStdString() << " in\n" << pages[0].toStdString();
}

// Cancel prints nothing and says nothing; the preview shows the pages and prints only when
// asked to.
TEST_F(Printing, CancelAndPreview) {
  frame->bringToTop(frame->findMdiChild(wclass::patientData));
  app->program->port().setPrintFile({});
  ModalScript cancel;
  cancel.expect("PRINT", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
  EXPECT_TRUE(frame->command(cmd::print));
  ASSERT_TRUE(cancel.waitFinished());
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  const QString file = pdf("previewed.pdf");
  for (const bool printIt : {false, true}) {
    SCOPED_TRACE(printIt);
    int pagesShown = -1;
    ModalScript script;
    script.expect("PRINT", [&](QWidget* d) {
      auto* printers = d->findChild<QComboBox*>("printer");
      QTest::keyClick(printers, Qt::Key_End);
      typeInto(d->findChild<QLineEdit*>("pdfFile"), file);
      QTest::keyClick(d, Qt::Key_V, Qt::AltModifier);
    });
    script.expect("PRINTPREVIEW", [&](QWidget* d) {
      auto* view = d->findChild<QPrintPreviewWidget*>("preview");
      ASSERT_NE(view, nullptr);
      pagesShown = view->pageCount();
      QTest::mouseClick(d->findChild<QPushButton*>(printIt ? "ctl1" : "ctl2"), Qt::LeftButton);
    });
    EXPECT_TRUE(frame->command(cmd::print));
    ASSERT_TRUE(script.waitFinished());
    QApplication::processEvents();
    EXPECT_EQ(pagesShown, 1);
    EXPECT_EQ(QFile::exists(file), printIt);
  }
  const QStringList pages = pdfPages(file);
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains("Name: Print Patient"));
  EXPECT_TRUE(pages[0].contains("Patient Data"));
}

}  // namespace
}  // namespace zorad::test
