// The disease-profile browser: the window BrowseWClass (the header with its labels, one drawn
// row per item slot, the logic strip of boolean and value frames, the BAYES picture that opens
// the calculator), the picker BROWSE that chooses a frame by keywords or from the categories,
// and the label help BROWSE_HELP. Every text comes from lexicon/browse_profile.h.
#pragma once

#include <QDialog>
#include <QWidget>
#include <cstdint>

#include "lexicon/browse_profile.h"

class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QToolButton;

namespace zorad {

class LexiconFrame;
class BrowseHeader;
class ProfileModel;

class BrowseWindow : public QWidget {
  Q_OBJECT
public:
  // openBrowseWindow: at the top left of the client area, 90 pixels narrower and 20 less high.
  static BrowseWindow* open(LexiconFrame& frame, std::int16_t frameCodeIndex);

  std::int16_t frameCodeIndex() const { return profile_.frameCodeIndex; }
  const Profile& profile() const { return profile_; }
  QListView* list() const { return list_; }
  BrowseHeader* header() const { return header_; }
  QToolButton* bayesButton() const { return bayes_; }
  // The least width that shows the columns, a phrase column and the header in the window's font.
  int neededWidth() const;
  // The columns col0, col2, col4, col6 in pixels.
  int column(int i) const { return cols_[i]; }

  // Reads the profile again from the tables (after the case changed).
  void refill();
  Q_INVOKABLE void printContents();

protected:
  void resizeEvent(QResizeEvent* e) override;

private:
  BrowseWindow(LexiconFrame& frame, std::int16_t frameCodeIndex);
  void layoutColumns(int width);
  void rowDoubleClicked(int row);
  void bayesClicked();

  LexiconFrame& frame_;
  Profile profile_;
  int cols_[4] = {};
  BrowseHeader* header_ = nullptr;
  ProfileModel* model_ = nullptr;
  QListView* list_ = nullptr;
  QLabel* logic_ = nullptr;
  QToolButton* bayes_ = nullptr;
};

// The header: the frame's values and the column labels; a double click on a label shows its help.
class BrowseHeader : public QWidget {
  Q_OBJECT
public:
  BrowseHeader(BrowseWindow& window);
  // The label string (18 to 28) at the point, or 0.
  int labelAt(const QPoint& p) const;
  // The rectangle of a label, for tests and the help.
  QRect labelRect(int labelString) const;
  void updateHeight();

protected:
  void paintEvent(QPaintEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
  struct Label {
    int string;
    QRect rect;
  };
  std::vector<Label> layoutLabels() const;
  BrowseWindow& w_;
};

// BROWSE_HELP: a label's help text with OK.
void showBrowseHelp(QWidget* parent, int labelString, RatioForm form = RatioForm::inverted);

enum class PickerMode { browse = 0, hypothesis = 1, workingHypothesis = 2 };

// BROWSE: categories, then a category's frames, or the frames a keyword search found.
class BrowsePicker : public QDialog {
  Q_OBJECT
public:
  BrowsePicker(LexiconFrame& frame, PickerMode mode);
  std::int16_t chosen() const { return chosen_; }
  QListWidget* list() const { return list_; }

private:
  void showCategories();
  void fill(const std::vector<std::int16_t>& codes, bool allBold);
  void enter();
  void select();

  LexiconFrame& frame_;
  PickerMode mode_;
  QLineEdit* edit_ = nullptr;
  QLabel* found_ = nullptr;
  QLabel* categoriesNote_ = nullptr;
  QPushButton* selectButton_ = nullptr;
  QPushButton* showCategories_ = nullptr;
  QListWidget* list_ = nullptr;
  bool keywordMode_ = false;
  bool categories_ = true;
  std::int16_t chosen_ = 0;
};

// pickFrame: mode browse shows the chosen frame in a browse window and returns 0; the other
// modes return the chosen frame's code index (0 on Cancel).
std::int16_t pickFrame(LexiconFrame& frame, PickerMode mode);

}  // namespace zorad
