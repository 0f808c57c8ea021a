// A consultation through the real windows: New from the start-up dialog (name, age, sex, the
// chief complaint by keyword, answers in SELECTDATA), the differential and patient windows,
// more findings with a value, both explanations, the comments, and the save prompt on Close;
// best information refreshing the windows between answers, and the minimal differential with
// its windows, its cancel and its restore before a save or close.
#include <filesystem>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "case/differential.h"
#include "inference/propagation.h"
#include "kb/descriptions.h"
#include "case/ui/differential_window.h"
#include "app/ui/main_frame.h"
#include "case/ui/patient_windows.h"
#include "app/session.h"
#include "lexicon/ui/selection_list.h"
#include "program/tests/ui_test_support.h"
#include "platform/ui/window_classes.h"

namespace zorad::test {
namespace {

// The first line of an answer list that takes an answer.
int firstAnswerable(SelectionListView* list) {
  for (int row = 0; row < list->model()->rowCount(); ++row)
    if (list->linesModel()->line(row).changeable()) return row;
  ADD_FAILURE() << "no line takes an answer: " << lineTexts(list).join("|").toStdString();
  return 0;
}

// Answers the first offered line: no, or a value of 1 for a numeric line.
void answerFirstOffer(QWidget* d) {
  auto* list = control<SelectionListView>(d, 101);
  ASSERT_GT(list->model()->rowCount(), 0);
  const int row = firstAnswerable(list);
  clickRow(list, row);
  if (list->linesModel()->line(row).numeric()) {
    press(list, Qt::Key_Space);
    QTest::keyClicks(list->valueEdit(), "1");
    press(list->valueEdit(), Qt::Key_Return);
  } else {
    QTest::keyClick(list, Qt::Key_N);
  }
  clickLater(d, 1);
}

// Runs a command that shows a message box, answered with the button; the box seen.
SeenMessage commandMessage(MainFrame* f, int command, QMessageBox::StandardButton press) {
  SeenMessage seen;
  ModalScript script;
  script.message(press, &seen);
  EXPECT_TRUE(f->command(command));
  EXPECT_TRUE(script.waitFinished());
  return seen;
}

TEST(Consultation, NewCaseOpensTheDifferentialAndThePatientWindows) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  Session& s = p.program->session();
  MainFrame* f = p.program->frame();
  EXPECT_EQ(s.mode.menuState, MenuState::consultation);
  EXPECT_EQ(s.caseRecord.patientName, "Test Patient");
  EXPECT_EQ(s.caseRecord.chiefComplaintText, "chest pain;");
  auto* diff = qobject_cast<DifferentialWindow*>(f->findChildWindow(wclass::differential));
  ASSERT_NE(diff, nullptr);
  EXPECT_EQ(f->findMdiChild(wclass::differential)->windowTitle(), "Differential Diagnosis");
  EXPECT_EQ(f->findMdiChild(wclass::differential)->geometry().x(), 2);
  EXPECT_EQ(f->findMdiChild(wclass::differential)->width(), 258);
  const QStringList diseases = lineTexts(diff->list(0));
  ASSERT_FALSE(diseases.isEmpty());
  EXPECT_TRUE(diseases.front().contains("acute myocardial infarction")) << diseases.join("|").toStdString();

