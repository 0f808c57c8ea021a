// A simulation through the real windows, on the sample knowledge base with a fixed seed: New on
// the simulation side (the method dialog, a category and a disease, the start dialogs), a request
// in pre-hypothesis mode, the switch to the scoring layout, a hypothesis from the picker, scored
// requests with a suggestion and an explained score, a save, a reopen that goes on where it
// stopped, and the congratulations.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/session.h"
#include "case/differential.h"
#include "app/ui/main_frame.h"
#include "kb/random_source.h"
#include "lexicon/ui/selection_list.h"
#include "program/tests/ui_test_support.h"
#include "sim/data_requests.h"
#include "sim/saved_simulation.h"
#include "sim/ui/debrief_window.h"
#include "sim/ui/hypotheses_window.h"
#include "sim/ui/tests/scored_simulation.h"
#include "sim/working_hypotheses.h"
#include "platform/ui/window_classes.h"

namespace zorad::test {
namespace {

constexpr std::uint32_t kSeed = 25;  // a woman of 38 with shortness of breath

// A null list gives no rows, so a control that was not found shows up as a failed comparison
// instead of a crash.
QStringList rowsOf(QListWidget* list) {
  QStringList rows;
  for (int row = 0; list && row < list->count(); ++row) rows << list->item(row)->text();
  return rows;
}

// Requests every line of SELECTDATA (Y) and processes.
void requestAllLines(QWidget* d) {
  auto* list = control<SelectionListView>(d, 101);
  ASSERT_NE(list, nullptr);
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    clickRow(list, row);
    press(list, Qt::Key_Y);
  }
  clickLater(d, 1);
}

// The keyword entry of a data request: the words, then every line requested.
void expectRequest(ModalScript& script, const QString& words, const QString& pursued = {}) {
  script
      .expect("SEARCHFIND",
              [words, pursued](QWidget* d) {
                if (!pursued.isNull()) {
                  EXPECT_EQ(control<QLabel>(d, 109)->text(), "Your data request score(s) will be based on: " + pursued);
                }
                typeInto(control<QLineEdit>(d, 102), words);
                clickLater(d, 1);
              })
      .expect("SELECTDATA", requestAllLines);
}

struct SimulationProgram : StartedProgram {
  Session& s() { return program->session(); }
  MainFrame& frame() { return *program->frame(); }
  HypothesesWindow* hypotheses() { return HypothesesWindow::find(frame()); }
  // The scored simulation of the score history's tests, with its working-hypotheses window.
  HypothesesWindow* startScored() {
    if (!startScoredSimulation(frame())) return nullptr;
    frame().refreshCase();
    return hypotheses();
  }
  QString caption() {
    QMdiSubWindow* w = frame().findMdiChild(wclass::hypotheses);
    return w ? w->windowTitle() : QString();
  }
};

TEST(SimulationWindows, AWholeSimulationFromNewToTheCongratulationsSavedAndReopened) {
  SimulationProgram p;
  Session& s = p.s();
  MainFrame& f = p.frame();
  ASSERT_TRUE(f.command(cmd::switchSide));  // to the simulation side
  ASSERT_TRUE(s.caseRecord.simulation);
  s.random.reseed(kSeed);

  // New: a chosen disease from its category.
  QString startName, startDescription, startComplaint;
  {
    ModalScript script;
    script
        .expect("SIM_METHOD",
                [](QWidget* d) {
                  EXPECT_TRUE(control<QRadioButton>(d, 102)->isChecked());
                  setByClick(control<QRadioButton>(d, 107));
                  clickLater(d, 1);
                })
        .expect("SELECT_ONE",
                [](QWidget* d) {
                  EXPECT_EQ(control<QLabel>(d, 100)->text(), "Please select a disease category by double clicking:");
                  EXPECT_FALSE(control<QPushButton>(d, 1)->isEnabled());
                  chooseRow(control<QListWidget>(d, 101), "Cardiovascular");
                  EXPECT_TRUE(control<QPushButton>(d, 1)->isEnabled());
                  clickLater(d, 1);
                })
        .expect("SELECT_ONE",
                [](QWidget* d) {
                  EXPECT_EQ(control<QLabel>(d, 100)->text(), "Please select (double click) a disease:");
                  chooseRow(control<QListWidget>(d, 101), "congestive heart failure");
                  clickLater(d, 1);
                })
        .expect("STARTCASE", [&](QWidget* d) {
          // The welcome text stands beside the start dialog.
          auto* intro = f.findChild<QDialog*>("SIM_INTRO");
          EXPECT_TRUE(intro && intro->isVisible());
          if (intro) {
            EXPECT_EQ(control<QLabel>(intro, 106)->text(), "  WELCOME TO ZORAD'S SIMULATION MODE");
            // No word is left broken by a hyphen and a space.
            for (int id : {107, 109, 111}) {
              const QString t = control<QLabel>(intro, id)->text();
              EXPECT_FALSE(t.contains(QRegularExpression("[a-z]- [a-z]"))) << t.toStdString();
              EXPECT_FALSE(t.contains("indica ")) << t.toStdString();
            }
            EXPECT_TRUE(control<QLabel>(intro, 111)->text().contains("an indication of how your item"));
          }
          startName = control<QLabel>(d, 103)->text();
          startDescription = control<QLabel>(d, 104)->text();
          startComplaint = control<QLabel>(d, 106)->text();
          EXPECT_EQ(control<QLabel>(d, 105)->text(), "and presents with");
          clickLater(d, 1);
        });
    ASSERT_TRUE(f.command(cmd::newCase));
    ASSERT_TRUE(script.waitFinished());
  }
  EXPECT_EQ(startName.toStdString(), s.caseRecord.patientName);
  EXPECT_EQ(startDescription, QString("is female, aged %1 years").arg(s.caseRecord.age));
  EXPECT_FALSE(startComplaint.isEmpty());
  EXPECT_EQ(f.findChild<QDialog*>("SIM_INTRO"), nullptr);
  EXPECT_EQ(s.mode.menuState, MenuState::simulation);

  // Pre-hypothesis mode: the threshold text and Request Data.
  ASSERT_NE(p.hypotheses(), nullptr);
  EXPECT_FALSE(p.hypotheses()->scoringLayout());
  EXPECT_EQ(p.caption(), "Pre-Hypothesis Mode");
  EXPECT_EQ(f.findMdiChild(wclass::hypotheses)->geometry(), QRect(1, 2, 254, 262));
  EXPECT_TRUE(control<QLabel>(p.hypotheses(), 201)->text().endsWith("exceeds 5%."));
  EXPECT_EQ(f.findMdiChild(wclass::differential), nullptr);  // the program's differential stays hidden
  {
    SeenMessage scoring;
    ModalScript script;
    expectRequest(script, "orthopnea; leg edema");
    script
        .expect("SHOWRESULTS",
                [](QWidget* d) {
                  const QStringList rows = rowsOf(control<QListWidget>(d, 101));
                  EXPECT_TRUE(rows.join("|").contains("Yes---")) << rows.join("|").toStdString();
                  // Nothing is scored before a hypothesis.
                  EXPECT_FALSE(control<QPushButton>(d, 2)->isVisible());
                  EXPECT_FALSE(rows.join("|").contains("%)"));
                  clickLater(d, 1);
                })
        .message(QMessageBox::Ok, &scoring);
    clickLater(p.hypotheses(), 202);
    ASSERT_TRUE(script.waitFinished());
    EXPECT_EQ(scoring.text, "Zorad will now start scoring your hypothesis and data selections.");
  }
  QApplication::processEvents();
  ASSERT_NE(p.hypotheses(), nullptr);
  EXPECT_TRUE(p.hypotheses()->scoringLayout());
  EXPECT_EQ(p.caption(), "Working Hypotheses");
  EXPECT_EQ(f.findMdiChild(wclass::hypotheses)->geometry(), QRect(1, 2, 254, 390));
  EXPECT_EQ(rowsOf(p.hypotheses()->list()), QStringList{"To add hypothesis, click \"Add New Hyp\""});
  EXPECT_FALSE(f.action(cmd::showScores)->isEnabled());

  // A hypothesis from the picker, by keyword.
  {
    ModalScript script;
    script.expect("BROWSE", [](QWidget* d) {
      typeInto(control<QLineEdit>(d, 103), "heart failure");  // typing switches to keyword mode
      click(control<QPushButton>(d, 1));
      EXPECT_TRUE(control<QLabel>(d, 102)->text().startsWith("Found: "));
      chooseRow(control<QListWidget>(d, 108), "congestive heart failure");
      clickLater(d, 104);
    });
    clickLater(p.hypotheses(), 102);
    ASSERT_TRUE(script.waitFinished());
  }
  EXPECT_EQ(rowsOf(p.hypotheses()->list()), QStringList{"congestive heart failure"});
  EXPECT_TRUE(control<QLabel>(p.hypotheses(), 106)->text().startsWith("Score of hypothesis at top of list: "));

  // A scored request for it, with the explanation of its score.
  {
    ModalScript script;
    expectRequest(script, "cough", "congestive heart failure");
    script
        .expect("SHOWRESULTS",
                [](QWidget* d) {
                  const QStringList rows = rowsOf(control<QListWidget>(d, 101));
                  EXPECT_TRUE(rows.join("|").contains("%)") || rows.join("|").contains("CNFRM") ||
                              rows.join("|").contains("REDNT"))
                      << rows.join("|").toStdString();
                  EXPECT_TRUE(control<QPushButton>(d, 104)->isVisible());
                  clickLater(d, 104);
                })
        .expect("S_EXPLAINSCORE",
                [](QWidget* d) {
                  EXPECT_EQ(control<QLabel>(d, 3)->text(), "congestive heart failure");
                  // The evidence as a whole percentage, the program's item by name, charges in dollars.
                  EXPECT_TRUE(QRegularExpression("^\\d{1,3}%$").match(control<QLabel>(d, 7)->text()).hasMatch())
                      << control<QLabel>(d, 7)->text().toStdString();
                  EXPECT_FALSE(control<QLabel>(d, 13)->text().isEmpty());
                  EXPECT_FALSE(control<QLabel>(d, 13)->text().contains("==="));
                  EXPECT_TRUE(control<QLabel>(d, 10)->text().startsWith("$"));
                  clickLater(d, 1);
                })
        .click("SHOWRESULTS", 1);
    p.hypotheses()->list()->setCurrentRow(0);
    p.hypotheses()->requestData(0);
    ASSERT_TRUE(script.waitFinished());
  }
  EXPECT_TRUE(f.action(cmd::showScores)->isEnabled());

  // Another with a suggestion: the suggested findings come first, and the button goes.
  {
    ModalScript script;
    expectRequest(script, "electrocardiogram");
    script
        .expect("SHOWRESULTS",
                [](QWidget* d) {
                  EXPECT_TRUE(control<QPushButton>(d, 2)->isVisible());
                  clickLater(d, 2);
                })
        .expect("SHOWRESULTS", [](QWidget* d) {
          EXPECT_FALSE(control<QPushButton>(d, 2)->isVisible());
          EXPECT_TRUE(rowsOf(control<QListWidget>(d, 101)).front().contains("ZORAD"))
              << rowsOf(control<QListWidget>(d, 101)).join("|").toStdString();
          clickLater(d, 1);
        });
    p.hypotheses()->requestData(0);
    ASSERT_TRUE(script.waitFinished());
  }
  // The charge the case has run up (the electrocardiogram at least) stands under the list.
  EXPECT_GE(s.caseRecord.testCharge, 50.0f);
  EXPECT_EQ(p.hypotheses()->chargeLabel()->text().toStdString(), cumulativeChargeText(s));
  // Beside it the questions asked so far: the requests of the log, counted as the debrief counts them.
  const int asked = questionsAsked(s);
  EXPECT_GE(asked, 2);
  EXPECT_EQ(p.hypotheses()->questionsLabel()->text(), QString("Questions asked: %1").arg(asked));
  const int findingsBefore = caseFindings(s).count;
  const std::string nameBefore = s.caseRecord.patientName;
  const float scoreBefore = s.simulation.hypothesisScore;

  // Saved, closed without a question, and reopened where it stopped.
  {
    ModalScript script;
    script.expect("SAVE_AS", [](QWidget* d) {
      typeInto(control<QLineEdit>(d, 41), "student");
      clickLater(d, 1);
    });
    ASSERT_TRUE(f.command(cmd::saveCaseAs));
    ASSERT_TRUE(script.waitFinished());
  }
  const std::filesystem::path saved = f.caseDirectory() / "student.SIM";
  ASSERT_TRUE(std::filesystem::exists(saved)) << saved;
  EXPECT_FALSE(s.caseRecord.modified);
  ASSERT_TRUE(f.command(cmd::closeCase));
  QApplication::processEvents();
  EXPECT_EQ(s.mode.menuState, MenuState::base);
  EXPECT_EQ(p.hypotheses(), nullptr);
  {
    ModalScript script;
    script
        .expect("OPEN",
                [](QWidget* d) {
                  typeInto(control<QLineEdit>(d, 41), "student.SIM");
                  clickLater(d, 1);
                })
        .click("STARTCASE", 1);
    ASSERT_TRUE(f.command(cmd::openCase));
    ASSERT_TRUE(script.waitFinished());
  }
  QApplication::processEvents();
  EXPECT_EQ(s.mode.menuState, MenuState::simulation);
  EXPECT_EQ(s.caseRecord.patientName, nameBefore);
  EXPECT_EQ(caseFindings(s).count, findingsBefore);
  ASSERT_NE(p.hypotheses(), nullptr);
  EXPECT_TRUE(p.hypotheses()->scoringLayout());
  EXPECT_EQ(rowsOf(p.hypotheses()->list()), QStringList{"congestive heart failure"});
  EXPECT_FLOAT_EQ(s.simulation.hypothesisScore, scoreBefore);
  EXPECT_EQ(p.hypotheses()->questionsLabel()->text(), QString("Questions asked: %1").arg(asked)) << "the saved log goes on";

  // It goes on: the natriuretic peptide passes the treatment threshold.
  {
    ModalScript script;
    expectRequest(script, "natriuretic peptide");
    script.click("SHOWRESULTS", 1).expect("SIM_CONGRATS", [](QWidget* d) {
      EXPECT_TRUE(control<QLabel>(d, 100)->text().contains("Congratulations!"));
      clickLater(d, 1);
    });
    p.hypotheses()->requestData(0);
    ASSERT_TRUE(script.waitFinished());
  }
  EXPECT_FALSE(s.simulation.caseUnsolved);
  EXPECT_GT(caseFindings(s).count, findingsBefore);
  // After the congratulations the program's differential is shown, and the debrief.
  EXPECT_NE(f.findMdiChild(wclass::differential), nullptr);
  ASSERT_NE(DebriefWindow::find(f), nullptr);
  EXPECT_TRUE(DebriefWindow::find(f)->text()->toPlainText().contains("Simulated disease: congestive heart failure"));
  EXPECT_GT(questionsAsked(s), asked);
  EXPECT_TRUE(DebriefWindow::find(f)->text()->toPlainText().contains(
      QString("Your requests (%1 questions, ").arg(questionsAsked(s))));
  s.caseRecord.modified = false;
}

// The student ends the case from the Workup menu with the keyboard: the debrief opens, prints to
// the PDF file chosen in its dialog and is exported as text through the case's save dialog.
TEST(SimulationWindows, EndCaseOpensTheDebriefWhichPrintsAndExports) {
  SimulationProgram p;
  Session& s = p.s();
  MainFrame& f = p.frame();
  ASSERT_NE(p.startScored(), nullptr);
  QMenu* workup = pullDownMenu(&f, "Workup");
  ASSERT_NE(workup, nullptr);
  EXPECT_EQ(f.action(cmd::endCaseAndDebrief)->text(), "&End Case and Debrief");
  QTest::keyClick(workup, Qt::Key_E);
  QApplication::processEvents();
  DebriefWindow* w = DebriefWindow::find(f);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(f.topChildClass(), wclass::debrief);
  const QString text = w->text()->toPlainText();
  EXPECT_TRUE(text.startsWith("DEBRIEF\n"));
  EXPECT_TRUE(text.contains("Simulated disease: acute myocardial infarction"));
  EXPECT_TRUE(text.contains("Zorad's best-information work-up of the same patient ("));
  EXPECT_TRUE(text.contains("Illness script of acute myocardial infarction"));
  EXPECT_TRUE(w->text()->isReadOnly());
  // Asking again brings the same window forward.
  EXPECT_TRUE(f.command(cmd::endCaseAndDebrief));
  EXPECT_EQ(DebriefWindow::find(f), w);

  const TempDir dir;
  {
    ModalScript script;
    script.expect("PRINTPDF", [&](QWidget* d) {
      auto* name = d->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      typeInto(name, QString::fromStdString((dir.path() / "debrief").string()));
      press(name, Qt::Key_Return);
    });
    EXPECT_TRUE(f.command(cmd::printToPdf));
    ASSERT_TRUE(script.waitFinished());
  }
  const QStringList pages = pdfPages(QString::fromStdString((dir.path() / "debrief.pdf").string()));
  ASSERT_FALSE(pages.isEmpty());
  EXPECT_TRUE(pages[0].contains("DEBRIEF")) << pages[0].toStdString();
  EXPECT_TRUE(pages.join("\n").contains("Illness script of acute myocardial infarction"));

  {
    ModalScript script;
    script.expect("SAVE_AS", [&](QWidget* d) {
      typeInto(control<QLineEdit>(d, 41), QString::fromStdString((dir.path() / "review").string()));
      clickLater(d, 1);
    });
    EXPECT_TRUE(f.command(cmd::exportText));
    ASSERT_TRUE(script.waitFinished());
  }
  std::filesystem::path exported;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().extension() == ".TXT") exported = e.path();
  ASSERT_FALSE(exported.empty());
  std::ifstream in(exported, std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written.rfind("DEBRIEF\r\n", 0), 0u) << written.substr(0, 40);
  s.caseRecord.modified = false;
}

