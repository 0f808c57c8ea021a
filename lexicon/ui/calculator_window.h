// The Bayes/Boolean calculator window BayesWClass: one frame's items, each line marked present
// or absent with its yes/no picture (a nested frame given a closeness in its value box), with the
// posterior of a bayesian frame or the closeness to true and false of a boolean frame. A nested
// frame's row opens a calculator of its own, whose result goes back into that row when it closes.
// The arithmetic is the core's (inference/calculator.h); the rows' texts are the browser's.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "inference/calculator.h"
#include "lexicon/browse_profile.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace zorad {

class LexiconFrame;
class CalculatorModel;

// What the calculator says of typed text it cannot take.
constexpr const char* kBadPrior = "Please enter the prior as a probability: a number from 0 to 1 (for example 0.05).";
constexpr const char* kBadCloseness =
    "Please enter the closeness as a number from 0 to 1, with a minus sign for the closeness to false (for example 0.8 "
    "or -0.25).";

class CalculatorWindow : public QWidget {
  Q_OBJECT
public:
  // openCalculator: bayesian and boolean frames only (a beep for others); null when not opened.
  static CalculatorWindow* open(LexiconFrame& frame, std::int16_t frameIndex, CalculatorWindow* parent = nullptr,
                                int parentRow = -1);

  std::int16_t frameIndex() const { return frame_; }
  bool bayesian() const { return bayes_; }
  const std::vector<CalculatorRow>& rows() const { return rows_; }
  QListView* list() const { return list_; }
  // Where line k of a row has its yes/no picture (k = 0 for an ordinary item, the 1-based bin
  // otherwise) and where a nested frame's value box is, in the list's viewport; empty when the
  // row has none or is not shown.
  QRect pictureRect(int row, int k) const;
  QRect valueBoxRect(int row) const;

  // Marks line k of a row present or absent; marking the marked half again clears it.
  void mark(int row, int k, bool present);
  // A nested frame's closeness, as its value box takes it.
  void setNestedValue(int row, float value);
  void clearAll();
  // What a parent's row takes: the posterior (bayesian) or the closeness to true, or minus the
  // closeness to false when that is larger (boolean).
  float result() const;
  // The text of result box 0 (posterior, or closeness to true) or 1 (closeness to false).
  QString resultText(int box) const;
  Q_INVOKABLE void printContents();

  // The layout of one row at a width, relative to the row's top: its height, the pictures of its
  // lines and its value box. Shared by the drawing and the clicks.
  struct RowGeometry {
    int height = 0;
    std::vector<std::pair<int, QRect>> pictures;  // (line k, rectangle)
    QRect valueBox;
  };
  RowGeometry rowGeometry(int row, int width) const;
  const Profile& profile() const { return profile_; }
  // The columns of the statistics and the pictures at a viewport width.
  struct Columns {
    int phraseLeft, phraseRight, valueLeft, tprLeft, fprLeft, statWidth, pictureLeft;
  };
  Columns columns(int width) const;
  int lineHeight() const;
  // The least size that shows the boxes side by side and a phrase column in the window's font.
  QSize neededSize() const;
  // A nested frame's value as its box shows it (3 decimals, empty when 0).
  QString valueText(int row) const;
  // The TPR (or FPR) of line k of a row, with 7 decimals.
  QString statText(int row, int k, bool tpr) const;

protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  CalculatorWindow(LexiconFrame& frame, std::int16_t frameIndex);
  void refreshResults();
  void rowsChanged();
  void openValueEdit(int row);
  // Takes the open value edit: false, with a message (unless sayWhy is false, when the edit
  // is dropped), for text that is no closeness.
  bool takeValueEdit(bool sayWhy = true);
  // A prior typed that is no probability is said so once the typing ends.
  void checkTypedPrior();
  void openNested(int row);
  int rowAt(const QPoint& viewportPoint) const;

  LexiconFrame& frame_ref_;
  std::int16_t frame_;
  bool bayes_;
  Profile profile_;
  std::vector<CalculatorRow> rows_;
  CalculatorModel* model_ = nullptr;
  QListView* list_ = nullptr;
  QPushButton* clear_ = nullptr;
  QLineEdit* prior_ = nullptr;
  bool checkingPrior_ = false;
  QLabel* heads_[2] = {};
  QLabel* box_[2] = {};
  QLabel* logic_ = nullptr;
  QLineEdit* valueEdit_ = nullptr;
  int editedRow_ = -1;
  QPointer<CalculatorWindow> parent_;
  int parentRow_ = -1;
};

}  // namespace zorad
