// The two explanation windows, each existing at most once: ExpWClass ("Explain Finding", the
// diseases that could explain a finding, with their chains) and WhyWClass (the findings and
// sub-decisions that bear on a frame, captioned with its name). Each frame's row of the one and
// each finding's row of the other end with the evidence factor (inference/evidence_factor.h).
// Built once when they open.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

class QListWidget;

namespace zorad {

class CaseFrame;
struct CaseContext;

// The evidence a finding of the case puts on a frame ("×2.5", "×0.40", "+45%"), empty when the
// finding applies nothing there.
QString evidenceFactorText(CaseContext& s, std::int16_t frameCodeIndex, std::int16_t findingCodeIndex);

class ExplainWindow : public QWidget {
  Q_OBJECT
public:
  // Finding->Diseases: only one window; null when none was opened.
  static ExplainWindow* showFor(CaseFrame& frame, std::int16_t findingCodeIndex);
  QListWidget* list() const { return list_; }

private:
  explicit ExplainWindow(CaseFrame& frame);
  CaseFrame& frame_;
  QListWidget* list_;
};

class WhyWindow : public QWidget {
  Q_OBJECT
public:
  static WhyWindow* showFor(CaseFrame& frame, std::int16_t frameCodeIndex);
  QListWidget* list() const { return list_; }

private:
  explicit WhyWindow(CaseFrame& frame);
  QListWidget* list_;
};

}  // namespace zorad