// A whole simulation as a student works it, by keys and clicks alone: Simulation in the start-up
// dialog, a disease from its category, a request before any hypothesis, the hypothesis added from
// the picker, data asked for by double-clicking it (each batch answered in the results dialog,
// which opens while the program is busy) until the congratulations, then Show Scores from the
// menu.
TEST(SimulationWindows, AWholeSimulationByKeysAndClicksAloneToTheCongratulationsAndTheScores) {
  StartedProgram p(false);
  Session& s = p.program->session();
  MainFrame& f = *p.program->frame();
  s.random.reseed(kSeed);
  {
    ModalScript script;
    script.click("STARTUP", 103)
        .expect("SIM_METHOD",
                [](QWidget* d) {
                  setByClick(control<QRadioButton>(d, 107));
                  clickLater(d, 1);
                })
        .expect("SELECT_ONE",
                [](QWidget* d) {
                  chooseRow(control<QListWidget>(d, 101), "Cardiovascular");
                  clickLater(d, 1);
                })
        .expect("SELECT_ONE",
                [](QWidget* d) {
                  chooseRow(control<QListWidget>(d, 101), "congestive heart failure");
                  clickLater(d, 1);
                })
        .click("STARTCASE", 1);
    ASSERT_TRUE(p.program->runStartupDialog());
    ASSERT_TRUE(script.finished());
  }
  auto hypotheses = [&f] { return HypothesesWindow::find(f); };
  ASSERT_NE(hypotheses(), nullptr);
  ASSERT_FALSE(hypotheses()->scoringLayout());

  // Before any hypothesis: Request Data, the results, and the switch to scoring.
  {
    SeenMessage scoring;
    ModalScript script;
    expectRequest(script, "orthopnea; leg edema");
    script.click("SHOWRESULTS", 1).message(QMessageBox::Ok, &scoring);
    clickLater(hypotheses(), 202);
    ASSERT_TRUE(script.waitFinished());
    EXPECT_EQ(scoring.text, "Zorad will now start scoring your hypothesis and data selections.");
  }
  QApplication::processEvents();
  ASSERT_TRUE(hypotheses()->scoringLayout());

  // Add New Hypothesis: the picker, by keyword.
  {
    ModalScript script;
    script.expect("BROWSE", [](QWidget* d) {
      typeInto(control<QLineEdit>(d, 103), "heart failure");
      click(control<QPushButton>(d, 1));
      chooseRow(control<QListWidget>(d, 108), "congestive heart failure");
      clickLater(d, 104);
    });
    clickLater(hypotheses(), 102);
    ASSERT_TRUE(script.waitFinished());
  }
  ASSERT_EQ(s.simulation.hypothesisCount, 1);

  // Data for it, by double-clicking it: a batch, one with Zorad's suggestion taken, and the one
  // that takes the disease past its threshold, with the congratulations.
  auto askFor = [&](const char* words, const std::function<void(ModalScript&)>& results) {
    SCOPED_TRACE(words);
    ModalScript script;
    expectRequest(script, words, "congestive heart failure");
    results(script);
    QListWidget* list = hypotheses()->list();
    QTimer::singleShot(0, list, [list] { doubleClickRow(list, 0); });
    ASSERT_TRUE(script.waitFinished());
  };
  askFor("cough", [](ModalScript& script) { script.click("SHOWRESULTS", 1); });
  askFor("electrocardiogram", [](ModalScript& script) { script.click("SHOWRESULTS", 2).click("SHOWRESULTS", 1); });
  EXPECT_TRUE(s.simulation.caseUnsolved);
  QString congratulations;
  askFor("natriuretic peptide", [&](ModalScript& script) {
    script.click("SHOWRESULTS", 1).expect("SIM_CONGRATS", [&](QWidget* d) {
      congratulations = control<QLabel>(d, 100)->text();
      clickLater(d, 1);
    });
  });
  EXPECT_TRUE(congratulations.contains("Congratulations!")) << congratulations.toStdString();
  EXPECT_FALSE(s.simulation.caseUnsolved);

  // Show Scores from the Workup menu: the graph of the scores, one point a request.
  QApplication::processEvents();
  chooseCommand(f, 307);
  QMdiSubWindow* scores = f.findMdiChild(wclass::scoreHistory);
  ASSERT_NE(scores, nullptr);
  EXPECT_TRUE(scores->isVisible());
  s.caseRecord.modified = false;
}

