#include "kb/ui/qt_kb_ui.h"

#include <QCoreApplication>

namespace zorad {

QtKbUi::~QtKbUi() { delete fileLoad_; }

void QtKbUi::showFileLoadDialog() {
  if (!makeFileLoad_ || fileLoad_) return;
  fileLoad_ = makeFileLoad_(mainWindow());
  fileLoad_->show();
  QCoreApplication::processEvents();
}

void QtKbUi::closeFileLoadDialog() {
  delete fileLoad_;
}

}  // namespace zorad