  auto* info = qobject_cast<PatientInfoWindow*>(f->findChildWindow(wclass::patientInfo));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(f->findMdiChild(wclass::patientInfo)->geometry().topLeft(), QPoint(260, 0));
  EXPECT_EQ(lineTexts(info->list()).mid(0, 3), (QStringList{"Name: Test Patient", "Age: 62", "Sex: Male"}));
  auto* data = qobject_cast<PatientDataWindow*>(f->findChildWindow(wclass::patientData));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(f->findMdiChild(wclass::patientData)->windowTitle(), "Patient Data:");
  const QStringList lines = lineTexts(data->list());
  EXPECT_TRUE(lines.contains("          chest pain, pressure-like")) << lines.join("|").toStdString();
  EXPECT_TRUE(lines.join("|").contains("not pleuritic") || lines.join("|").contains("no chest pain, pleuritic"))
      << lines.join("|").toStdString();
  // The consultation menu with its disabled commands.
  EXPECT_FALSE(f->action(cmd::newCase)->isEnabled());
  EXPECT_FALSE(f->action(cmd::explainFinding)->isEnabled());
  EXPECT_FALSE(f->action(cmd::explainDisease)->isEnabled());
  EXPECT_TRUE(f->action(cmd::showDifferential)->isEnabled());
}

// The patient dialog says how it reads an age that is not a plain number (the case keeps that
// number), and a long name leaves the information window's rows, the charge line too, in view.
TEST(Consultation, ThePatientDialogSaysHowItReadsTheAgeAndALongNameHidesNoRow) {
  StartedProgram p(false);
  Session& s = p.program->session();
  const QString longName = QString("Maximiliana Theodora Konstantinopoulou-Wetherington ").repeated(4).trimmed();
  QStringList notes;
  ModalScript script;
  script.click("STARTUP", 101)
      .expect("PATIENT_NAME",
              [&](QWidget* d) {
                // No early return: the case goes on to its end whatever the note says.
                auto* note = control<QLabel>(d, 111);
                EXPECT_NE(note, nullptr) << "no note beside the age";
                const struct {
                  const char* typed;
                  const char* note;
                } cases[] = {{"56", ""}, {"abc", "Not a number: taken as 0."}, {"12ab", "Not a number: taken as 12."},
                             {"", "No age: taken as 0."}, {"abc", "Not a number: taken as 0."}};
                for (const auto& c : cases) {
                  typeInto(control<QLineEdit>(d, 105), c.typed);
                  EXPECT_EQ(note && note->isVisible() ? note->text() : QString(), c.note) << c.typed;
                }
                typeInto(control<QLineEdit>(d, 102), longName);
                clickLater(d, 1);
              })
      .expect("SEARCHFIND",
              [](QWidget* d) {
                typeInto(control<QLineEdit>(d, 102), "chest pain");
                clickLater(d, 1);
              })
      .expect("SELECTDATA", [](QWidget* d) {
        answerLine(d, "chest pain", Qt::Key_Y);
        clickLater(d, 1);
      });
  ASSERT_TRUE(p.program->runStartupDialog());
  ASSERT_TRUE(script.finished());
  EXPECT_EQ(s.caseRecord.age, 0) << "the stored age is what the dialog said";
  MainFrame* f = p.program->frame();
  auto* info = qobject_cast<PatientInfoWindow*>(f->findChildWindow(wclass::patientInfo));
  ASSERT_NE(info, nullptr);
  QListView* list = info->list();
  const int rows = list->model()->rowCount();
  ASSERT_GT(rows, 3);
  EXPECT_TRUE(list->model()->index(rows - 1, 0).data().toString().startsWith("(Cumulative charge"));
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
  for (int row = 0; row < rows; ++row)
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 0))))
        << "row " << row << " is out of view: " << list->model()->index(row, 0).data().toString().toStdString();
  EXPECT_EQ(list->model()->index(0, 0).data(Qt::ToolTipRole).toString(), "Name: " + longName);
  s.caseRecord.modified = false;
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
                typeInto(control<QLineEdit>(d, 102), "troponin");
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
        typeInto(list->valueEdit(), "2.5");
        press(list->valueEdit(), Qt::Key_Return);
        EXPECT_EQ(list->linesModel()->line(list->currentIndex().row()).state, linestate::value);
        clickLater(d, 1);
      });
  EXPECT_TRUE(f->command(cmd::addPatientData));
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(bad.text, kBadNumber);
  bool found = false;
  for (int i = 0; i < caseFindings(s).count; ++i) {
    const FindingEntry e = caseFindings(s).at(i);
    if (e.cls() == AnswerClass::Value && e.value == 2.5f) found = true;
  }
  EXPECT_TRUE(found);
  auto* data = qobject_cast<PatientDataWindow*>(f->findChildWindow(wclass::patientData));
  EXPECT_TRUE(lineTexts(data->list()).join("|").contains("2.5")) << lineTexts(data->list()).join("|").toStdString();
}