TEST(SimulationWindows, MakeBestAndDeleteActOnLowerLinesAndClosingTheWindowAsksToSave) {
  SimulationProgram p;
  Session& s = p.s();
  MainFrame& f = p.frame();
  HypothesesWindow* w = p.startScored();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->scoringLayout());
  QStringList lines;
  for (const std::string& l : hypothesisLines(s)) lines << QString::fromStdString(l);
  ASSERT_EQ(rowsOf(w->list()), lines);
  ASSERT_GE(lines.size(), 2);
  auto* best = control<QPushButton>(w, 103);
  auto* remove = control<QPushButton>(w, 104);
  // Neither acts on nothing or on the top line; a lower line enables both.
  w->list()->clearSelection();
  EXPECT_FALSE(best->isEnabled());
  EXPECT_FALSE(remove->isEnabled());
  clickRow(w->list(), 0);
  EXPECT_FALSE(best->isEnabled());
  EXPECT_TRUE(f.action(cmd::explainDisease)->isEnabled());  // Disease->Findings for the selected hypothesis
  clickRow(w->list(), 1);
  EXPECT_TRUE(best->isEnabled());
  EXPECT_TRUE(remove->isEnabled());
  // Make Best swaps the two top lines; Delete removes the lower one.
  click(best);
  EXPECT_EQ(rowsOf(w->list()).mid(0, 2), (QStringList{lines[1], lines[0]}));
  clickRow(w->list(), 1);
  click(remove);
  EXPECT_EQ(rowsOf(w->list()).size(), lines.size() - 1);
  EXPECT_EQ(rowsOf(w->list()).front(), lines[1]);

  // Closing the window is closing the case: Cancel keeps both, No lets them go.
  s.caseRecord.modified = true;
  {
    SeenMessage seen;
    ModalScript script;
    script.message(QMessageBox::Cancel, &seen);
    QTimer::singleShot(0, [&f] { f.findMdiChild(wclass::hypotheses)->close(); });
    ASSERT_TRUE(script.waitFinished());
    EXPECT_EQ(seen.caption, "Caution");
  }
  QApplication::processEvents();
  EXPECT_NE(p.hypotheses(), nullptr);
  EXPECT_EQ(s.mode.menuState, MenuState::simulation);
  {
    ModalScript script;
    script.message(QMessageBox::No);
    QTimer::singleShot(0, [&f] { f.findMdiChild(wclass::hypotheses)->close(); });
    ASSERT_TRUE(script.waitFinished());
  }
  QApplication::processEvents();
  EXPECT_EQ(p.hypotheses(), nullptr);
  EXPECT_EQ(s.mode.menuState, MenuState::base);
  EXPECT_EQ(s.simulationLog.buffer, nullptr);  // the interactions buffer is freed
}

