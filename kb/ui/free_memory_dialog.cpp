#include "kb/ui/free_memory_dialog.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/dialog_units.h"

namespace zorad {

namespace {

// The host's available memory in bytes (MemAvailable), 0 when it cannot be read.
unsigned long availableMemory() {
  QFile f("/proc/meminfo");
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("MemAvailable:")) return line.mid(13).trimmed().split(' ').first().toULong() * 1024UL;
  return 0;
}

}  // namespace

void showFreeMemory(QWidget* parent, bool autoClose) {
  QDialog d(parent);
  d.setObjectName("SHOWMEM");
  d.setWindowTitle("Free Memory");
  const DialogUnits du(&d);
  const unsigned long global = availableMemory();
  // The local heap was one 64 KB segment; the largest block there is at most that.
  const unsigned long local = global < 65535UL ? global : 65535UL;
  du.place(new QLabel("Local:", &d), 10, 10, 40, 10);
  auto* l = du.place(new QLabel(QString::asprintf("%lu", local), &d), 52, 10, 70, 10);
  l->setObjectName("ctl103");
  du.place(new QLabel("Global:", &d), 10, 24, 40, 10);
  auto* g = du.place(new QLabel(QString::asprintf("%lu", global), &d), 52, 24, 70, 10);
  g->setObjectName("ctl105");
  QPushButton* ok = endingButton(&d, du, 1, "OK", 45, 42, 40);
  ok->setDefault(true);
  QTimer timer;
  if (autoClose) {
    ok->hide();
    timer.setObjectName("timer1");
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &d, [&d] { d.done(1); });
    timer.start(6000);
  }
  d.setFixedSize(du.x(130), du.y(62));
  d.exec();
}

}  // namespace zorad
