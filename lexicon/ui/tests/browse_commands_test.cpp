// The commands that lead to a disease profile or start from a picked hypothesis, through the
// real windows: Disease and Disease Profile from the differential's selection or the picker, the
// double clicks of the differential and of the explain window, Select Hypothesis, Hypothesis-
// based Data Entry without a hypothesis, a critique begun from a picked hypothesis, and the
// start-up dialog's Browse.
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

#include "app/session.h"
#include "case/case_record.h"
#include "case/differential.h"
#include "case/ui/differential_window.h"
#include "case/ui/explain_windows.h"
#include "app/ui/main_frame.h"
#include "case/ui/patient_windows.h"
#include "lexicon/browse_profile.h"
#include "lexicon/ui/browse_window.h"
#include "lexicon/ui/selection_list.h"
#include "program/tests/ui_test_support.h"
#include "tests/support/kb_fixture.h"
#include "platform/ui/window_classes.h"

namespace zorad::test {
namespace {

const std::vector<Answered> kChestPain = {{"1.10.1", 5}, {"1.10.1.1", 5}, {"1.10.1.3", 5}, {"1.11.2", 5}};

// Chooses the frame in the picker: its category first, then the frame, then Select.
void pickInPicker(QWidget* picker, Session& s, std::int16_t code, const char* prompt) {
  EXPECT_EQ(control<QLabel>(picker, 101)->text(), prompt);
  auto* list = control<QListWidget>(picker, 108);
  auto select = [&](std::int16_t wanted) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->data(Qt::UserRole).toInt() == wanted) {
        clickRow(list, i);
        return true;
      }
    return false;
  };
  std::int16_t category = 0;
  for (std::int16_t c : frameCategories(s))
    for (std::int16_t f : categoryFrames(s, c, false))
      if (f == code) category = c;
  ASSERT_TRUE(select(category));
  click(control<QPushButton>(picker, 104));
  ASSERT_TRUE(select(code));
  clickLater(picker, 104);
}

// The hypothesis-based data entry: the first line answered no, then Process.
void answerFirstLineNo(QWidget* d, QString* caption) {
  *caption = d->windowTitle();
  auto* list = control<SelectionListView>(d, 101);
  ASSERT_NE(list, nullptr);
  int row = 0;
  while (row < list->model()->rowCount() && !list->linesModel()->line(row).changeable()) ++row;
  ASSERT_LT(row, list->model()->rowCount()) << "no line takes an answer";
  clickRow(list, row);
  press(list, Qt::Key_N);
  clickLater(d, 1);
}

QString topTitle(MainFrame& frame) {
  QMdiSubWindow* w = frame.mdi()->activeSubWindow();
  return w ? w->windowTitle() : QString();
}

class DiseaseCommands : public ::testing::Test {
protected:
  void SetUp() override {
    app = std::make_unique<StartedProgram>();
    frame = app->program->frame();
    openConsultation(*app->program, "Browse Patient", "chest pain", kChestPain);
    diff = qobject_cast<DifferentialWindow*>(frame->findChildWindow(wclass::differential));
    ASSERT_NE(diff, nullptr);
    ASSERT_GT(diff->list(0)->model()->rowCount(), 0);
  }
  Session& s() { return app->program->session(); }
  std::unique_ptr<StartedProgram> app;
  MainFrame* frame = nullptr;
  DifferentialWindow* diff = nullptr;
};

TEST_F(DiseaseCommands, ProfileOfTheSelectedFrameElseOfAPickedOne) {
  // Nothing selected: the picker, whose Cancel shows nothing.
  for (int command : {cmd::explainProfile, cmd::diseaseProfile}) {
    ModalScript script;
    script.click("BROWSE", 2);
    EXPECT_TRUE(frame->command(command));
    EXPECT_TRUE(script.finished()) << command;
    EXPECT_EQ(frame->findMdiChild(wclass::browse), nullptr);
  }
  // The differential's selection is shown without asking.
  const QModelIndex first = diff->list(0)->model()->index(0, 0);
  diff->list(0)->setCurrentIndex(first);
  const std::int16_t selected = selectedFrame(s());
  ASSERT_GT(selected, 0);
  for (int command : {cmd::explainProfile, cmd::diseaseProfile}) {
    EXPECT_TRUE(frame->command(command));
    auto* w = qobject_cast<BrowseWindow*>(frame->mdi()->activeSubWindow()->widget());
    ASSERT_NE(w, nullptr) << command;
    EXPECT_EQ(w->frameCodeIndex(), selected);
    frame->mdi()->activeSubWindow()->close();
  }
  // Picked in the picker with a Disease Profile command.
  diff->list(0)->clearSelection();
  ASSERT_EQ(selectedFrame(s()), 0);
  const std::int16_t chf = codeIndex(s().kb, "{.1.2");
  ModalScript script;
  script.expect("BROWSE", [&](QWidget* d) { pickInPicker(d, s(), chf, "Enter keywords to select the disease:"); });
  EXPECT_TRUE(frame->command(cmd::diseaseProfile));
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(topTitle(*frame), "congestive heart failure");
}