TEST(SimulationWindows, ASimulationOpenedOnTheConsultationSideAsksHowAndCanBecomeAConsultation) {
  SimulationProgram p;
  Session& s = p.s();
  MainFrame& f = p.frame();
  ASSERT_TRUE(startScoredSimulation(f));
  const std::filesystem::path file = f.caseDirectory() / "SCORED.SIM";
  ASSERT_TRUE(saveSimulation(s, file));
  const int findings = caseFindings(s).count;
  ASSERT_TRUE(f.closeCase());
  ASSERT_TRUE(f.command(cmd::switchSide));  // back to the consultation side
  ASSERT_FALSE(s.caseRecord.simulation);
  {
    ModalScript script;
    script
        .expect("OPEN",
                [](QWidget* d) {
                  typeInto(control<QLineEdit>(d, 41), "SCORED.SIM");
                  clickLater(d, 1);
                })
        .expect("S_OPENOPTS", [](QWidget* d) {
          EXPECT_EQ(control<QLabel>(d, 101)->text(), "You are attempting to open a simulation in consultation mode.");
          EXPECT_EQ(control<QPushButton>(d, 1)->text(), "Change Mode && Open as Simulation");
          clickLater(d, 102);
        });
    ASSERT_TRUE(f.command(cmd::openCase));
    ASSERT_TRUE(script.waitFinished());
  }
  EXPECT_EQ(s.mode.menuState, MenuState::consultation);
  EXPECT_FALSE(s.caseRecord.simulation);
  EXPECT_NE(f.findMdiChild(wclass::differential), nullptr);
  EXPECT_EQ(p.hypotheses(), nullptr);
  // The findings asked for and the hidden patient are all in the consultation.
  EXPECT_GT(caseFindings(s).count, findings);
  s.caseRecord.modified = false;
}

