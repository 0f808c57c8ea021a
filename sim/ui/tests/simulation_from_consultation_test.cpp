// Save As with "Create Simulation": the findings selected in the patient data and the diseases
// selected in the differential become a teaching or a test case; each refusal says why and
// writes nothing; the consultation stays open as it was.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "case/simulation_file.h"
#include "case/tests/sample_home.h"
#include "case/finding_phrasing.h"
#include "case/ui/differential_window.h"
#include "app/ui/main_frame.h"
#include "case/ui/patient_windows.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_classes.h"
#include "program/tests/ui_test_support.h"
#include "sim/simulation_from_consultation.h"
#include "sim/ui/tests/scored_simulation.h"

namespace zorad::test {
namespace {

// Drives Save As with "Create Simulation" through the real dialogs on one prepared consultation,
// then checks the written file, the refusals and the unchanged consultation. The fixture enters a
// patient and picks the codes the tests rely on: two findings, a disease at or above its treatment
// threshold and one below it. Tests first set the selection in the patient data and the
// differential, then run the save with scripted dialog steps, because the selection at the moment
// of the command decides what is saved or refused. Files are looked up in the program's home
// directory under the typed name plus .SIM.
class SimulationFromConsultationWindows : public ::testing::Test {
protected:
  void SetUp() override {
    frame = app.program->frame();
    Session& s = app.program->session();
    enterCase(s, "Consulted", 62, kMale, "chest pain",
              {{"1.10.1.1", 5}, {"11.1.1", 5}, {"1.11.2", 5}, {"7.4.1", 2.0f}, {"1.10.1.2", 1}, {"1.10.2", 5},
               {"1.10.2.1", 5}, {"6.12.1", 5}});
    s.caseRecord.modified = false;
    frame->changeMenuState(MenuState::consultation);
    // The windows are opened and refreshed after the findings are entered, since the lookups below
    // read their rows.
    DifferentialWindow::showFor(*frame);
    refreshPatientWindows(*frame);
    pain = codeOf(s, {1, 10, 1, 1});
    sweating = codeOf(s, {1, 11, 2});
    ami = s.kb.frameOfCode(codeOf(s, {0x7B, 1, 1}));
    // Guards the premise of the tests: if the knowledge base changed so that this disease fell
    // short, the saves meant to succeed would be refused over the threshold.
    ASSERT_GE(s.kb.closenessToTrue(ami), s.kb.treatmentThreshold(ami));
    // A listed disease short of its threshold, and the finding the patient data lists first.
    auto* diff = qobject_cast<DifferentialWindow*>(frame->findChildWindow(wclass::differential));
    auto* model = qobject_cast<DifferentialModel*>(diff->list(0)->model());
    // Stops at the first listed frame under its own threshold. The frame is searched for rather
    // than fixed by code, so it is sure to be a row that select() can find.
    for (int row = 0; row < model->rowCount() && below < 0; ++row) {
      const std::int16_t f = model->frameAt(row);
      if (f != ami && s.kb.closenessToTrue(f) < s.kb.treatmentThreshold(f)) below = f;
    }
    ASSERT_GE(below, 0);
    auto* data = qobject_cast<PatientDataWindow*>(frame->findChildWindow(wclass::patientData));
    // Takes whichever of the two findings has the upper row, because the window decides the order;
    // the chief complaint of the saved case is compared with it.
    for (int row = 0; row < data->list()->model()->rowCount() && first < 0; ++row)
      if (data->findingAt(row) == pain || data->findingAt(row) == sweating) first = data->findingAt(row);
    ASSERT_GE(first, 0);
  }
  // Replaces the selection in both windows, so nothing carries over from an earlier pass of a
  // loop. Codes are matched row by row, and one that is not listed is skipped silently. A failed
  // ASSERT here leaves only this helper, not the calling test.
  void select(const std::vector<std::int16_t>& findings, const std::vector<std::int16_t>& diseases) {
    auto* data = qobject_cast<PatientDataWindow*>(frame->findChildWindow(wclass::patientData));
    ASSERT_NE(data, nullptr);
    QItemSelectionModel* sel = data->list()->selectionModel();
    sel->clearSelection();
    for (int row = 0; row < data->list()->model()->rowCount(); ++row)
      if (std::find(findings.begin(), findings.end(), data->findingAt(row)) != findings.end())
        sel->select(data->list()->model()->index(row, 0), QItemSelectionModel::Select);
    auto* diff = qobject_cast<DifferentialWindow*>(frame->findChildWindow(wclass::differential));
    ASSERT_NE(diff, nullptr);
    QListView* list = diff->list(0);
    auto* model = qobject_cast<DifferentialModel*>(list->model());
    list->selectionModel()->clearSelection();
    for (int row = 0; row < model->rowCount(); ++row)
      if (std::find(diseases.begin(), diseases.end(), model->frameAt(row)) != diseases.end())
        list->selectionModel()->select(model->index(row), QItemSelectionModel::Select);
  }
  // Save As under the name with "Create Simulation" ticked; then the steps given.
  void saveAsSimulation(const QString& name, const std::function<void(ModalScript&)>& then) {
    // The steps are queued before the command is issued, because the dialogs open while it runs.
    // Handlers may capture the caller's locals by reference: they run before this method returns.
    ModalScript script;
    script.expect("SAVE_AS", [name](QWidget* d) {
      typeInto(control<QLineEdit>(d, 41), name);
      setByClick(control<QCheckBox>(d, 46), true);
      clickLater(d, 1);
    });
    then(script);
    ASSERT_TRUE(frame->command(cmd::saveCaseAs));
    EXPECT_TRUE(script.waitFinished());
  }
  std::filesystem::path file(const std::string& name) const { return app.home.path() / (name + ".SIM"); }