TEST(Consultation, BothExplanationsOpenOnceFromTheirSelections) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  MainFrame* f = p.program->frame();
  auto* data = qobject_cast<PatientDataWindow*>(f->findChildWindow(wclass::patientData));
  const QStringList lines = lineTexts(data->list());
  const int row = static_cast<int>(lines.indexOf("          chest pain, pressure-like"));
  ASSERT_GE(row, 0);
  data->list()->setCurrentIndex(data->list()->model()->index(row, 0));
  EXPECT_TRUE(f->action(cmd::explainFinding)->isEnabled());
  EXPECT_TRUE(f->action(cmd::patientData)->isEnabled());
  ASSERT_TRUE(f->command(cmd::explainFinding));
  auto* explain = f->findChildWindow(wclass::explainFinding);
  ASSERT_NE(explain, nullptr);
  EXPECT_EQ(f->findMdiChild(wclass::explainFinding)->windowTitle(), "Explain Finding");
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
    f->command(cmd::explainFinding);
    EXPECT_TRUE(script.waitFinished());
  }
  EXPECT_EQ(seen.text, "Please close previous explain window before opening a new one.");

  auto* diff = qobject_cast<DifferentialWindow*>(f->findChildWindow(wclass::differential));
  EXPECT_FALSE(f->action(cmd::explainDisease)->isEnabled());
  diff->list(0)->setCurrentIndex(diff->list(0)->model()->index(0, 0));
  EXPECT_TRUE(f->action(cmd::explainDisease)->isEnabled());
  ASSERT_TRUE(f->command(cmd::explainDisease));
  ASSERT_NE(f->findMdiChild(wclass::explainDisease), nullptr);
  EXPECT_EQ(f->findMdiChild(wclass::explainDisease)->windowTitle(), "acute myocardial infarction");
  EXPECT_GT(f->findChildWindow(wclass::explainDisease)->findChild<QListWidget*>()->count(), 0);

  // Print with an explanation on top is not possible.
  f->bringToTop(f->findMdiChild(wclass::explainFinding));
  ModalScript script;
  script.message(QMessageBox::Ok, &seen);
  f->command(cmd::print);
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(seen.caption, "Sorry.");
}

TEST(Consultation, TheDifferentialSwitchesLayoutsAndShowsChanges) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  MainFrame* f = p.program->frame();
  Session& s = p.program->session();
  auto* diff = qobject_cast<DifferentialWindow*>(f->findChildWindow(wclass::differential));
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
  ASSERT_TRUE(f->command(cmd::comments));
  QMdiSubWindow* com = f->findMdiChild(wclass::comments);
  ASSERT_NE(com, nullptr);
  EXPECT_EQ(com->windowTitle(), "Case Comments");
  auto* edit = com->widget()->findChild<QPlainTextEdit*>();
  edit->setPlainText("seen in clinic");
  com->close();
  QApplication::processEvents();
  EXPECT_EQ(s.caseRecord.commentLength, 15);
  EXPECT_STREQ(reinterpret_cast<const char*>(s.work.comment), "seen in clinic");

  SeenMessage seen;
  seen = commandMessage(f, 104, QMessageBox::Cancel);
  EXPECT_EQ(seen.caption, "Caution");
  EXPECT_EQ(seen.text, "Do you want to save this case before closing?");
  EXPECT_EQ(s.mode.menuState, MenuState::consultation);
  EXPECT_NE(f->findMdiChild(wclass::differential), nullptr);
  {
    ModalScript script;
    script.message(QMessageBox::No);
    EXPECT_TRUE(f->command(cmd::closeCase));
    EXPECT_TRUE(script.waitFinished());
  }
  QApplication::processEvents();
  EXPECT_EQ(s.mode.menuState, MenuState::base);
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
  EXPECT_TRUE(f->command(cmd::switchSide));
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(seen.caption, "Caution");
  EXPECT_TRUE(s.caseRecord.simulation);
  EXPECT_EQ(s.mode.menuState, MenuState::base);
}