TEST(SimulationWindows, AGeneratedCaseOpenedForEditingComesUpOnTheConsultationSide) {
  SimulationProgram p;
  Session& s = p.s();
  MainFrame& f = p.frame();
  ASSERT_TRUE(f.command(cmd::switchSide));
  s.random.reseed(kSeed);
  ModalScript script;
  script
      .expect("SIM_METHOD",
              [](QWidget* d) {
                EXPECT_FALSE(control<QCheckBox>(d, 110)->isChecked());
                setByClick(control<QCheckBox>(d, 110), true);
                clickLater(d, 1);
              })
      .click("STARTCASE", 1);
  ASSERT_TRUE(f.command(cmd::newCase));
  ASSERT_TRUE(script.waitFinished());
  QApplication::processEvents();
  EXPECT_FALSE(s.caseRecord.simulation);
  EXPECT_EQ(s.mode.menuState, MenuState::consultation);
  EXPECT_NE(f.findMdiChild(wclass::differential), nullptr);
  EXPECT_NE(f.findMdiChild(wclass::patientData), nullptr);
  EXPECT_EQ(p.hypotheses(), nullptr);
  EXPECT_GT(caseFindings(s).count, 1);
  s.caseRecord.modified = false;
}

TEST(SimulationWindows, ShowDifferentialPutsTheProgramsTopDiseaseOnTheListWhereItCannotBeMadeBest) {
  SimulationProgram p;
  Session& s = p.s();
  MainFrame& f = p.frame();
  HypothesesWindow* w = p.startScored();
  ASSERT_NE(w, nullptr);
  ASSERT_GT(frameListCount(s), 0);
  const HypothesisKey top = keyOfFrame(s, frameListEntry(s, 0).frameIndex);
  auto lineOf = [&s](const HypothesisKey& key) {
    for (int i = 0; i < s.simulation.hypothesisCount; ++i)
      if (s.simulation.workingHypotheses[static_cast<std::size_t>(i)].key == key) return i;
    return -1;
  };
  // The program's top disease leaves the list (made second first, when it is the best).
  if (lineOf(top) == 0) {
    w->list()->setCurrentRow(1);
    w->makeBest();
  }
  if (lineOf(top) > 0) {
    w->list()->setCurrentRow(lineOf(top));
    w->deleteSelected();
  }
  ASSERT_EQ(lineOf(top), -1);
  s.caseRecord.modified = false;
  ASSERT_TRUE(f.command(cmd::showDifferential));
  EXPECT_NE(f.findMdiChild(wclass::differential), nullptr);
  ASSERT_EQ(lineOf(top), 1);
  EXPECT_EQ(rowsOf(w->list()).size(), s.simulation.hypothesisCount);
  SeenMessage seen;
  ModalScript script;
  script.message(QMessageBox::Ok, &seen);
  w->list()->setCurrentRow(1);
  clickLater(w, 103);
  ASSERT_TRUE(script.waitFinished());
  EXPECT_EQ(seen.text.toStdString(), kAutoAddedNotBest);
  EXPECT_EQ(lineOf(top), 1);
}

