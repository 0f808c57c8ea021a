// Help at a keyword: the program's own help pages, shipped with it as resources, shown in one
// help window opened at the topic ("General", "Menus", "Browse", "Theory").
#pragma once

#include <QString>

namespace zorad {

class MainFrame;

void showHelp(MainFrame& frame, const QString& topic);

}  // namespace zorad