TEST(Consultation, ExitWithAModifiedCaseAsksAndCancelKeepsTheProgram) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  MainFrame* f = p.program->frame();
  ModalScript script;
  script.message(QMessageBox::Cancel);
  EXPECT_TRUE(f->command(cmd::exitProgram));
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
  auto* diff = qobject_cast<DifferentialWindow*>(f->findChildWindow(wclass::differential));
  const QStringList before = lineTexts(diff->list(0));
  const QStringList dataBefore =
      lineTexts(qobject_cast<PatientDataWindow*>(f->findChildWindow(wclass::patientData))->list());
  {
    ModalScript script;
    script.expect("SAVE_AS", [](QWidget* d) {
      EXPECT_EQ(control<QLabel>(d, 45)->text(), ".CON");
      EXPECT_TRUE(control<QCheckBox>(d, 46)->isVisibleTo(d));
      typeInto(control<QLineEdit>(d, 41), "my case.con");
      clickLater(d, 1);
    });
    EXPECT_TRUE(f->command(cmd::saveCase));
    EXPECT_TRUE(script.waitFinished());
  }
  EXPECT_TRUE(std::filesystem::exists(p.home.path() / "my_case.CON"));
  EXPECT_FALSE(s.caseRecord.modified);
  EXPECT_TRUE(f->command(cmd::closeCase));  // nothing unsaved: no question
  QApplication::processEvents();
  EXPECT_EQ(s.mode.menuState, MenuState::base);
  {
    ModalScript script;
    script.expect("OPEN", [](QWidget* d) {
      auto* list = control<QListWidget>(d, 44);
      EXPECT_FALSE(list->findItems("my_case.CON", Qt::MatchExactly).isEmpty());
      typeInto(control<QLineEdit>(d, 41), "my_case.CON");
      clickLater(d, 1);
    });
    EXPECT_TRUE(f->command(cmd::openCase));
    EXPECT_TRUE(script.waitFinished());
  }
  EXPECT_EQ(s.mode.menuState, MenuState::consultation);
  diff = qobject_cast<DifferentialWindow*>(f->findChildWindow(wclass::differential));
  ASSERT_NE(diff, nullptr);
  EXPECT_EQ(lineTexts(diff->list(0)), before);
  EXPECT_EQ(lineTexts(qobject_cast<PatientDataWindow*>(f->findChildWindow(wclass::patientData))->list()), dataBefore);
  // Save again: the file exists, and Cancel in the question saves nothing.
  s.caseRecord.modified = true;
  {
    ModalScript script;
    script.click("FILE_EXISTS", 2);
    EXPECT_TRUE(f->command(cmd::saveCase));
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
  script.expect("BESTINFO", [&](QWidget* d) {
    caption = d->windowTitle();
    expectReadInContext(s, d);
    answerFirstOffer(d);
  });
  // After the first answers, leave the next offer with Exit.
  script.click("BESTINFO", 2);
  EXPECT_TRUE(f->command(cmd::mostUsefulInformation));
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
                typeInto(control<QLineEdit>(d, 102), "Walked");
                clickLater(d, 1);
              })
      .click("SEARCHFIND", 3)
      .expect("HIER_FIND",
              [&](QWidget* d) {
                auto* list = control<SelectionListView>(d, 106);
                categories = lineTexts(list);
                const int row = static_cast<int>(categories.indexOf("PRESENTING SYMPTOMS"));
                ASSERT_GE(row, 0) << categories.join("|").toStdString();
                clickRow(list, row);
                press(list, Qt::Key_Right);
                level = lineTexts(list);
                answerLine(d, "diaphoresis", Qt::Key_Y, {}, 106);
                clickLater(d, 101);
              })
      .expect("CH_COM_TEXT", [](QWidget* d) {
        typeInto(control<QLineEdit>(d, 101), "sweating at night");
        clickLater(d, 1);
      });
  ASSERT_TRUE(p.program->runStartupDialog());
  ASSERT_TRUE(script.finished());
  EXPECT_TRUE(level.join("|").contains("chest pain")) << level.join("|").toStdString();
  EXPECT_EQ(s.mode.menuState, MenuState::consultation);
  EXPECT_EQ(s.caseRecord.chiefComplaintText, "sweating at night");
  bool found = false;
  for (int i = 0; i < caseFindings(s).count; ++i)
    if (getDescription(s, caseFindings(s).codeIndexAt(i)) == "diaphoresis") found = caseFindings(s).classAt(i) == AnswerClass::Yes;
  EXPECT_TRUE(found);
  EXPECT_TRUE(s.selection.hierarchicalMode);  // remembered for the next entry
}

}  // namespace
}  // namespace zorad::test

