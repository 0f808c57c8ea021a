#include "inference/ui/preferences_dialogs.h"

namespace zorad {

void runAprioriTablesDialog(MainFrame&) {}
void runCostEditor(MainFrame&) {}

}  // namespace zorad
