// A consultation through the real windows: New from the start-up dialog (name, age, sex, the
// chief complaint by keyword, answers in SELECTDATA), the differential and patient windows,
// more findings with a value, both explanations, the comments, and the save prompt on Close.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "case/differential.h"
#include "inference/propagation.h"
#include "kb/descriptions.h"
#include "case/ui/differential_window.h"
#include "case/ui/main_frame.h"
#include "case/ui/patient_windows.h"
#include "app/session.h"
#include "lexicon/ui/selection_list.h"
#include "program/tests/ui_test_support.h"

namespace zorad::test {
namespace {

QStringList lineTexts(QListView* v) {
  QStringList t;
  for (int row = 0; row < v->model()->rowCount(); ++row) t << v->model()->index(row, 0).data().toString();
  return t;
}

// Puts the caret on the first line whose text begins with the text and presses the key.
void answerLine(QWidget* selectData, const QString& text, int key, const QString& typed = {}, int listNumber = 101) {
  auto* list = control<SelectionListView>(selectData, listNumber);
  ASSERT_NE(list, nullptr);
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    const QModelIndex ix = list->model()->index(row, 0);
    if (!ix.data().toString().startsWith(text)) continue;
    list->setCurrentIndex(ix);
    QTest::keyClick(list, static_cast<Qt::Key>(key), Qt::NoModifier);
    if (!typed.isNull()) {
      QTest::keyClicks(list->valueEdit(), typed);
      QTest::keyClick(list->valueEdit(), Qt::Key_Return);
    }
    return;
  }
  ADD_FAILURE() << "no line " << text.toStdString() << " in " << lineTexts(list).join("|").toStdString();
}

// From the start-up dialog to an open consultation of a 62-year-old man with chest pain.
void beginChestPainCase(ZoradProgram& program) {
  ModalScript script;
  script.click("STARTUP", 101)
      .expect("PATIENT_NAME",
              [](QWidget* d) {
                EXPECT_TRUE(control<QRadioButton>(d, 109)->isChecked());
                control<QLineEdit>(d, 102)->setText("Test Patient");
                control<QLineEdit>(d, 105)->setText("62");
                control<QRadioButton>(d, 106)->setChecked(true);
                clickLater(d, 1);
              })
      .expect("SEARCHFIND",
              [](QWidget* d) {
                EXPECT_EQ(control<QLabel>(d, -1)->text(), "Enter keywords for chief complaint(s):");
                control<QLineEdit>(d, 102)->setText("chest pain");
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

TEST(Consultation, NewCaseOpensTheDifferentialAndThePatientWindows) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  Session& s = p.program->session();
  MainFrame* f = p.program->frame();
  EXPECT_EQ(s.mode.menuState, 2);
  EXPECT_EQ(s.caseRecord.patientName, "Test Patient");
  EXPECT_EQ(s.caseRecord.chiefComplaintText, "chest pain;");
  auto* diff = qobject_cast<DifferentialWindow*>(f->findChildWindow("DiffWClass"));
  ASSERT_NE(diff, nullptr);
  EXPECT_EQ(f->findMdiChild("DiffWClass")->windowTitle(), "Differential Diagnosis");
  EXPECT_EQ(f->findMdiChild("DiffWClass")->geometry().x(), 2);
  EXPECT_EQ(f->findMdiChild("DiffWClass")->width(), 258);
  const QStringList diseases = lineTexts(diff->list(0));
  ASSERT_FALSE(diseases.isEmpty());
  EXPECT_TRUE(diseases.front().contains("acute myocardial infarction")) << diseases.join("|").toStdString();

  auto* info = qobject_cast<PatientInfoWindow*>(f->findChildWindow("PatInfoWClass"));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(f->findMdiChild("PatInfoWClass")->geometry().topLeft(), QPoint(260, 0));
  EXPECT_EQ(lineTexts(info->list()).mid(0, 3), (QStringList{"Name: Test Patient", "Age: 62", "Sex: Male"}));
  auto* data = qobject_cast<PatientDataWindow*>(f->findChildWindow("HstListWClass"));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(f->findMdiChild("HstListWClass")->windowTitle(), "Patient Data:");
  const QStringList lines = lineTexts(data->list());
  EXPECT_TRUE(lines.contains("          chest pain, pressure-like")) << lines.join("|").toStdString();
  EXPECT_TRUE(lines.join("|").contains("not pleuritic") || lines.join("|").contains("no chest pain, pleuritic"))
      << lines.join("|").toStdString();
  // The consultation menu with its disabled commands.
  EXPECT_FALSE(f->action(102)->isEnabled());
  EXPECT_FALSE(f->action(401)->isEnabled());
  EXPECT_FALSE(f->action(403)->isEnabled());
  EXPECT_TRUE(f->action(302)->isEnabled());
}

TEST(Consultation, AValueIsEnteredAndABadNumberIsRefused) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  Session& s = p.program->session();
  MainFrame* f = p.program->frame();
  SeenMessage bad;
  ModalScript script;
  script
      .expect("SEARCHFIND",
              [](QWidget* d) {
                EXPECT_EQ(control<QLabel>(d, -1)->text(), "Enter keywords for patient finding(s):");
                control<QLineEdit>(d, 102)->setText("troponin");
                clickLater(d, 1);
              })
      .expect("SELECTDATA",
              [](QWidget* d) {
                QTimer::singleShot(0, d, [d] { answerLine(d, "troponin I", Qt::Key_Space, "12x"); });
              })
      .message(QMessageBox::Ok, &bad)
      .expect("SELECTDATA", [&s](QWidget* d) {
        auto* list = control<SelectionListView>(d, 101);
        // Nothing was entered: the line still has no value and the edit stays open.
        EXPECT_TRUE(list->valueEditOpen());
        EXPECT_EQ(list->linesModel()->line(list->currentIndex().row()).state, linestate::noValue);
        EXPECT_EQ(queueCount(s), 0);
        list->valueEdit()->setText("2.5");
        QTest::keyClick(list->valueEdit(), Qt::Key_Return);
        EXPECT_EQ(list->linesModel()->line(list->currentIndex().row()).state, linestate::value);
        clickLater(d, 1);
      });
  EXPECT_TRUE(f->command(301));
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(bad.text, kBadNumber);
  bool found = false;
  for (int i = 0; i < caseFindings(s).count; ++i) {
    const FindingEntry e = caseFindings(s).at(i);
    if (e.cls() == AnswerClass::Value && e.value == 2.5f) found = true;
  }
  EXPECT_TRUE(found);
  auto* data = qobject_cast<PatientDataWindow*>(f->findChildWindow("HstListWClass"));
  EXPECT_TRUE(lineTexts(data->list()).join("|").contains("2.5")) << lineTexts(data->list()).join("|").toStdString();
}

TEST(Consultation, BothExplanationsOpenOnceFromTheirSelections) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  MainFrame* f = p.program->frame();
  auto* data = qobject_cast<PatientDataWindow*>(f->findChildWindow("HstListWClass"));
  const QStringList lines = lineTexts(data->list());
  const int row = static_cast<int>(lines.indexOf("          chest pain, pressure-like"));
  ASSERT_GE(row, 0);
  data->list()->setCurrentIndex(data->list()->model()->index(row, 0));
  EXPECT_TRUE(f->action(401)->isEnabled());
  EXPECT_TRUE(f->action(206)->isEnabled());
  ASSERT_TRUE(f->command(401));
  auto* explain = f->findChildWindow("ExpWClass");
  ASSERT_NE(explain, nullptr);
  EXPECT_EQ(f->findMdiChild("ExpWClass")->windowTitle(), "Explain Finding");
  auto* list = explain->findChild<QListWidget*>();
  ASSERT_GT(list->count(), 3);
  EXPECT_TRUE(list->item(0)->text().startsWith("<<") && list->item(0)->text().contains("pressure-like"))
      << list->item(0)->text().toStdString();
  EXPECT_TRUE(list->item(3)->text().contains("acute myocardial infarction")) << list->item(3)->text().toStdString();
  // A second request only says so.
  SeenMessage seen;
  {
    ModalScript script;
    script.message(QMessageBox::Ok, &seen);
    f->command(401);
    EXPECT_TRUE(script.waitFinished());
  }
  EXPECT_EQ(seen.text, "Please close previous explain window before opening a new one.");

  auto* diff = qobject_cast<DifferentialWindow*>(f->findChildWindow("DiffWClass"));
  EXPECT_FALSE(f->action(403)->isEnabled());
  diff->list(0)->setCurrentIndex(diff->list(0)->model()->index(0, 0));
  EXPECT_TRUE(f->action(403)->isEnabled());
  ASSERT_TRUE(f->command(403));
  ASSERT_NE(f->findMdiChild("WhyWClass"), nullptr);
  EXPECT_EQ(f->findMdiChild("WhyWClass")->windowTitle(), "acute myocardial infarction");
  EXPECT_GT(f->findChildWindow("WhyWClass")->findChild<QListWidget*>()->count(), 0);

  // Print with an explanation on top is not possible.
  f->bringToTop(f->findMdiChild("ExpWClass"));
  ModalScript script;
  script.message(QMessageBox::Ok, &seen);
  f->command(108);
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(seen.caption, "Sorry.");
}

TEST(Consultation, TheDifferentialSwitchesLayoutsAndShowsChanges) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  MainFrame* f = p.program->frame();
  Session& s = p.program->session();
  auto* diff = qobject_cast<DifferentialWindow*>(f->findChildWindow("DiffWClass"));
  QWidget* options = diff->findChild<QWidget*>("DIFFOPTS");
  QTest::mouseClick(options, Qt::LeftButton, {}, QPoint(20, 8));
  EXPECT_EQ(s.differential.layout, 1);
  EXPECT_TRUE(diff->list(1)->isVisibleTo(diff));
  EXPECT_FALSE(diff->list(0)->isVisibleTo(diff));
  QTest::mouseClick(options, Qt::LeftButton, {}, QPoint(40, 8));
  EXPECT_EQ(s.differential.layout, 2);
  EXPECT_TRUE(diff->list(0)->isVisibleTo(diff));
  EXPECT_TRUE(diff->list(2)->isVisibleTo(diff));
  auto* box = control<QCheckBox>(diff, 3006);
  box->click();
  EXPECT_TRUE(s.differential.showChanges);
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(lineTexts(diff->list(0)).front().contains("(")) << lineTexts(diff->list(0)).front().toStdString();
}

