// The Cheat menu on a simulation: shown or left out by the preference, hints from the case
// until none is left, the final diagnosis for one and for several diseases, and Run All Data
// behind its save prompt (cancelled, declined, and saved first).
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "case/simulation_file.h"
#include "case/ui/patient_windows.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_classes.h"
#include "program/tests/ui_test_support.h"
#include "sim/cheat_commands.h"
#include "sim/ui/tests/scored_simulation.h"

namespace zorad::test {
namespace {

int hiddenCount(const Session& s) {
  int n = 0;
  for (std::int16_t c = 0; c < s.kb.codeCount; ++c) {
    const std::uint8_t st = s.kb.codeStatus(c);
    n += st == status::hiddenYes || st == status::hiddenNo || st == status::hiddenUnknown || st == status::hiddenValue;
  }
  return n;
}

TEST(CheatMenu, IsShownOnTheSimulationMenuUnlessThePreferenceLeavesItOut) {
  StartedProgram app;
  MainFrame* frame = app.program->frame();
  Session& s = app.program->session();
  s.caseRecord.simulation = true;
  int menusBesides = -1;
  for (const bool noCheat : {false, true, false}) {
    SCOPED_TRACE(noCheat);
    s.preferences.noCheatMenu = noCheat;
    frame->changeMenuState(MenuState::base);
    frame->changeMenuState(MenuState::simulation);
    QMenu* cheat = nullptr;
    for (QAction* a : frame->menuBar()->actions())
      if (a->menu() && a->text() == "&Cheat") cheat = a->menu();
    EXPECT_EQ(cheat != nullptr, !noCheat);
    for (int n : {cmd::hintFromCase, cmd::showFinalDiagnosis, cmd::runAllData}) {
      EXPECT_EQ(frame->action(n) != nullptr, !noCheat) << n;
      if (!noCheat) {
        EXPECT_TRUE(frame->action(n)->isEnabled()) << n;
      }
    }
    if (cheat) {
      QStringList texts;
      for (QAction* a : cheat->actions()) texts << a->text();
      EXPECT_EQ(texts, (QStringList{"&Hint from Case", "&Show Final Dx", "&Run All Data"}));
      EXPECT_EQ(cheat->title(), "&Cheat");
    }
    // The rest of the simulation menu is there either way.
    EXPECT_NE(frame->action(cmd::showScores), nullptr);
    // The menus of the bars before are gone, not kept hidden beside this one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int onBar = 0;
    for (QAction* a : frame->menuBar()->actions()) onBar += a->menu() != nullptr;
    const int besides = static_cast<int>(frame->menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size()) - onBar;
    if (menusBesides < 0) menusBesides = besides;
    EXPECT_EQ(besides, menusBesides);
  }
}

TEST(CheatMenu, HintsComeFromTheCaseUntilNoneIsLeftAndTheScoresStayOpen) {
  StartedProgram app;
  MainFrame* frame = app.program->frame();
  Session& s = app.program->session();
  ASSERT_TRUE(startScoredSimulation(*frame));
  AcceptModals accept;
  const int before = caseFindings(s).count;
  ASSERT_TRUE(frame->command(cmd::hintFromCase));
  EXPECT_EQ(accept.ignored, QStringList{});
  ASSERT_EQ(caseFindings(s).count, before + 1);
  // The hint is the entry scored as one (both score bytes 253).
  FindingEntry hint;
  int hints = 0;
  for (int i = 0; i < caseFindings(s).count; ++i) {
    const FindingEntry e = caseFindings(s).at(i);
    if (e.scoreCategory == 253 && e.scoreValue == 253) {
      hint = e;
      ++hints;
    }
  }
  ASSERT_EQ(hints, 1);
  const std::vector<SimRecord> log = readLogRecords(s);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().type(), simrecord::hintFromCase);
  // The patient data shows it at once.
  auto* data = qobject_cast<PatientDataWindow*>(frame->findChildWindow(wclass::patientData));
  ASSERT_NE(data, nullptr);
  bool listed = false;
  for (int row = 0; row < data->list()->model()->rowCount(); ++row) listed = listed || data->findingAt(row) == hint.codeIndex;
  EXPECT_TRUE(listed);

