// The menu of a right click on the patient data: it selects the line under the pointer, and
// each entry runs the command it names (change the answer in SELECTDATA, retract the finding,
// explain it, the profile of an intermediate decision), enabled as that command is.
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "app/session.h"
#include "app/ui/main_frame.h"
#include "case/ui/patient_windows.h"
#include "program/tests/ui_test_support.h"
#include "platform/ui/window_classes.h"

namespace zorad::test {
namespace {

class PatientContextMenu : public ::testing::Test {
protected:
  void SetUp() override {
    app = std::make_unique<StartedProgram>();
    frame = app->program->frame();
    openConsultation(*app->program, "Menu Patient", "chest pain",
                     {{"1.10.1", 5}, {"1.10.1.1", 5}, {"1.11.2", 5}, {"6.1.2", 104}});
    data = qobject_cast<PatientDataWindow*>(frame->findChildWindow(wclass::patientData));
    ASSERT_NE(data, nullptr);
  }
  Session& session() { return app->program->session(); }
  int rowOf(const char* code) {
    const std::int16_t c = codeIndex(session().kb, code);
    for (int row = 0; row < data->list()->model()->rowCount(); ++row)
      if (data->findingAt(row) == c) return row;
    return -1;
  }
  // A right click on the row; act runs on the menu that opens.
  void rightClick(int row, const std::function<void(QMenu*)>& act) {
    QListView* list = data->list();
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    bool acted = false;
    std::function<void()> poll = [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        acted = true;
        act(menu);
      } else {
        QTimer::singleShot(5, poll);
      }
    };
    QTimer::singleShot(0, poll);
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
    // The context-menu event the window system sends with a right press.
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &e);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
    QApplication::processEvents();
    EXPECT_TRUE(acted) << "no menu opened";
  }
  std::unique_ptr<StartedProgram> app;
  MainFrame* frame = nullptr;
  PatientDataWindow* data = nullptr;
};

TEST_F(PatientContextMenu, RetractTakesTheFindingOutOfTheCase) {
  const int row = rowOf("1.11.2");
  ASSERT_GE(row, 0);
  const std::int16_t code = data->findingAt(row);
  EXPECT_NE(session().kb.codeStatus(code), 0);
  QStringList texts;
  std::map<QString, bool> enabled;
  rightClick(row, [&](QMenu* menu) {
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) {
        texts << a->text();
        enabled[a->objectName()] = a->isEnabled();
      }
    QTest::keyClick(menu, Qt::Key_R);
  });
  EXPECT_EQ(texts, (QStringList{"&Change Answer...", "&Retract", "&Explain (Finding->Diseases)", "Disease &Profile"}));
  EXPECT_TRUE(enabled["changeAnswer"]);
  EXPECT_TRUE(enabled["explain"]);
  EXPECT_FALSE(enabled["profile"]);  // a finding, not an intermediate decision
  EXPECT_EQ(session().kb.codeStatus(code), 0);
  EXPECT_LT(rowOf("1.11.2"), 0);
  EXPECT_GE(rowOf("6.1.2"), 0);  // the others stay
  EXPECT_TRUE(session().caseRecord.modified);
  EXPECT_TRUE(frame->isWindowModified());
}

TEST_F(PatientContextMenu, ChangeAnswerAndExplainRunTheirCommands) {
  const int row = rowOf("6.1.2");
  ASSERT_GE(row, 0);
  bool changeMode = false;
  ModalScript script;
  script.expect("SELECTDATA", [&](QWidget* d) {
    changeMode = session().selection.changeMode;
    clickLater(d, 2);
  });
  rightClick(row, [](QMenu* menu) { QTest::keyClick(menu, Qt::Key_C); });
  ASSERT_TRUE(script.waitFinished());
  EXPECT_TRUE(changeMode);
  EXPECT_GE(rowOf("6.1.2"), 0);

  rightClick(rowOf("1.10.1.1"), [](QMenu* menu) { QTest::keyClick(menu, Qt::Key_E); });
  EXPECT_EQ(frame->topChildClass(), wclass::explainFinding);
}

}  // namespace
}  // namespace zorad::test
