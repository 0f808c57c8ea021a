// Evidence at a glance: Disease->Findings shows beside each finding of the case the factor it
// puts on the disease's odds: TPR/FPR for a finding present, (1 - TPR)/(1 - FPR) for one
// absent, a factor below 1 as the number it is.
#include <QListWidget>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "app/session.h"
#include "case/finding_phrasing.h"
#include "case/ui/differential_window.h"
#include "app/ui/main_frame.h"
#include "platform/ui/qt_text.h"
#include "program/tests/ui_test_support.h"

namespace zorad::test {
namespace {

TEST(EvidenceFactors, DiseaseToFindingsShowsWhatEachAnswerDoesToTheOdds) {
  StartedProgram app;
  MainFrame* frame = app.program->frame();
  Session& s = app.program->session();
  openConsultation(*app.program, "Evidence Patient", "chest pain",
                   {{"1.10.1", 5}, {"1.10.1.1", 5}, {"1.10.1.3", 1}, {"1.11.2", 5}});
  auto* diff = qobject_cast<DifferentialWindow*>(frame->findChildWindow("DiffWClass"));
  ASSERT_NE(diff, nullptr);
  clickRow(diff->list(0), 0);
  ASSERT_TRUE(frame->command(403));
  QWidget* why = frame->findChildWindow("WhyWClass");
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

}  // namespace
}  // namespace zorad::test
