// The knowledge-base layer's dialogs on Qt: the modeless file-load dialog of the start-up.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "kb/kb_ui.h"
#include "platform/ui/qt_ui_port.h"

namespace zorad {

class QtKbUi : public virtual KbUi, public QtUiPort {
public:
  ~QtKbUi() override;

  // Makes the start-up's file-load dialog; the program supplies it.
  void setFileLoadDialogFactory(std::function<QWidget*(QWidget* parent)> make) { makeFileLoad_ = std::move(make); }
  void showFileLoadDialog() override;
  void closeFileLoadDialog() override;
  QWidget* fileLoadDialog() const { return fileLoad_; }

private:
  QPointer<QWidget> fileLoad_;
  std::function<QWidget*(QWidget*)> makeFileLoad_;
};

}  // namespace zorad