  StartedProgram app;
  MainFrame* frame = nullptr;
  std::int16_t pain = -1, sweating = -1, ami = -1, below = -1, first = -1;
};

TEST_F(SimulationFromConsultationWindows, ATeachingCaseAndATestCase) {
  Session& s = app.program->session();
  // Counted before any save, so that a save which added or dropped findings in the open
  // consultation would show in the comparison.
  const int findings = caseFindings(s).count;
  // This pass writes taught.SIM (type 0, button 101) and tested.SIM (type 1, button 102); the
  // second loop opens both files, so the two loops must stay in this order.
  for (const int type : {0, 1}) {
    SCOPED_TRACE(type);
    const std::string name = type ? "tested" : "taught";
    select({pain, sweating}, {ami});
    saveAsSimulation(QString::fromStdString(name), [type](ModalScript& script) { script.click("S_SAVETYPE", type ? 102 : 101); });
    SimulationStream stream;
    ASSERT_TRUE(readSimulationStream(s, file(name), stream));
    bool summarised = false, shownLater = false;
    for (const SimRecord& r : stream.records) {
      if (r.type() == simrecord::caseStart) {
        // The complaint is the selected finding listed first in the window, whatever order
        // select() was given.
        EXPECT_EQ(s.kb.findCode(CaseStartRecord::decode(r).chiefComplaint.bytes, kCodeSize), first);
      }
      if (r.type() == simrecord::summary) {
        std::uint8_t block[kScoreBlockSize] = {};
        const SummaryRecord sum = SummaryRecord::decode(r, block);
        EXPECT_EQ(sum.testCase, type);
        EXPECT_EQ(sum.simulatedDisease[1], s.kb.frameKey(ami)[1]);
        summarised = true;
      }
      if (r.type() == simrecord::initialFindings) {
        const SlotPairRecord p = SlotPairRecord::decode(r);
        // Looks for the selected finding that did not become the complaint: if first is pain,
        // sweating must turn up, and the other way round. The result is accumulated because the
        // stream may hold several such records.
        shownLater = shownLater || s.kb.findCode(p.a.code.bytes, kCodeSize) == (first == pain ? sweating : pain);
      }
    }
    EXPECT_TRUE(summarised);
    EXPECT_TRUE(shownLater);
    // The consultation goes on as it was.
    EXPECT_EQ(s.mode.menuState, MenuState::consultation);
    EXPECT_EQ(caseFindings(s).count, findings);
    EXPECT_FALSE(s.caseRecord.simulation);
  }

  // Opened as a simulation, the teaching case has the simulation menu, the test case the test
  // menu: File and Edit only, without Print.
  for (const int type : {0, 1}) {
    SCOPED_TRACE(type);
    // With the flag set, closing would ask whether to save.
    s.caseRecord.modified = false;
    ASSERT_TRUE(frame->closeCase());
    const QString name = type ? "tested.SIM" : "taught.SIM";
    // AcceptModals answers whatever dialogs come up, in any order, with their default buttons.
    // Only these two need their own action, and S_OPENOPTS need not appear; OPEN alone is asserted
    // afterwards.
    AcceptModals accept;
    accept.on("OPEN", [name](QWidget* d) {
      typeInto(control<QLineEdit>(d, 41), name);
      clickLater(d, 1);
    });
    accept.on("S_OPENOPTS", [](QWidget* d) { clickLater(d, 1); });
    ASSERT_TRUE(frame->command(cmd::openCase));
    ASSERT_TRUE(accept.dialogs.contains("OPEN"));
    // Empty means that each dialog had a button or action to take and none stayed open more than
    // three seconds after it.
    EXPECT_EQ(accept.ignored, QStringList{});
    EXPECT_TRUE(s.caseRecord.simulation);
    EXPECT_EQ(s.simulation.testCase, type == 1);
    EXPECT_EQ(s.mode.menuState, type ? MenuState::test : MenuState::simulation);
    QStringList menus;
    for (QAction* a : frame->menuBar()->actions())
      if (a->menu()) menus << a->text();
    if (type) {
      // The two commands differ in a test case: Show Scores has no action at all, while Print
      // keeps its action but is disabled.
      EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "W&indow"}));
      EXPECT_EQ(frame->action(cmd::showScores), nullptr);
      ASSERT_NE(frame->action(cmd::print), nullptr);
      EXPECT_FALSE(frame->action(cmd::print)->isEnabled());
    } else {
      EXPECT_TRUE(menus.contains("&Cheat"));
      EXPECT_NE(frame->action(cmd::showScores), nullptr);
    }
  }
}