namespace zorad::test {
namespace {

QStringList patientData(MainFrame* f) {
  return lineTexts(qobject_cast<PatientDataWindow*>(f->findChildWindow(wclass::patientData))->list());
}

QStringList diseaseRows(MainFrame* f) {
  return lineTexts(qobject_cast<DifferentialWindow*>(f->findChildWindow(wclass::differential))->list(0));
}


// Enters a value through the keyword entry and SELECTDATA.
void enterValue(MainFrame* f, const QString& keyword, const QString& line, const QString& value) {
  ModalScript script;
  script
      .expect("SEARCHFIND",
              [keyword](QWidget* d) {
                typeInto(control<QLineEdit>(d, 102), keyword);
                clickLater(d, 1);
              })
      .expect("SELECTDATA", [line, value](QWidget* d) {
        answerLine(d, line, Qt::Key_Space, value);
        clickLater(d, 1);
      });
  EXPECT_TRUE(f->command(cmd::addPatientData));
  EXPECT_TRUE(script.waitFinished());
}

// Runs a command whose file dialog (SAVE_AS or OPEN) is given the name and OK.
void nameInFileDialog(MainFrame* f, int command, const QString& dialog, const QString& name) {
  ModalScript script;
  script.expect(dialog, [name](QWidget* d) {
    typeInto(control<QLineEdit>(d, 41), name);
    clickLater(d, 1);
  });
  EXPECT_TRUE(f->command(command));
  EXPECT_TRUE(script.waitFinished());
}

// A consultation from best information to the minimal differential and back, saved and reopened:
// every window shows the case as the core holds it at each turn.
TEST(Consultation, BestInformationThenTheMinimalDifferentialRestoredSavedAndReopened) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  MainFrame* f = p.program->frame();
  Session& s = p.program->session();

  // Best information: the windows show each batch of answers before the next offer.
  QStringList dataAtFirstOffer, dataAtSecondOffer;
  {
    ModalScript script;
    script
        .expect("BESTINFO",
                [&](QWidget* d) {
                  dataAtFirstOffer = patientData(f);
                  answerFirstOffer(d);
                })
        .expect("BESTINFO", [&](QWidget* d) {
          dataAtSecondOffer = patientData(f);
          clickLater(d, 2);
        });
    EXPECT_TRUE(f->command(cmd::mostUsefulInformation));
    EXPECT_TRUE(script.waitFinished());
  }
  EXPECT_NE(dataAtSecondOffer, dataAtFirstOffer) << "the patient data was not refreshed between the answers";
  EXPECT_EQ(patientData(f), dataAtSecondOffer);
  // A fast heart rate, which the infarction does not explain.
  enterValue(f, "heart rate", "heart rate", "104");

