#include "program/tools/shots_support.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdio>

#include "app/ui/main_frame.h"
#include "app/ui/zorad_program.h"
#include "case/commands.h"
#include "sim/ui/qt_sim_ui.h"

namespace zorad::shots {

void Shots::save(QWidget* w, const QString& name) {
  if (!w) {
    std::fprintf(stderr, "zorad-shots: no window for %s\n", name.toUtf8().constData());
    return;
  }
  QApplication::processEvents();
  const QString path = outDir + "/" + name + suffix + ".png";
  if (w->grab().save(path)) {
    ++saved;
    std::printf("%s\n", path.toUtf8().constData());
  } else {
    std::fprintf(stderr, "zorad-shots: could not write %s\n", path.toUtf8().constData());
  }
}

void Shots::captureModal(const std::function<void()>& open, const QString& name) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [this, timer, name] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    timer->stop();
    save(w, name.isEmpty() ? w->objectName() : name);
    if (auto* d = qobject_cast<QDialog*>(w))
      d->done(0);
    else
      w->close();
  });
  timer->start(20);
  open();
  timer->deleteLater();
}

void Shots::printPdf(const QString& name) {
  if (!suffix.isEmpty()) return;
  QtSimUi& port = program.port();
  const QString before = port.printFile();
  const QString path = outDir + "/" + name + ".pdf";
  port.setPrintFile(path);
  frame.command(cmd::print);
  port.setPrintFile(before);
  std::printf("%s\n", path.toUtf8().constData());
}

}  // namespace zorad::shots
