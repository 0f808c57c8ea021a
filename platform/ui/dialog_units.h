// Dialogs are laid out in dialog units, as their resources describe them: one horizontal unit
// is a quarter of the dialog font's average character width, one vertical unit an eighth of its
// height. Placing a control converts its rectangle into device-independent pixels.
#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QWidget>

namespace zorad {

class DialogUnits {
public:
  explicit DialogUnits(const QWidget* dialog) {
    const QFontMetrics fm(dialog->font());
    cx_ = fm.averageCharWidth();
    cy_ = fm.height();
  }
  int x(int units) const { return (units * cx_ + 2) / 4; }
  int y(int units) const { return (units * cy_ + 4) / 8; }
  QRect rect(int x0, int y0, int w, int h) const { return QRect(x(x0), y(y0), x(w), y(h)); }
  // Places the widget at the rectangle given in dialog units.
  template <typename W>
  W* place(W* w, int x0, int y0, int width, int height) const {
    w->setGeometry(rect(x0, y0, width, height));
    return w;
  }

private:
  int cx_ = 6;
  int cy_ = 13;
};

}  // namespace zorad

#include <QDialog>
#include <QPushButton>

namespace zorad {

// A push button numbered as its control ("ctl" + number), placed in dialog units.
inline QPushButton* numberedButton(QDialog* d, const DialogUnits& du, int id, const char* text, int x, int y,
                                   int w = 60, int h = 14) {
  auto* b = du.place(new QPushButton(text, d), x, y, w, h);
  b->setObjectName(QString("ctl%1").arg(id));
  b->setAutoDefault(true);
  return b;
}

// The same, ending the dialog with its number.
inline QPushButton* endingButton(QDialog* d, const DialogUnits& du, int id, const char* text, int x, int y,
                                 int w = 60, int h = 14) {
  QPushButton* b = numberedButton(d, du, id, text, x, y, w, h);
  QObject::connect(b, &QPushButton::clicked, d, [d, id] { d->done(id); });
  return b;
}

}  // namespace zorad
