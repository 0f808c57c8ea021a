// The disk prompt.
#include "install/disk_prompt.h"

#include <string>

#include "install/screen_drawing.h"

namespace zorad::install {

int switchDisks(InstallContext& context, std::string_view diskName) {
  Console& console = context.console;
  Screen& screen = console.screen();
  console.sound(440, 200);
  // Window and cursor are saved before the box is drawn. The window goes back first below, because
  // x and y were read inside it.
  const TextWindow working = screen.currentWindow();
  const int x = screen.wherex(), y = screen.wherey();

  drawDblBox(screen, 10, 15, 70, 18);
  screen.gotoxy(2, 1);
  screen.cputs("Please insert the disk: <" + std::string(diskName) + ">");
  screen.gotoxy(2, 2);
  screen.cputs("Hit any key when ready.");
  const int k = console.getKey();

  clearArea(screen, 10, 15, 70, 18);
  screen.window(working.left, working.top, working.right, working.bottom);
  screen.gotoxy(x, y);
  // Tested after the screen is restored, so ESC leaves the same display as other keys but changes
  // no disk.
  if (k == key::kEscape) return 1;

  const std::string& source = context.state.sourceDir;
  // "A:\install" gives drive A; a source without a drive letter means the current drive.
  const char drive = source.size() >= 2 && source[1] == ':' ? source[0] : context.drives().currentDrive();
  context.drives().insertDisk(drive, diskName);
  return 0;
}

int checkForESC(Console& console) {
  // Without this test getKey could wait for a key. A key other than ESC is read and lost.
  if (!console.keyWaiting()) return 0;
  return console.getKey() == key::kEscape ? 1 : 0;
}

}  // namespace zorad::install
