// Help at a keyword: the program's own help pages, shipped with it as resources, shown in one
// help window opened at the topic ("General", "Menus", "Browse", "Theory", or the page of a
// window class or dialog, "Index" listing them all), with Back, Forward, Index and a search
// field; F1 opens the page of the dialog or window in front.
#pragma once

#include <QString>

class QWidget;

namespace zorad {

class CaseFrame;

// over: the modal dialog the help is asked from (its own help window), else the frame's.
void showHelp(CaseFrame& frame, const QString& topic, QWidget* over = nullptr);

// F1 for the whole program; once per frame.
void installHelpKey(CaseFrame& frame);

}  // namespace zorad
