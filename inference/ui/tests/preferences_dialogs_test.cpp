// The preference dialogs through the real windows: the simulation settings refuse a bad number
// and keep the dialog open; a new site prior table is made and a prior changed in it.
#include <QLineEdit>
#include <cstring>
#include <QListWidget>
#include <gtest/gtest.h>

#include "app/session.h"
#include "app/ui/main_frame.h"
#include "inference/apriori.h"
#include "program/tests/ui_test_support.h"

namespace zorad::test {
namespace {

TEST(PreferenceDialogs, SimulationPreferencesRefuseABadThresholdAndKeepTheDialog) {
  StartedProgram p;
  MainFrame* f = p.program->frame();
  Session& s = p.program->session();
  SeenMessage seen;
  ModalScript script;
  script.click("PREFS", 4)
      .expect("SIM_PREFS",
              [](QWidget* d) {
                typeInto(control<QLineEdit>(d, 103), "101");
                clickLater(d, 1);
              })
      .message(QMessageBox::Ok, &seen)
      .expect("SIM_PREFS",
              [](QWidget* d) {
                typeInto(control<QLineEdit>(d, 103), "100");
                typeInto(control<QLineEdit>(d, 104), "12");
                clickLater(d, 1);
              })
      .click("PREFS", 2);
  EXPECT_TRUE(f->command(cmd::preferences));
  EXPECT_TRUE(script.waitFinished());
  EXPECT_EQ(seen.text, "The threshold value must be an integer between 0 and 100.");
  EXPECT_EQ(s.preferences.maxPreHypothesisQuestions, 12);
  EXPECT_FLOAT_EQ(s.preferences.simulationThreshold, 1.0f);
}

TEST(PreferenceDialogs, ANewSiteTableTakesAChangedPrior) {
  StartedProgram p;
  MainFrame* f = p.program->frame();
  Session& s = p.program->session();
  const int before = static_cast<int>(aprioriTableNames(s).size());
  std::int16_t changedFrame = -1;
  ModalScript script;
  script.click("PROBS", 101)
      .expect("MAKE_APRI",
              [](QWidget* d) {
                typeInto(control<QLineEdit>(d, 5), "Clinic table");
                clickLater(d, 1);
              })
      .expect("APRIORI",
              [](QWidget* d) {
                auto* list = control<QListWidget>(d, 4);
                ASSERT_GT(list->count(), 0);
                // Into the first group that holds a bayesian frame.
                clickRow(list, 0);
                clickLater(d, 1);
              })
      .expect("APRIORI",
              [](QWidget* d) {
                auto* list = control<QListWidget>(d, 4);
                ASSERT_GT(list->count(), 0) << "the first group has no bayesian frame";
                clickRow(list, 0);
                clickLater(d, 1);
              })
      .expect("TWEAK_APRI",
              [](QWidget* d) {
                typeInto(control<QLineEdit>(d, 3), "1234");
                clickLater(d, 1);
              })
      .click("APRIORI", 2);
  EXPECT_TRUE(f->command(cmd::aprioriTables));
  EXPECT_TRUE(script.waitFinished());
  const std::vector<std::string> names = aprioriTableNames(s);
  ASSERT_EQ(static_cast<int>(names.size()), before + 1);
  EXPECT_EQ(names.back(), "Clinic table");
  // The new table holds the changed prior; the resident priors are back.
  const auto bytes = readBytes(p.home.path() / "APRITABL" / aprioriTableFileName(before));
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kAprioriHeaderBytes + kAprioriRecordBytes));
  float prior = 0;
  std::memcpy(&prior, bytes.data() + kAprioriHeaderBytes + 4, 4);
  EXPECT_FLOAT_EQ(prior, 0.001234f);
  (void)changedFrame;
}

}  // namespace
}  // namespace zorad::test