TEST_F(DiseaseCommands, DoubleClicksInTheDifferentialAndTheExplainWindow) {
  QListView* list = diff->list(0);
  const QModelIndex first = list->model()->index(0, 0);
  const QPoint at = list->visualRect(first).center();
  const auto before = frame->mdi()->subWindowList().count();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  const std::int16_t clicked = selectedFrame(s());
  ASSERT_GT(clicked, 0);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  auto* w = qobject_cast<BrowseWindow*>(frame->mdi()->activeSubWindow()->widget());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->frameCodeIndex(), clicked);
  // One double click, one profile.
  EXPECT_EQ(frame->mdi()->subWindowList().count(), before + 1);
  frame->mdi()->activeSubWindow()->close();

  // The explain window of chest pain: a row naming a frame opens its profile, another does not.
  ExplainWindow* explain = ExplainWindow::showFor(*frame, codeIndex(s().kb, "1.10.1"));
  ASSERT_NE(explain, nullptr);
  QListWidget* rows = explain->findChild<QListWidget*>();
  int frameRow = -1, otherRow = -1;
  for (int i = 0; i < rows->count(); ++i) {
    const QByteArray key = rows->item(i)->data(Qt::UserRole).toByteArray();
    if (key.startsWith('{') && frameRow < 0) frameRow = i;
    if (!key.startsWith('{') && otherRow < 0) otherRow = i;
  }
  ASSERT_GE(frameRow, 0);
  ASSERT_GE(otherRow, 0);
  const auto withExplain = frame->mdi()->subWindowList().count();
  emit rows->itemDoubleClicked(rows->item(otherRow));
  EXPECT_EQ(frame->mdi()->subWindowList().count(), withExplain);
  rows->scrollToItem(rows->item(frameRow));
  const QPoint onFrame = rows->visualItemRect(rows->item(frameRow)).center();
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, onFrame);
  QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, onFrame);
  w = qobject_cast<BrowseWindow*>(frame->mdi()->activeSubWindow()->widget());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(frame->mdi()->subWindowList().count(), withExplain + 1);
  const QByteArray key = rows->item(frameRow)->data(Qt::UserRole).toByteArray();
  EXPECT_EQ(w->frameCodeIndex(),
            static_cast<std::int16_t>(s().kb.frameCodeIndex(
                s().kb.findFrame(reinterpret_cast<const std::uint8_t*>(key.constData())))));
}

TEST_F(DiseaseCommands, AltHeldShowsTheIcd9CodesInstead) {
  QListView* list = diff->list(0);
  const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  ModalScript script;
  script.click("ICD9", 2);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::AltModifier, at);
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(frame->findMdiChild(wclass::browse), nullptr);
  // Alt let go: the profile again (and no Alt left behind for the tests after this one).
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  EXPECT_NE(frame->findMdiChild(wclass::browse), nullptr);
}

TEST_F(DiseaseCommands, SelectHypothesisCollectsItsDataAndRemembersIt) {
  const std::int16_t chf = codeIndex(s().kb, "{.1.2");
  const int before = caseFindings(s()).count;
  QString caption;
  ModalScript script;
  script.expect("BROWSE", [&](QWidget* d) { pickInPicker(d, s(), chf, "Enter keywords to select a working hypothesis:"); })
      .expect("BESTINFO", [&](QWidget* d) {
        expectReadInContext(s(), d);
        answerFirstLineNo(d, &caption);
      });
  EXPECT_TRUE(frame->command(cmd::selectHypothesis));
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(caption, "Hypothesis-based Data Entry");
  EXPECT_EQ(std::memcmp(s().caseRecord.selectedHypothesis, s().kb.codeBytes(chf), 3), 0);
  EXPECT_GT(caseFindings(s()).count, before);
  auto* info = qobject_cast<PatientInfoWindow*>(frame->findChildWindow(wclass::patientInfo));
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->list()->model()->index(6, 0).data().toString().contains("congestive heart failure"));

  // Cancel in the picker leaves the hypothesis as it was.
  ModalScript cancel;
  cancel.click("BROWSE", 2);
  EXPECT_TRUE(frame->command(cmd::selectHypothesis));
  EXPECT_TRUE(cancel.finished());
  EXPECT_EQ(std::memcmp(s().caseRecord.selectedHypothesis, s().kb.codeBytes(chf), 3), 0);
}