  const QStringList diseasesBefore = diseaseRows(f);
  const QStringList dataBefore = patientData(f);
  const float chargeBefore = s.caseRecord.testCharge;
  QMdiSubWindow* diff = f->findMdiChild(wclass::differential);
  const QRect diffPlace = diff->geometry();

  // One step: the minimal window takes the top of the left column, the differential moves below.
  ASSERT_TRUE(f->command(cmd::proposeMinimal));
  QMdiSubWindow* pmm = f->findMdiChild(wclass::minimal);
  ASSERT_NE(pmm, nullptr);
  EXPECT_EQ(pmm->geometry(), QRect(2, 0, 258, 139));
  EXPECT_EQ(diff->geometry().top(), 140);
  EXPECT_EQ(diff->geometry().bottom(), diffPlace.bottom());
  auto* list = control<QListView>(pmm->widget(), 3007);
  ASSERT_NE(list, nullptr);
  QStringList rows = lineTexts(list);
  ASSERT_EQ(rows.size(), 2) << rows.join("|").toStdString();
  EXPECT_EQ(rows[0], "explaining removed findings:");
  EXPECT_TRUE(rows[1].contains("acute myocardial infarction")) << rows[1].toStdString();
  EXPECT_FALSE(diseaseRows(f).join("|").contains("acute myocardial infarction"));
  EXPECT_EQ(f->findMdiChild(wclass::patientData)->windowTitle(), "Remaining Data:");
  for (int c : {cmd::patientData, cmd::addPatientData, cmd::mostUsefulInformation, cmd::mostUsefulHistory,
                cmd::mostUsefulPhysicalExam, cmd::mostUsefulTest, cmd::hypothesisDataEntry, cmd::selectHypothesis,
                cmd::showExplained, cmd::showRemaining})
    EXPECT_FALSE(f->action(c)->isEnabled()) << c;
  EXPECT_TRUE(f->action(cmd::restoreMinimal)->isEnabled());
  EXPECT_EQ(f->findMdiChild(wclass::cancel), nullptr);  // only while the steps run

  // Then automatically: more diseases, until the findings or the candidates run out.
  ASSERT_TRUE(f->command(cmd::proposeMinimalAuto));
  rows = lineTexts(list);
  EXPECT_GT(rows.size(), 2) << rows.join("|").toStdString();
  EXPECT_EQ(static_cast<std::size_t>(rows.size()), s.minimal.rows.size() + 1);

  // The findings the first disease explains, then the remaining ones again.
  list->setCurrentIndex(list->model()->index(0, 0));
  EXPECT_FALSE(f->action(cmd::showExplained)->isEnabled());  // the heading explains nothing
  list->setCurrentIndex(list->model()->index(1, 0));
  ASSERT_TRUE(f->action(cmd::showExplained)->isEnabled());
  const QStringList remaining = patientData(f);
  ASSERT_TRUE(f->command(cmd::showExplained));
  EXPECT_EQ(f->findMdiChild(wclass::patientData)->windowTitle(), "Explained By: acute myocardial infarction");
  const QStringList explained = patientData(f);
  EXPECT_TRUE(explained.join("|").contains("pressure-like")) << explained.join("|").toStdString();
  EXPECT_NE(explained, remaining);
  EXPECT_TRUE(f->action(cmd::showRemaining)->isEnabled());
  ASSERT_TRUE(f->command(cmd::showRemaining));
  EXPECT_EQ(f->findMdiChild(wclass::patientData)->windowTitle(), "Remaining Data: ");
  EXPECT_EQ(patientData(f), remaining);
  EXPECT_FALSE(f->action(cmd::showRemaining)->isEnabled());
  // Enter on a row shows its findings, as a double click does.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(f->findMdiChild(wclass::patientData)->windowTitle(), "Explained By: acute myocardial infarction");
  ASSERT_TRUE(f->command(cmd::showRemaining));
  const QPoint at = list->visualRect(list->model()->index(1, 0)).center();
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(f->findMdiChild(wclass::patientData)->windowTitle(), "Explained By: acute myocardial infarction");

