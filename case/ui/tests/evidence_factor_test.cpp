// Evidence at a glance: Disease->Findings shows beside each finding of the case the factor it
// puts on the disease's odds: TPR/FPR for a finding present, (1 - TPR)/(1 - FPR) for one
// absent, a factor below 1 as the number it is. The disease profile shows it under each
// answer's status, Finding->Diseases at the end of each frame's row, and the preferences turn
// the ratios below 1 into strengths on request.
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QListWidget>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "app/session.h"
#include "case/finding_phrasing.h"
#include "case/ui/differential_window.h"
#include "app/ui/main_frame.h"
#include "case/ui/patient_windows.h"
#include "inference/evidence_factor.h"
#include "inference/preferences.h"
#include "lexicon/ui/browse_window.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_classes.h"
#include "program/tests/ui_test_support.h"

namespace zorad::test {
namespace {

// A consultation with chest pain, pressure-like and not pleuritic, and its differential.
class EvidenceFactors : public ::testing::Test {
protected:
  void SetUp() override {
    openConsultation(*app.program, "Evidence Patient", "chest pain",
                     {{"1.10.1", 5}, {"1.10.1.1", 5}, {"1.10.1.3", 1}, {"1.11.2", 5}});
    diff = qobject_cast<DifferentialWindow*>(frame->findChildWindow(wclass::differential));
    ASSERT_NE(diff, nullptr);
  }
  void TearDown() override { s.caseRecord.modified = false; }
  StartedProgram app;
  MainFrame* frame = app.program->frame();
  Session& s = app.program->session();
  DifferentialWindow* diff = nullptr;
};

TEST_F(EvidenceFactors, DiseaseToFindingsShowsWhatEachAnswerDoesToTheOdds) {
  clickRow(diff->list(0), 0);
  ASSERT_TRUE(frame->command(cmd::explainDisease));
  QWidget* why = frame->findChildWindow(wclass::explainDisease);
  ASSERT_NE(why, nullptr);
  auto* list = why->findChild<QListWidget*>();

  // The rates of the disease's item for each finding, worked out here from the tables.
  const std::int16_t f = s.kb.frameOfCode(codeIndex(s.kb, "{.1.1"));
  ASSERT_EQ(s.kb.frameKind(f), 1);
  auto expected = [&](const char* code, bool present) {
    const std::int16_t c = codeIndex(s.kb, code);
    for (int k = 0; k < s.kb.frameItemCount(f); ++k) {
      const std::int32_t slot = s.kb.frameFirstSlot(f) + k;
      if (s.kb.itemCodeIndex(slot) != c) continue;
      const double tpr = s.kb.itemTPR(slot), fpr = s.kb.itemFPR(slot);
      return present ? tpr / fpr : (1 - tpr) / (1 - fpr);
    }
    return -1.0;
  };
  struct Case {
    const char* code;
    bool present;
  };
  int shown = 0;
  for (const Case& c : {Case{"1.10.1.1", true}, Case{"1.10.1.3", false}, Case{"1.11.2", true}}) {
    SCOPED_TRACE(c.code);
    const double want = expected(c.code, c.present);
    if (want < 0) continue;  // not an item of this disease
    const QString name = toQt(findingName(s, codeIndex(s.kb, c.code)));
    for (int row = 0; row < list->count(); ++row) {
      const QString text = list->item(row)->text();
      const QRegularExpressionMatch m = QRegularExpression(QString::fromUtf8("\u00d7([0-9.]+)$")).match(text);
      if (!text.contains(name.simplified().right(12)) || !m.hasMatch()) continue;
      ++shown;
      EXPECT_NEAR(m.captured(1).toDouble(), want, want >= 1 ? 0.05 : 0.005) << text.toStdString();
      if (want < 1) {
        EXPECT_TRUE(m.captured(1).startsWith("0.")) << text.toStdString();
      }
    }
  }
  EXPECT_GE(shown, 2) << "rows: " << list->count();
}

// The rows of the profile that show a factor, by slot.
std::map<std::int32_t, EvidenceFactor> shownFactors(const BrowseWindow* w) {
  std::map<std::int32_t, EvidenceFactor> out;
  for (const ProfileRow& r : w->profile().rows)
    if (r.evidence.shown()) out[r.slot] = r.evidence;
  return out;
}

TEST_F(EvidenceFactors, TheProfileAndFindingToDiseasesShowThemAndThePreferenceInvertsThem) {
  doubleClickRow(diff->list(0), 0);
  auto* profile = qobject_cast<BrowseWindow*>(frame->findChildWindow(wclass::browse));
  ASSERT_NE(profile, nullptr) << "the double click opened no profile";
  const std::int16_t disease = s.kb.frameOfCode(profile->frameCodeIndex());
  ASSERT_EQ(s.kb.frameKind(disease), framekind::bayesian);

  // Every answer of the case that moves the disease, with the core's factor and its meaning in
  // the tool tip; the rest none.
  const std::map<std::int32_t, EvidenceFactor> plain = shownFactors(profile);
  ASSERT_GE(plain.size(), 2u);
  std::int32_t below = -1;
  for (std::size_t row = 0; row < profile->profile().rows.size(); ++row) {
    const ProfileRow& r = profile->profile().rows[row];
    const EvidenceFactor want = itemEvidenceFactor(s, disease, r.slot);
    EXPECT_EQ(r.evidence.text, want.text) << r.phrase;
    const QString tip = profile->list()->model()->index(static_cast<int>(row), 0).data(Qt::ToolTipRole).toString();
    if (want.shown()) EXPECT_TRUE(tip.contains(toQt(want.meaning))) << tip.toStdString();
    if (want.shown() && want.value < 1) below = r.slot;
  }
  ASSERT_GE(below, 0) << "the absent finding lowers the disease";
  EXPECT_TRUE(plain.at(below).text.rfind("\xD7" "0.", 0) == 0) << plain.at(below).text;

  // Drawn under the status in the colour of its direction.
  const auto rowOfSlot = [&](std::int32_t slot) {
    for (std::size_t row = 0; row < profile->profile().rows.size(); ++row)
      if (profile->profile().rows[row].slot == slot) return static_cast<int>(row);
    return -1;
  };
  QListView* list = profile->list();
  list->scrollTo(list->model()->index(rowOfSlot(below), 0));
  const QRect cell = list->visualRect(list->model()->index(rowOfSlot(below), 0));
  const QImage shot = list->viewport()->grab().toImage();
  int red = 0;
  for (int x = cell.left() + profile->column(0); x < cell.left() + profile->column(1); ++x)
    for (int y = cell.top(); y <= cell.bottom() && y < shot.height(); ++y) {
      const QColor c = shot.pixelColor(x * shot.width() / list->viewport()->width(), y * shot.height() / list->viewport()->height());
      if (c.red() > 120 && c.green() < 60 && c.blue() < 60) ++red;
    }
  EXPECT_GT(red, 5) << "no factor drawn in the status column";

  // An item that occurs more in the disease has its LR- below 1.
  for (const ProfileRow& r : profile->profile().rows)
    if (r.hasCell && s.kb.itemTPR(r.slot) > s.kb.itemFPR(r.slot) + 0.05f && s.kb.itemTPR(r.slot) < 0.99f) {
      EXPECT_LT(std::stod(r.cell.lrMinus), 1.0) << r.phrase << " " << r.cell.lrMinus;
      break;
    }

  // The preferences' check box, clicked: the ratios below 1 read inverted, and the file keeps it.
  ModalScript script;
  script.expect("PREFS", [](QWidget* d) {
    setByClick(control<QCheckBox>(d, 6), true);
    clickLater(d, 2);
  });
  ASSERT_TRUE(frame->command(cmd::preferences));
  ASSERT_TRUE(script.waitFinished());
  EXPECT_TRUE(s.preferences.invertedRatios);
  QFile prf(app.home.path() / "ZORAD41.PRF");
  ASSERT_TRUE(prf.open(QIODevice::ReadOnly));
  const QByteArray bytes = prf.readAll();
  ASSERT_EQ(bytes.size(), kPreferenceBytes);
  EXPECT_EQ(bytes[prefbyte::invertedRatios], 1);
  const std::map<std::int32_t, EvidenceFactor> inverted = shownFactors(profile);
  ASSERT_EQ(inverted.size(), plain.size()) << "the open profile read the case again";
  EXPECT_TRUE(inverted.at(below).text.rfind("\xF7", 0) == 0) << inverted.at(below).text;
  EXPECT_EQ(profile->profile().ratios, RatioForm::inverted);

  // Finding->Diseases of the pressure-like pain: each frame it reaches ends with the factor.
  auto* data = qobject_cast<PatientDataWindow*>(frame->findChildWindow(wclass::patientData));
  ASSERT_NE(data, nullptr);
  const std::int16_t pain = codeIndex(s.kb, "1.10.1.1");
  int row = -1;
  for (int r = 0; r < data->list()->model()->rowCount(); ++r)
    if (data->findingAt(r) == pain) row = r;
  ASSERT_GE(row, 0);
  clickRow(data->list(), row);
  chooseCommand(*frame, 401);
  QWidget* explain = frame->findChildWindow(wclass::explainFinding);
  ASSERT_NE(explain, nullptr);
  auto* rows = explain->findChild<QListWidget*>();
  int withFactor = 0;
  for (int r = 0; r < rows->count(); ++r) {
    const QString text = rows->item(r)->text();
    if (QRegularExpression(QString::fromUtf8("   [\u00d7\u00f7][0-9.]+$")).match(text).hasMatch()) {
      ++withFactor;
      EXPECT_FALSE(rows->item(r)->toolTip().isEmpty()) << text.toStdString();
    }
  }
  EXPECT_GE(withFactor, 1) << "no frame row shows what the finding does to it";
}

}  // namespace
}  // namespace zorad::test
