// The two explanation windows, each existing at most once: ExpWClass ("Explain Finding", the
// diseases that could explain a finding, with their chains) and WhyWClass (the findings and
// sub-decisions that bear on a frame, captioned with its name). Built once when they open.
#pragma once

#include <QWidget>
#include <cstdint>

class QListWidget;

namespace zorad {

class MainFrame;

class ExplainWindow : public QWidget {
  Q_OBJECT
public:
  // Finding->Diseases: only one window; null when none was opened.
  static ExplainWindow* showFor(MainFrame& frame, std::int16_t findingCodeIndex);
  QListWidget* list() const { return list_; }

private:
  explicit ExplainWindow(MainFrame& frame);
  MainFrame& frame_;
  QListWidget* list_;
};

class WhyWindow : public QWidget {
  Q_OBJECT
public:
  static WhyWindow* showFor(MainFrame& frame, std::int16_t frameCodeIndex);
  QListWidget* list() const { return list_; }

private:
  explicit WhyWindow(MainFrame& frame);
  QListWidget* list_;
};

}  // namespace zorad
