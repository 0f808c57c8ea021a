// The two patient windows on the right of the frame: PatInfoWClass (name, age, sex, chief
// complaint, selected hypothesis, test charge; rows 0-2 selectable) and HstListWClass, the
// patient data as a tree of headings, levels and phrased findings, with extended selection.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QWidget>
#include <vector>

#include "case/finding_phrasing.h"

namespace zorad {

struct CaseContext;
class CaseFrame;

class PatientInfoModel : public QAbstractListModel {
  Q_OBJECT
public:
  explicit PatientInfoModel(CaseContext& s, QObject* parent) : QAbstractListModel(parent), s_(s) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void reload();

private:
  CaseContext& s_;
  std::vector<std::string> rows_;
};

class PatientInfoWindow : public QWidget {
  Q_OBJECT
public:
  explicit PatientInfoWindow(CaseFrame& frame);
  void refill();
  // The selected row, or -1.
  int selectedRow() const;
  // The window's height for its rows.
  int fittingHeight() const;
  QListView* list() const { return list_; }

private:
  CaseFrame& frame_;
  CaseContext& s_;
  QListView* list_;
  PatientInfoModel* model_;
};

class PatientDataModel : public QAbstractListModel {
  Q_OBJECT
public:
  explicit PatientDataModel(CaseContext& s, QObject* parent) : QAbstractListModel(parent), s_(s) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void reload(PatientView view);
  // Shows lines built elsewhere (the findings a minimal-differential row explains).
  void setLines(std::vector<PatientDataLine> lines);
  const PatientDataLine& line(int row) const { return lines_[static_cast<std::size_t>(row)]; }

  static constexpr int kHeadingRole = Qt::UserRole + 1;
  static constexpr int kEmphasisRole = Qt::UserRole + 2;

private:
  CaseContext& s_;
  std::vector<PatientDataLine> lines_;
};

class PatientDataWindow : public QWidget {
  Q_OBJECT
public:
  explicit PatientDataWindow(CaseFrame& frame);
  void refill();
  // The explained-findings view of the lines given.
  void showExplained(std::vector<PatientDataLine> lines);
  std::vector<int> selectedRows() const;
  // The finding a line names (first and third code bytes not 0), or -1.
  std::int16_t findingAt(int row) const;
  // Finding->Diseases for the line under the caret.
  void explainSelected();
  QListView* list() const { return list_; }
  PatientView view = PatientView::normal;

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  void selectionChanged();
  // The menu of a right click: change the answer, retract, explain, the profile of a frame.
  void showContextMenu(const QPoint& at);

  CaseFrame& frame_;
  CaseContext& s_;
  QListView* list_;
  PatientDataModel* model_;
};

// Opens the information window when absent, creates or rebuilds the patient-data window, and
// repaints the information window.
void refreshPatientWindows(CaseFrame& frame);
// The patient-data window's title (its caption), when the window exists.
void setPatientDataTitle(CaseFrame& frame, const std::string& title);

}  // namespace zorad