// Enter in the scoring layout: on the list of hypotheses it asks for data as a double click
// does; anywhere else in the window it adds a hypothesis.
TEST(SimulationWindows, EnterRequestsDataFromTheListElseAddsAHypothesis) {
  SimulationProgram p;
  Session& s = p.s();
  HypothesesWindow* w = p.startScored();
  ASSERT_NE(w, nullptr);
  ASSERT_GT(s.simulation.hypothesisCount, 0);
  const int hypotheses = s.simulation.hypothesisCount;
  // Focus needs the frame to be the active window.
  p.frame().activateWindow();
  // Without an active window setFocus would not take effect, and both passes would test the same
  // case.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&p.frame()));
  struct Case {
    bool onList;
    const char* opens;
  } cases[] = {{true, "SEARCHFIND"}, {false, "BROWSE"}};
  // Both passes differ only in where the focus is. A hypothesis is selected in each, so the dialog
  // that opens depends on the focus and not on the selection.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opens);
    w->list()->setCurrentRow(0);
    if (c.onList)
      w->list()->setFocus();
    else
      w->setFocus();
    // Confirms the focus before the key is sent, so a focus problem is not taken for a wrong
    // dialog.
    ASSERT_EQ(w->list()->hasFocus(), c.onList);
    ModalScript script;
    // Button 2 cancels either dialog, which is why the number of hypotheses must be unchanged at
    // the end.
    script.click(c.opens, 2);
    QTest::keyClick(c.onList ? static_cast<QWidget*>(w->list()) : static_cast<QWidget*>(w), Qt::Key_Return);
    ASSERT_TRUE(script.waitFinished());
  }
  EXPECT_EQ(s.simulation.hypothesisCount, hypotheses) << "both cancelled";
  s.caseRecord.modified = false;
}