TEST(Consultation, CommentsAreKeptAndTheSavePromptGuardsTheCase) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  MainFrame* f = p.program->frame();
  Session& s = p.program->session();
  ASSERT_TRUE(f->command(310));
  QMdiSubWindow* com = f->findMdiChild("ComWClass");
  ASSERT_NE(com, nullptr);
  EXPECT_EQ(com->windowTitle(), "Case Comments");
  auto* edit = com->widget()->findChild<QPlainTextEdit*>();
  edit->setPlainText("seen in clinic");
  com->close();
  QApplication::processEvents();
  EXPECT_EQ(s.caseRecord.commentLength, 15);
  EXPECT_STREQ(reinterpret_cast<const char*>(s.work.comment), "seen in clinic");

  SeenMessage seen;
  {
    ModalScript script;
    script.message(QMessageBox::Cancel, &seen);
    EXPECT_TRUE(f->command(104));
    EXPECT_TRUE(script.waitFinished());
  }
  EXPECT_EQ(seen.caption, "Caution");
  EXPECT_EQ(seen.text, "Do you want to save this case before closing?");
  EXPECT_EQ(s.mode.menuState, 2);
  EXPECT_NE(f->findMdiChild("DiffWClass"), nullptr);
  {
    ModalScript script;
    script.message(QMessageBox::No);
    EXPECT_TRUE(f->command(104));
    EXPECT_TRUE(script.waitFinished());
  }
  QApplication::processEvents();
  EXPECT_EQ(s.mode.menuState, 1);
  EXPECT_TRUE(f->mdi()->subWindowList().isEmpty());
  EXPECT_FALSE(s.caseRecord.modified);
}

