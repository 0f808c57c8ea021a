// The minimal differential's windows: PmmWClass, the list (3007) of the diseases each step chose
// under its heading, which takes the top of the left column while the differential moves below
// it; CancelWClass, the small "PRESS ESCAPE TO CANCEL" window shown while the steps re-run the
// case. Commands 404 to 408 live here; the frame's Save, Save As and Close restore first.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QWidget>

namespace zorad {

struct CaseContext;
class CaseFrame;

// The heading row and one row per chosen disease.
class MinimalModel : public QAbstractListModel {
  Q_OBJECT
public:
  MinimalModel(CaseContext& s, QObject* parent) : QAbstractListModel(parent), s_(s) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void reload();

private:
  CaseContext& s_;
};

class MinimalWindow : public QWidget {
  Q_OBJECT
public:
  explicit MinimalWindow(CaseFrame& frame);
  QListView* list() const { return list_; }
  void reload();
  // The row under the caret below the heading (0 for the first disease), or -1.
  int caretRow() const;

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  CaseFrame& frame_;
  CaseContext& s_;
  QListView* list_;
  MinimalModel* model_;
};

// Gives the frame commands 404 to 408.
void installMinimalCommands(CaseFrame& frame);
// Restores the case from under an active minimal differential with its windows: the minimal
// window goes, the differential back to its place, the patient windows and commands as before.
void restoreMinimalWindows(CaseFrame& frame);
// Shows or removes the cancel window at the top-right corner of the frame's client area.
void showCancelWindow(CaseFrame& frame, bool shown);

}  // namespace zorad
