// The simulation commands whose windows live here: "Show &Scores" (307) and the Cheat menu's
// "&Hint from Case" (601), "&Show Final Dx" (602) and "&Run All Data" (603).
#pragma once

namespace zorad {

class SimFrame;

// Gives the frame the handlers of 307 and 601-603 and the port its SHOW_FINAL_DX dialog.
void installScoreAndCheatCommands(SimFrame& frame);

}  // namespace zorad