  // Restore: everything as it was before the first step.
  ASSERT_TRUE(f->command(cmd::restoreMinimal));
  QApplication::processEvents();
  EXPECT_EQ(f->findMdiChild(wclass::minimal), nullptr);
  EXPECT_FALSE(s.caseRecord.minimalDifferentialActive);
  EXPECT_EQ(diff->geometry(), diffPlace);
  EXPECT_EQ(diseaseRows(f), diseasesBefore);
  EXPECT_EQ(patientData(f), dataBefore);
  EXPECT_EQ(s.caseRecord.testCharge, chargeBefore);
  EXPECT_EQ(f->findMdiChild(wclass::patientData)->windowTitle(), "Patient Data: ");
  for (int c : {cmd::addPatientData, cmd::mostUsefulInformation, cmd::mostUsefulHistory, cmd::mostUsefulPhysicalExam,
                cmd::mostUsefulTest, cmd::hypothesisDataEntry, cmd::selectHypothesis})
    EXPECT_TRUE(f->action(c)->isEnabled()) << c;
  for (int c : {cmd::restoreMinimal, cmd::showExplained, cmd::showRemaining})
    EXPECT_FALSE(f->action(c)->isEnabled()) << c;

  // Saved while the minimal differential shows: the whole case is saved.
  ASSERT_TRUE(f->command(cmd::proposeMinimal));
  ASSERT_TRUE(s.caseRecord.minimalDifferentialActive);
  nameInFileDialog(f, 105, "SAVE_AS", "minimal");
  QApplication::processEvents();
  EXPECT_FALSE(s.caseRecord.minimalDifferentialActive);
  EXPECT_EQ(f->findMdiChild(wclass::minimal), nullptr);
  EXPECT_EQ(diseaseRows(f), diseasesBefore);
  ASSERT_TRUE(std::filesystem::exists(p.home.path() / "minimal.CON"));

  // Closed while it shows, then reopened: the same differential.
  ASSERT_TRUE(f->command(cmd::proposeMinimal));
  EXPECT_TRUE(f->command(cmd::closeCase));  // saved just now: no question
  QApplication::processEvents();
  EXPECT_EQ(s.mode.menuState, MenuState::base);
  EXPECT_FALSE(s.caseRecord.minimalDifferentialActive);
  nameInFileDialog(f, 103, "OPEN", "minimal.CON");
  ASSERT_EQ(s.mode.menuState, MenuState::consultation);
  EXPECT_EQ(diseaseRows(f), diseasesBefore);
  EXPECT_EQ(patientData(f), dataBefore);
}

TEST(Consultation, TheMinimalDifferentialNeedsTheDifferentialAndEscapeCancelsItsSteps) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  MainFrame* f = p.program->frame();
  Session& s = p.program->session();
  enterValue(f, "heart rate", "heart rate", "104");
  const QStringList diseasesBefore = diseaseRows(f);
  const QStringList dataBefore = patientData(f);

  // Escape while the steps run: the cancel window shows at the top right, the case comes back.
  bool cancelShown = false;
  QTimer::singleShot(0, f, [&] {
    QMdiSubWindow* c = f->findMdiChild(wclass::cancel);
    cancelShown = c && c->geometry() == QRect(f->mdi()->viewport()->width() - 75, 0, 75, 75) &&
                  qobject_cast<QLabel*>(c->widget())->text() == "PRESS ESCAPE TO CANCEL";
    QTest::keyClick(f, Qt::Key_Escape);
  });
  ASSERT_TRUE(f->command(cmd::proposeMinimalAuto));
  QApplication::processEvents();
  EXPECT_TRUE(cancelShown);
  EXPECT_EQ(f->findMdiChild(wclass::cancel), nullptr);
  EXPECT_FALSE(s.caseRecord.minimalDifferentialActive);
  EXPECT_EQ(f->findMdiChild(wclass::minimal), nullptr);
  EXPECT_EQ(diseaseRows(f), diseasesBefore);
  EXPECT_EQ(patientData(f), dataBefore);
  EXPECT_TRUE(f->action(cmd::addPatientData)->isEnabled());

