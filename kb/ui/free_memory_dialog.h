// SHOWMEM: the free-memory figures, closed by OK or, when asked to close itself, by its timer
// after six seconds.
#pragma once

class QWidget;

namespace zorad {

void showFreeMemory(QWidget* parent, bool autoClose);

}  // namespace zorad
