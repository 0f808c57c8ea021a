// The frame's window management, as a desktop user expects it beside the program's own menus:
// the W&indow menu just before Help (Tile, Cascade, Close All and the numbered list of the open
// child windows), Ctrl+F4 and Esc closing the active child window, Ctrl+Tab and Ctrl+Shift+Tab
// moving between them, and the frame's caption naming the case with its modified mark.
#pragma once

#include <QString>

class QMenu;
class QMdiSubWindow;

namespace zorad {

class CaseFrame;
struct CaseContext;

// Inserts the Window menu into the frame's menu bar before Help (at the end when there is no
// Help); called each time the menu bar is built.
QMenu* addWindowMenu(CaseFrame& frame);

// The keys that close and cycle the child windows; once per frame.
void addWindowKeys(CaseFrame& frame);

// Each new child leaves Ctrl+F4 to the frame.
void leaveCloseKeysToFrame(QMdiSubWindow* child);

// The frame's caption: "Zorad Application" with no case, else the case's file name (or
// "Untitled") after it, with the modified mark "[*]".
QString frameTitle(const CaseContext& s);

}  // namespace zorad
