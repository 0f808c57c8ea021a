// The finding-entry dialogs: SEARCHFIND (keywords for chief complaints or findings), SELECTDATA
// (the answer list over the selection buffer), HIER_FIND (walking the hierarchy), CUR_SEL (what
// has been selected) and CH_COM_TEXT (a free-text chief complaint).
#pragma once

#include <QDialog>

#include "lexicon/selection.h"

class QLineEdit;
class QListWidget;
class QLabel;

namespace zorad {

class LexiconFrame;
class SelectionListView;

// SEARCHFIND: ends with 1 (the selection buffer holds candidates), 0 (Cancel) or -1 (the
// hierarchical entry instead).
class KeywordEntryDialog : public QDialog {
  Q_OBJECT
public:
  explicit KeywordEntryDialog(LexiconFrame& frame);
  QLineEdit* field(int i) const { return fields_[i]; }

private:
  void search();

  LexiconFrame& frame_;
  QLineEdit* fields_[5] = {};
  QLabel* found_ = nullptr;
};

// SELECTDATA: Process (1) records and propagates, Exit (2) ends with 0.
class SelectDataDialog : public QDialog {
  Q_OBJECT
public:
  SelectDataDialog(LexiconFrame& frame, SelectMode mode);
  SelectionListView* list() const { return list_; }
  SelectionLines& lines() { return lines_; }

private:
  void process();

  LexiconFrame& frame_;
  SelectionLines lines_;
  SelectionListView* list_ = nullptr;
};

// Shows the keyword or the hierarchical dialog, switching between them, until one ends with 0
// or 1; notes in the selection state which one completed.
int runEntryDialog(LexiconFrame& frame);
// SELECTDATA over the selection buffer with the frames the user chose to document afterwards:
// 1 on Process, 0 on Exit.
int selectData(LexiconFrame& frame);
// The entry of a new case's findings: an entry dialog, then SELECTDATA after the keyword route;
// false when the user cancelled either.
bool enterFindings(LexiconFrame& frame);
// CH_COM_TEXT: the free-text chief complaint.
void askFreeTextChiefComplaint(LexiconFrame& frame);
// CUR_SEL: the selection summary.
void showSelectionSummary(LexiconFrame& frame);

}  // namespace zorad

namespace zorad {

// HIER_FIND: the hierarchy walked level by level; ends with 1 (Process), 0 (Cancel) or -1
// (the keyword entry instead).
class HierarchyDialog : public QDialog {
  Q_OBJECT
public:
  explicit HierarchyDialog(LexiconFrame& frame);
  SelectionListView* list() const { return list_; }

private:
  void openLevel(int row);
  void backTo(int pathRow);
  void fill();

  LexiconFrame& frame_;
  SelectionLines lines_;
  std::vector<SelectionLine> path_;
  SelectionListView* list_ = nullptr;
  QListWidget* pathList_ = nullptr;
};

}  // namespace zorad
