// The differential window DiffWClass: the disease list (3003), the disease tree (3004) and the
// intermediate decisions (3005) over the core's rows, the "Probability Changes" box (3006) and
// the options bitmap that picks one of the three layouts. Rows are drawn by a delegate with the
// probability, change and name columns aligned in pixels.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace zorad {

struct CaseContext;
class CaseFrame;

// The rows of one of the three lists.
class DifferentialModel : public QAbstractListModel {
  Q_OBJECT
public:
  DifferentialModel(CaseContext& s, int list, QObject* parent);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  std::int16_t frameAt(int row) const;
  void reload();

  static constexpr int kDepthRole = Qt::UserRole + 1;
  static constexpr int kPrefixRole = Qt::UserRole + 2;
  static constexpr int kNameRole = Qt::UserRole + 3;

private:
  CaseContext& s_;
  int list_;
};

// Draws a row: the probability, the change column and the name, each at its pixel column;
// tree rows below the top in the second differential font; a row without a probability is a
// heading. Selected rows are inverted.
class DifferentialRowDelegate : public QStyledItemDelegate {
public:
  DifferentialRowDelegate(CaseContext& s, QObject* parent) : QStyledItemDelegate(parent), s_(s) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;

private:
  CaseContext& s_;
};

class DifferentialWindow : public QWidget {
  Q_OBJECT
public:
  explicit DifferentialWindow(CaseFrame& frame);
  ~DifferentialWindow() override;

  // Show Differential: opens the window or brings it to the top, and fills it.
  static DifferentialWindow* showFor(CaseFrame& frame);

  // Refills the lists from the core, keeping the selection.
  void refill();
  // Shows the core's rows as they stand, without ranking again (the minimal differential takes
  // rows out of them).
  void reloadRows();
  void setLayoutMode(int layout);
  int layoutMode() const;
  QListView* list(int i) const { return lists_[i]; }

protected:
  void resizeEvent(QResizeEvent*) override;
  void closeEvent(QCloseEvent*) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void placeControls();
  void selectionChanged(int list);
  void rowActivated(int list, const QModelIndex& index);
  void applySelection();

  CaseFrame& frame_;
  CaseContext& s_;
  QListView* lists_[3] = {};
  DifferentialModel* models_[3] = {};
  QCheckBox* changes_ = nullptr;
  QLabel* options_ = nullptr;
  bool filling_ = false;
};

}  // namespace zorad