TEST(SimulationWindows, DataAreRequestedThroughTheHierarchyToo) {
  SimulationProgram p;
  Session& s = p.s();
  HypothesesWindow* w = p.startScored();
  ASSERT_NE(w, nullptr);
  const int before = caseFindings(s).count;
  QStringList shown;
  ModalScript script;
  script.click("SEARCHFIND", 3)
      .expect("HIER_FIND",
              [](QWidget* d) {
                auto* list = control<SelectionListView>(d, 106);
                ASSERT_NE(list, nullptr);
                QStringList rows;
                for (int row = 0; row < list->model()->rowCount(); ++row)
                  rows << list->model()->index(row, 0).data().toString();
                const int row = static_cast<int>(rows.indexOf("PRESENTING SYMPTOMS"));
                ASSERT_GE(row, 0) << rows.join("|").toStdString();
                clickRow(list, row);
                press(list, Qt::Key_Right);
                for (int r = 0; r < list->model()->rowCount(); ++r)
                  if (list->model()->index(r, 0).data().toString().contains("cough")) {
                    clickRow(list, r);
                    press(list, Qt::Key_Y);
                    break;
                  }
                clickLater(d, 101);
              })
      .expect("SHOWRESULTS", [&shown](QWidget* d) {
        shown = rowsOf(control<QListWidget>(d, 101));
        clickLater(d, 1);
      });
  w->list()->setCurrentRow(0);
  w->requestData(0);
  ASSERT_TRUE(script.waitFinished());
  EXPECT_TRUE(shown.join("|").contains("cough")) << shown.join("|").toStdString();
  EXPECT_GT(caseFindings(s).count, before);
  s.selection.hierarchicalMode = false;
  s.caseRecord.modified = false;
}

TEST(SimulationWindows, TheStartUpSimulationRunsTheMethodDialogAndComesBackWhenItIsCancelled) {
  StartedProgram p(false);
  Session& s = p.program->session();
  ModalScript script;
  script.click("STARTUP", 103).click("SIM_METHOD", 2).click("STARTUP", 106);
  ASSERT_TRUE(p.program->runStartupDialog());
  ASSERT_TRUE(script.finished());
  EXPECT_EQ(s.mode.menuState, MenuState::base);
}

}  // namespace
}  // namespace zorad::test
