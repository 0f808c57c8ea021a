// The dialogs the knowledge-base layer asks for: the modeless file-load dialog shown while the
// knowledge base loads (its messages go through the port's message boxes, kb/messages.h).
// kb/ui implements it; a headless run shows nothing.
#pragma once

#include "platform/ui_port.h"

namespace zorad {

class KbUi : public virtual UiPort {
public:
  virtual void showFileLoadDialog() {}
  virtual void closeFileLoadDialog() {}
};

}  // namespace zorad