TEST(Consultation, ToSimulationWithAnOpenCaseAlwaysAsks) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  MainFrame* f = p.program->frame();
  Session& s = p.program->session();
  s.caseRecord.modified = false;
  SeenMessage seen;
  ModalScript script;
  script.message(QMessageBox::No, &seen);
  EXPECT_TRUE(f->command(101));
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(seen.caption, "Caution");
  EXPECT_TRUE(s.caseRecord.simulation);
  EXPECT_EQ(s.mode.menuState, 1);
}

TEST(Consultation, ExitWithAModifiedCaseAsksAndCancelKeepsTheProgram) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  MainFrame* f = p.program->frame();
  ModalScript script;
  script.message(QMessageBox::Cancel);
  EXPECT_TRUE(f->command(107));
  EXPECT_TRUE(script.waitFinished());
  EXPECT_TRUE(f->isVisible());
  p.program->session().caseRecord.modified = false;
}

}  // namespace
}  // namespace zorad::test

namespace zorad::test {
namespace {

TEST(Consultation, SavedClosedAndReopenedTheCaseGivesTheSameDifferential) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  MainFrame* f = p.program->frame();
  Session& s = p.program->session();
  auto* diff = qobject_cast<DifferentialWindow*>(f->findChildWindow("DiffWClass"));
  const QStringList before = lineTexts(diff->list(0));
  const QStringList dataBefore = lineTexts(qobject_cast<PatientDataWindow*>(f->findChildWindow("HstListWClass"))->list());
  {
    ModalScript script;
    script.expect("SAVE_AS", [](QWidget* d) {
      EXPECT_EQ(control<QLabel>(d, 45)->text(), ".CON");
      EXPECT_TRUE(control<QCheckBox>(d, 46)->isVisibleTo(d));
      control<QLineEdit>(d, 41)->setText("my case.con");
      clickLater(d, 1);
    });
    EXPECT_TRUE(f->command(105));
    EXPECT_TRUE(script.waitFinished());
  }
  EXPECT_TRUE(std::filesystem::exists(p.home.path() / "my_case.CON"));
  EXPECT_FALSE(s.caseRecord.modified);
  EXPECT_TRUE(f->command(104));  // nothing unsaved: no question
  QApplication::processEvents();
  EXPECT_EQ(s.mode.menuState, 1);
  {
    ModalScript script;
    script.expect("OPEN", [](QWidget* d) {
      auto* list = control<QListWidget>(d, 44);
      EXPECT_FALSE(list->findItems("my_case.CON", Qt::MatchExactly).isEmpty());
      control<QLineEdit>(d, 41)->setText("my_case.CON");
      clickLater(d, 1);
    });
    EXPECT_TRUE(f->command(103));
    EXPECT_TRUE(script.waitFinished());
  }
  EXPECT_EQ(s.mode.menuState, 2);
  diff = qobject_cast<DifferentialWindow*>(f->findChildWindow("DiffWClass"));
  ASSERT_NE(diff, nullptr);
  EXPECT_EQ(lineTexts(diff->list(0)), before);
  EXPECT_EQ(lineTexts(qobject_cast<PatientDataWindow*>(f->findChildWindow("HstListWClass"))->list()), dataBefore);
  // Save again: the file exists, and Cancel in the question saves nothing.
  s.caseRecord.modified = true;
  {
    ModalScript script;
    script.click("FILE_EXISTS", 2);
    EXPECT_TRUE(f->command(105));
    EXPECT_TRUE(script.waitFinished());
  }
  EXPECT_TRUE(s.caseRecord.modified);
  s.caseRecord.modified = false;
}

TEST(Consultation, MostUsefulInformationOffersFindingsToAnswer) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  MainFrame* f = p.program->frame();
  Session& s = p.program->session();
  const int before = caseFindings(s).count;
  QString caption;
  ModalScript script;
  script.expect("BESTINFO", [&caption](QWidget* d) {
    caption = d->windowTitle();
    auto* list = control<SelectionListView>(d, 101);
    ASSERT_GT(list->model()->rowCount(), 0);
    list->setCurrentIndex(list->model()->index(0, 0));
    const SelectionLine& l = list->linesModel()->line(0);
    if (l.numeric()) {
      QTest::keyClick(list, Qt::Key_Space);
      QTest::keyClicks(list->valueEdit(), "1");
      QTest::keyClick(list->valueEdit(), Qt::Key_Return);
    } else {
      QTest::keyClick(list, Qt::Key_N);
    }
    clickLater(d, 1);
  });
  // After the first answers, leave the next offer with Exit.
  script.click("BESTINFO", 2);
  EXPECT_TRUE(f->command(303));
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(caption, "Most Useful Information");
  EXPECT_GT(caseFindings(s).count, before);
}

}  // namespace
}  // namespace zorad::test

