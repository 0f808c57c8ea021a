// The owner-drawn answer list of SELECTDATA (and of the hierarchical entry): a model over the
// core's selection lines, a delegate that draws the focus arrow, the expand marker, the state
// picture or value box and the text, and the view that answers lines from the keyboard, the
// mouse, the yes/no/unknown chooser and the value edit.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include "lexicon/selection.h"

class QLineEdit;
class QLabel;

namespace zorad {

struct LexiconContext;

class SelectionLinesModel : public QAbstractListModel {
  Q_OBJECT
public:
  SelectionLinesModel(SelectionLines& lines, QObject* parent) : QAbstractListModel(parent), lines_(lines) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const SelectionLine& line(int row) const { return lines_[static_cast<std::size_t>(row)]; }
  void reload();
  void changed(int row);
  // The line whose expand marker the mouse button is held on (-1: none); it shows FINDER_MID.
  void setMarkerHeld(int row);
  static constexpr int kMarkerHeldRole = Qt::UserRole + 1;

private:
  SelectionLines& lines_;
  int markerHeld_ = -1;
};

// Pixel columns of a line.
struct LineGeometry {
  static constexpr int kHeight = 16;
  static int shift(const SelectionLine& l) { return l.indent > 1 ? (l.indent - 1) * 8 : 0; }
  static int markerX(const SelectionLine& l) { return 14 + shift(l); }
  static constexpr int kMarkerSize = 11;
  // A bold top line (negative indent) has no expand marker: its picture stands in the marker's
  // place, so that its text, which starts further left than other lines', clears the picture.
  static int pictureX(const SelectionLine& l) { return l.indent < 0 ? markerX(l) : 30 + shift(l); }
  static int pictureWidth(const SelectionLine& l) { return l.numeric() ? 48 : 16; }
  static int textX(const SelectionLine& l) {
    return pictureX(l) + (l.state == linestate::heading ? 0 : pictureWidth(l)) + 4;
  }
};

class SelectionLineDelegate : public QStyledItemDelegate {
public:
  SelectionLineDelegate(LexiconContext& s, QObject* parent) : QStyledItemDelegate(parent), s_(s) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;

private:
  LexiconContext& s_;
};

class SelectionListView : public QListView {
  Q_OBJECT
public:
  SelectionListView(LexiconContext& s, SelectionLines& lines, QWidget* parent, bool hierarchical = false);
  SelectionLinesModel* linesModel() const { return model_; }
  void reload();
  // Takes an open value edit: false (the edit stays open, nothing entered) for a bad number.
  bool takeValueEdit();
  bool valueEditOpen() const;
  void cancelValueEdit();
  void openValueEdit(int row);
  void openChooser(int row);
  QLabel* chooser() const { return chooser_; }
  QLineEdit* valueEdit() const { return valueEdit_; }
  // Expands a line and notes that the hierarchy moved (the hierarchical dialog refills here).
  std::function<bool(int row)> expandHook;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void key(LineKey k);
  void chooserClick(int x, int y);
  // Whether the point lies on the expand marker of the row.
  bool onMarker(int row, const QPoint& p) const;

  LexiconContext& s_;
  SelectionLines& lines_;
  SelectionLinesModel* model_;
  QLineEdit* valueEdit_ = nullptr;
  QLabel* chooser_ = nullptr;
  int editRow_ = -1;
  int chooserRow_ = -1;
  int markerRow_ = -1;  // the row whose marker the button went down on
  bool hierarchical_ = false;
};

// The message for a value that is not a number; nothing is entered.
constexpr const char* kBadNumber = "Please enter the value as a number: digits, with a decimal point if needed (for example 7 or 2.5).";

}  // namespace zorad