  // A disease chosen in the differential is the one step, whichever command runs.
  auto* diff = qobject_cast<DifferentialWindow*>(f->findChildWindow(wclass::differential));
  ASSERT_GE(diseasesBefore.size(), 2) << diseasesBefore.join("|").toStdString();
  diff->list(0)->setCurrentIndex(diff->list(0)->model()->index(1, 0));
  ASSERT_TRUE(f->command(cmd::proposeMinimalAuto));
  QStringList rows = lineTexts(control<QListView>(f->findChildWindow(wclass::minimal), 3007));
  ASSERT_EQ(rows.size(), 2) << rows.join("|").toStdString();
  EXPECT_TRUE(rows[1].endsWith(diseasesBefore[1].mid(5).trimmed())) << rows[1].toStdString();
  ASSERT_TRUE(f->command(cmd::restoreMinimal));
  EXPECT_EQ(diseaseRows(f), diseasesBefore);

  // Closing the minimal window restores the case too.
  ASSERT_TRUE(f->command(cmd::proposeMinimal));
  f->findMdiChild(wclass::minimal)->close();
  QApplication::processEvents();
  EXPECT_FALSE(s.caseRecord.minimalDifferentialActive);
  EXPECT_EQ(f->findMdiChild(wclass::minimal), nullptr);
  EXPECT_EQ(f->findMdiChild(wclass::differential)->geometry().top(), 0);
  EXPECT_EQ(diseaseRows(f), diseasesBefore);

  // Without the differential window: the message, and no minimal window.
  f->findMdiChild(wclass::differential)->close();
  QApplication::processEvents();
  SeenMessage seen;
  seen = commandMessage(f, 404, QMessageBox::Ok);
  EXPECT_EQ(seen.text, "Please bring up the Differential Window before selecting this function.");
  EXPECT_EQ(f->findMdiChild(wclass::minimal), nullptr);
  EXPECT_FALSE(s.caseRecord.minimalDifferentialActive);
  s.caseRecord.modified = false;
}

// Saving over a case file marked read-only asks first: No leaves the file and the case unsaved,
// Yes saves over it.
TEST(Consultation, SavingOverAReadOnlyCaseFileAsks) {
  StartedProgram p(false);
  beginChestPainCase(*p.program);
  MainFrame* f = p.program->frame();
  Session& s = p.program->session();
  {
    ModalScript script;
    script.expect("SAVE_AS", [](QWidget* d) {
      typeInto(control<QLineEdit>(d, 41), "locked");
      clickLater(d, 1);
    });
    EXPECT_TRUE(f->command(cmd::saveCaseAs));
    EXPECT_TRUE(script.waitFinished());
  }
  const auto path = p.home.path() / "locked.CON";
  ASSERT_TRUE(std::filesystem::exists(path));
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  const Bytes before = readBytes(path);
  for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
    s.caseRecord.age = 63;
    s.caseRecord.modified = true;
    SeenMessage seen;
    ModalScript script;
    script.click("FILE_EXISTS", 1).message(answer, &seen);
    f->command(cmd::saveCase);
    EXPECT_TRUE(script.waitFinished());
    EXPECT_EQ(seen.text.toStdString(), "locked.CON is read-only. Save over it?");
    EXPECT_EQ(s.caseRecord.modified, answer == QMessageBox::No);
    EXPECT_EQ(readBytes(path) == before, answer == QMessageBox::No);
  }
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  s.caseRecord.modified = false;
}

}  // namespace
}  // namespace zorad::test