namespace zorad::test {
namespace {

TEST(Consultation, FindingsEnterThroughTheHierarchyToo) {
  StartedProgram p(false);
  Session& s = p.program->session();
  QStringList categories, level;
  ModalScript script;
  script.click("STARTUP", 101)
      .expect("PATIENT_NAME",
              [](QWidget* d) {
                control<QLineEdit>(d, 102)->setText("Walked");
                clickLater(d, 1);
              })
      .click("SEARCHFIND", 3)
      .expect("HIER_FIND",
              [&](QWidget* d) {
                auto* list = control<SelectionListView>(d, 106);
                categories = lineTexts(list);
                const int row = static_cast<int>(categories.indexOf("PRESENTING SYMPTOMS"));
                ASSERT_GE(row, 0) << categories.join("|").toStdString();
                list->setCurrentIndex(list->model()->index(row, 0));
                QTest::keyClick(list, Qt::Key_Right);
                level = lineTexts(list);
                answerLine(d, "diaphoresis", Qt::Key_Y, {}, 106);
                clickLater(d, 101);
              })
      .expect("CH_COM_TEXT", [](QWidget* d) {
        control<QLineEdit>(d, 101)->setText("sweating at night");
        clickLater(d, 1);
      });
  ASSERT_TRUE(p.program->runStartupDialog());
  ASSERT_TRUE(script.finished());
  EXPECT_TRUE(level.join("|").contains("chest pain")) << level.join("|").toStdString();
  EXPECT_EQ(s.mode.menuState, 2);
  EXPECT_EQ(s.caseRecord.chiefComplaintText, "sweating at night");
  bool found = false;
  for (int i = 0; i < caseFindings(s).count; ++i)
    if (getDescription(s, caseFindings(s).codeIndexAt(i)) == "diaphoresis") found = caseFindings(s).classAt(i) == AnswerClass::Yes;
  EXPECT_TRUE(found);
  EXPECT_TRUE(s.selection.hierarchicalMode);  // remembered for the next entry
}

}  // namespace
}  // namespace zorad::test