// With several findings selected and no disease yet, the chief complaint is picked from the
// positive ones; the missing diseases are then named.
TEST_F(SimulationFromConsultationWindows, TheChiefComplaintIsPickedAmongThePositiveFindings) {
  Session& s = app.program->session();
  const std::int16_t pleuritic = codeOf(s, {1, 10, 1, 2});
  // Picking the second row and confirming leads on to the message about missing diseases;
  // cancelling with button 2 ends the save without a message. Neither way writes a file.
  for (const bool pick : {true, false}) {
    SCOPED_TRACE(pick);
    select({pain, sweating, pleuritic}, {});
    QString prompt;
    QStringList rows;
    SeenMessage seen;
    saveAsSimulation("picked", [&](ModalScript& script) {
      script.expect("SELECT_ONE", [&](QWidget* d) {
        prompt = control<QLabel>(d, 100)->text();
        auto* list = control<QListWidget>(d, 101);
        for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
        if (pick) {
          clickRow(list, 1);
          clickLater(d, 1);
        } else {
          clickLater(d, 2);
        }
      });
      // Scripted only for the pick, so after a cancel seen.text keeps its initial empty value,
      // which the check below expects.
      if (pick) script.message(QMessageBox::Ok, &seen);
    });
    EXPECT_EQ(prompt, toQt(kChooseChiefComplaint));
    QStringList expected;
    auto* data = qobject_cast<PatientDataWindow*>(frame->findChildWindow(wclass::patientData));
    // Rebuilt in window order, since the comparison is order-sensitive. The pleuritic finding is
    // selected too but must be missing, so three selected findings give two rows.
    for (int row = 0; row < data->list()->model()->rowCount(); ++row) {
      const std::int16_t c = data->findingAt(row);
      if (c == pain || c == sweating) expected << toQt(findingName(s, c));
    }
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(seen.text, pick ? toQt(kSelectDiseases) : QString());
    EXPECT_FALSE(std::filesystem::exists(file("picked")));
  }
}

TEST_F(SimulationFromConsultationWindows, RefusalsSayWhyAndWriteNothing) {
  struct Refusal {
    const char* name;
    std::vector<std::int16_t> findings, diseases;
    std::string message;  // empty: cancelled at the case type
  };
  // Each row gets one step further than the one before: no finding, no disease, a disease under
  // its threshold, then a valid selection cancelled at the case type. In "below", ami alone would
  // pass, so one weak disease is enough to refuse the whole save, and the message starts with that
  // disease's name.
  const Refusal refusals[] = {
      {"none", {}, {}, kHighlightComplaint},
      {"nodisease", {pain}, {}, kSelectDiseases},
      {"below", {pain}, {ami, below}, frameName(app.program->session(), below) + kBelowThreshold},
      {"cancelled", {pain}, {ami}, ""},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    select(r.findings, r.diseases);
    SeenMessage seen;
    saveAsSimulation(r.name, [&](ModalScript& script) {
      // Button 2 cancels the case type dialog. The other rows are refused before that dialog, so
      // only a message box is scripted for them.
      if (r.message.empty()) script.click("S_SAVETYPE", 2);
      else script.message(QMessageBox::Ok, &seen);
    });
    if (!r.message.empty()) {
      EXPECT_EQ(seen.text, toQt(r.message));
    }
    EXPECT_FALSE(std::filesystem::exists(file(r.name)));
  }
}

}  // namespace
}  // namespace zorad::test