TEST_F(DiseaseCommands, HypothesisBasedDataEntryWithoutAHypothesisPicksOne) {
  std::memset(s().caseRecord.selectedHypothesis, 0, sizeof s().caseRecord.selectedHypothesis);
  ASSERT_EQ(selectedFrame(s()), 0);
  const std::int16_t ami = codeIndex(s().kb, "{.1.1");
  QString caption;
  ModalScript script;
  script.expect("BROWSE", [&](QWidget* d) { pickInPicker(d, s(), ami, "Enter keywords to select a working hypothesis:"); })
      .expect("BESTINFO", [&](QWidget* d) { answerFirstLineNo(d, &caption); });
  EXPECT_TRUE(frame->command(cmd::hypothesisDataEntry));
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(caption, "Hypothesis-based Data Entry");
  EXPECT_EQ(std::memcmp(s().caseRecord.selectedHypothesis, s().kb.codeBytes(ami), 3), 0);

  // With a hypothesis now selected, 308 goes straight to its data entry.
  ModalScript again;
  again.click("BESTINFO", 2);
  EXPECT_TRUE(frame->command(cmd::hypothesisDataEntry));
  EXPECT_TRUE(again.waitFinished());
}

TEST(StartupBrowse, PicksADiseaseAndShowsItsProfile) {
  StartedProgram app(false);
  Session& s = app.program->session();
  const std::int16_t chf = codeIndex(s.kb, "{.1.2");
  ModalScript script;
  script.click("STARTUP", 105).expect("BROWSE", [&](QWidget* d) {
    pickInPicker(d, s, chf, "Enter keywords to select the disease:");
  });
  ASSERT_TRUE(app.program->runStartupDialog());
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(s.mode.menuState, MenuState::base);
  EXPECT_EQ(topTitle(*app.program->frame()), "congestive heart failure");
}

TEST(Critique, NewBeginsFromAPickedHypothesis) {
  StartedProgram app;
  MainFrame& frame = *app.program->frame();
  Session& s = app.program->session();
  const std::int16_t ami = codeIndex(s.kb, "{.1.1");
  auto demographics = [](QWidget* d) {
    typeInto(control<QLineEdit>(d, 102), "Critique Patient");
    typeInto(control<QLineEdit>(d, 105), "58");
    setByClick(control<QRadioButton>(d, 110));
    clickLater(d, 1);
  };
  // No hypothesis picked: the New stops without a case.
  {
    ModalScript script;
    script.expect("PATIENT_NAME", demographics).click("BROWSE", 2);
    EXPECT_TRUE(frame.command(cmd::newCase));
    EXPECT_TRUE(script.waitFinished());
    EXPECT_EQ(s.mode.menuState, MenuState::base);
    EXPECT_EQ(frame.findMdiChild(wclass::differential), nullptr);
  }
  QString caption;
  ModalScript script;
  script.expect("PATIENT_NAME", demographics)
      .expect("BROWSE", [&](QWidget* d) { pickInPicker(d, s, ami, "Enter keywords to select a working hypothesis:"); })
      .expect("BESTINFO", [&](QWidget* d) { answerFirstLineNo(d, &caption); });
  EXPECT_TRUE(frame.command(cmd::newCase));
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(caption, "Hypothesis-based Data Entry");
  EXPECT_TRUE(s.caseRecord.critique);
  EXPECT_EQ(s.mode.menuState, MenuState::consultation);
  EXPECT_EQ(std::memcmp(s.caseRecord.selectedHypothesis, s.kb.codeBytes(ami), 3), 0);
  EXPECT_NE(frame.findMdiChild(wclass::differential), nullptr);
  auto* info = qobject_cast<PatientInfoWindow*>(frame.findChildWindow(wclass::patientInfo));
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->list()->model()->index(6, 0).data().toString().contains("acute myocardial infarction"));
}

}  // namespace
}  // namespace zorad::test
