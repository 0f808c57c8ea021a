// The program's modes and its five menu bars as data: which pop-up menus each menu state shows,
// the command numbers with their texts (mnemonics and accelerator hints kept), the separators,
// and which commands each state disables. The windowed program builds its menus from these
// tables and enables a command exactly when it is not in the disabled set.
#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "case/commands.h"

namespace zorad {

struct CaseContext;

// The program's mode as its menu bar shows it: no case, a consultation (or critique), a
// simulation, a simulation opened as a test case.
enum class MenuState { base = 1, consultation = 2, simulation = 3, test = 4 };

// The menu resources, one per menu state (the simulation state has two).
enum class MenuResource { base, consultation, simulation, simulationNoCheat, test };

constexpr int kMaxCommand = 1000;

struct MenuCommand {
  int number = 0;       // 0: a separator
  std::string text;
};

struct PopupMenu {
  std::string title;    // "&File", "&Edit", ...
  std::vector<MenuCommand> commands;
};

// The pop-up menus of a menu bar, left to right (Help last).
std::vector<PopupMenu> menuBar(MenuResource resource);

// The accelerator table ZoradAcc: key names and command numbers, five entries in order.
struct Accelerator {
  const char* key;  // as a key sequence text: "Alt+Backspace", "Shift+Del", ...
  int command;
};
const std::vector<Accelerator>& acceleratorTable();

// The program's mode.
struct ModeState {
  MenuState menuState = MenuState::base;
  bool testCase = false;  // the open simulation was saved as a test case
  std::bitset<kMaxCommand> disabled;
  std::string sideItemText = "&To Simulation";  // of cmd::switchSide

  bool enabled(int command) const {
    return command > 0 && command < kMaxCommand && !disabled.test(static_cast<std::size_t>(command));
  }
  void enable(int command, bool on) {
    if (command > 0 && command < kMaxCommand) disabled.set(static_cast<std::size_t>(command), !on);
  }
};

// The menu resource that menu state shows (state 3 honours noCheatMenu).
MenuResource menuResourceFor(const CaseContext& s);

// Selects the menu of the state and disables the commands the state disables; every other
// command of that menu is enabled. Then updates the side switch.
void setMenuState(CaseContext& s, MenuState state);

// The side switch reads "&To Consultation " on the simulation side, where New is enabled only with
// automatic simulations; "&To Simulation" on the consultation side, where New is enabled.
void updateSideItem(CaseContext& s);

}  // namespace zorad