  for (int i = 0; i < 300 && !accept.messages.contains(toQt(kNoHints)); ++i) frame->command(cmd::hintFromCase);
  ASSERT_TRUE(accept.messages.contains(toQt(kNoHints)));
  for (std::int16_t c = 0; c < s.kb.codeCount; ++c) {
    const std::uint8_t cls = s.kb.codeBytes(c)[0];
    const std::uint8_t st = s.kb.codeStatus(c);
    if ((cls == 1 || cls == 6) && s.kb.codeDepth(c) > 0) {
      EXPECT_TRUE(st != status::hiddenYes && st != status::hiddenNo && st != status::hiddenValue) << c;
    }
  }
  EXPECT_TRUE(frame->action(cmd::showScores)->isEnabled());
}

TEST(CheatMenu, ShowFinalDxListsOneDiseaseOrSeveralNumbered) {
  StartedProgram app;
  MainFrame* frame = app.program->frame();
  Session& s = app.program->session();
  s.caseRecord.simulation = true;
  frame->changeMenuState(MenuState::simulation);
  std::vector<std::int16_t> frames;
  for (std::int16_t f = 0; f < s.kb.frameCount && frames.size() < 6; ++f)
    if (!frameName(s, f).empty() && s.kb.isTopLevelFrame(f)) frames.push_back(f);
  ASSERT_EQ(frames.size(), 6u);
  auto key = [&](std::int16_t f) {
    const std::uint8_t* k = s.kb.frameKey(f);
    return std::array<std::uint8_t, 3>{k[0], k[1], k[2]};
  };
  struct Case {
    std::size_t diseases;
    int firstLine;
  } cases[] = {{1, 4}, {3, 4}, {6, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.diseases);
    SimulationState& sim = s.simulation;
    sim.diseases.clear();
    if (c.diseases == 1) {
      sim.simulatedDisease = key(frames[0]);
    } else {
      sim.simulatedDisease = {0, static_cast<std::uint8_t>(c.diseases), 0};
      for (std::size_t i = 0; i < c.diseases; ++i) sim.diseases.push_back({key(frames[i]), 0});
    }
    QStringList shown;
    QString heading;
    ModalScript script;
    script.expect("SHOW_FINAL_DX", [&](QWidget* d) {
      heading = control<QLabel>(d, 101)->text();
      for (int n = 3; n <= 9; ++n) shown << control<QLabel>(d, n)->text();
      clickLater(d, 1);
    });
    ASSERT_TRUE(frame->command(cmd::showFinalDiagnosis));
    ASSERT_TRUE(script.waitFinished());
    EXPECT_EQ(heading, "The current simulation includes the following disease(s):");
    QStringList expected(7);
    for (std::size_t i = 0; i < c.diseases; ++i) {
      const QString name = toQt(frameName(s, frames[i]));
      expected[c.firstLine - 3 + static_cast<int>(i)] = c.diseases == 1 ? name : QString("%1. %2").arg(i + 1).arg(name);
    }
    EXPECT_EQ(shown, expected);
  }
}

// Run All Data asks first whether to save: Cancel leaves the simulation as it is, No reveals
// every hidden answer, Yes saves it first.
TEST(CheatMenu, RunAllDataBehindItsSavePrompt) {
  const QString caution = toQt(stringTableText(505));
  for (const QMessageBox::StandardButton press : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Yes}) {
    SCOPED_TRACE(press);
    StartedProgram app;
    MainFrame* frame = app.program->frame();
    Session& s = app.program->session();
    ASSERT_TRUE(startScoredSimulation(*frame));
    const int hidden = hiddenCount(s), listed = caseFindings(s).count;
    ASSERT_GT(hidden, 0);
    s.caseRecord.modified = true;
    SeenMessage seen;
    ModalScript script;
    script.message(press, &seen);
    if (press == QMessageBox::Yes)
      script.expect("SAVE_AS", [](QWidget* d) {
        typeInto(control<QLineEdit>(d, 41), "all data");
        clickLater(d, 1);
      });
    ASSERT_TRUE(frame->command(cmd::runAllData));
    ASSERT_TRUE(script.waitFinished());
    EXPECT_EQ(seen.caption, "Caution");
    EXPECT_EQ(seen.text, caution);
    if (press == QMessageBox::Cancel) {
      EXPECT_EQ(hiddenCount(s), hidden);
      EXPECT_EQ(caseFindings(s).count, listed);
      EXPECT_TRUE(s.caseRecord.modified);
      continue;
    }
    EXPECT_EQ(hiddenCount(s), 0);
    EXPECT_GT(caseFindings(s).count, listed);
    EXPECT_FALSE(s.caseRecord.modified);
    EXPECT_EQ(std::filesystem::exists(app.home.path() / "all_data.SIM"), press == QMessageBox::Yes);
  }
}

}  // namespace
}  // namespace zorad::test
