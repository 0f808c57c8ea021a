// The menu bars and the enabling of commands by menu state and side.
#include <gtest/gtest.h>

#include <algorithm>

#include "case/menus.h"
#include "tests/support/kb_fixture.h"

namespace zorad::test {
namespace {

std::vector<std::string> titles(MenuResource r) {
  std::vector<std::string> t;
  for (const PopupMenu& p : menuBar(r)) t.push_back(p.title);
  return t;
}

// The commands of a pop-up menu, 0 for each separator.
std::vector<int> numbers(MenuResource r, const std::string& title) {
  for (const PopupMenu& p : menuBar(r))
    if (p.title == title) {
      std::vector<int> v;
      for (const MenuCommand& c : p.commands) v.push_back(c.number);
      return v;
    }
  return {};
}

TEST(Menus, EachMenuBarHasItsPopupsAndSeparators) {
  using V = std::vector<std::string>;
  EXPECT_EQ(titles(MenuResource::base), (V{"&File", "&Edit", "&Browse", "&Help"}));
  EXPECT_EQ(titles(MenuResource::consultation), (V{"&File", "&Edit", "&Workup", "Exp&lain", "&Browse", "&Help"}));
  EXPECT_EQ(titles(MenuResource::simulation), (V{"&File", "&Edit", "&Workup", "Exp&lain", "&Browse", "&Cheat", "&Help"}));
  EXPECT_EQ(titles(MenuResource::simulationNoCheat), (V{"&File", "&Edit", "&Workup", "Exp&lain", "&Browse", "&Help"}));
  EXPECT_EQ(titles(MenuResource::test), (V{"&File", "&Edit"}));
  using N = std::vector<int>;
  EXPECT_EQ(numbers(MenuResource::base, "&File"), (N{101, 0, 102, 103, 104, 0, 105, 106, 0, 110, 108, 111, 0, 107}));
  EXPECT_EQ(numbers(MenuResource::base, "&Edit"), (N{201, 0, 202, 203, 204, 205, 0, 207, 208}));
  EXPECT_EQ(numbers(MenuResource::consultation, "&Edit"), (N{201, 0, 202, 203, 204, 205, 0, 206}));
  EXPECT_EQ(numbers(MenuResource::simulation, "&Edit"), (N{201, 0, 202, 203, 204, 205}));
  EXPECT_EQ(numbers(MenuResource::consultation, "&Workup"), (N{301, 302, 0, 303, 304, 305, 306, 0, 308, 309, 0, 310}));
  EXPECT_EQ(numbers(MenuResource::simulation, "&Workup"), (N{302, 307, 311, 0, 310}));
  EXPECT_EQ(numbers(MenuResource::consultation, "Exp&lain"), (N{401, 402, 403, 0, 404, 405, 406, 407, 408}));
  EXPECT_EQ(numbers(MenuResource::base, "&Browse"), (N{501, 503, 0, 502}));
  EXPECT_EQ(numbers(MenuResource::base, "&Help"), (N{701, 702, 703, 704, 0, 109}));
  // The texts that differ between the menus.
  EXPECT_EQ(menuBar(MenuResource::test)[0].commands[3].text, "&Open");
  EXPECT_EQ(menuBar(MenuResource::base)[0].commands[3].text, "&Open...");
  EXPECT_EQ(menuBar(MenuResource::simulation)[3].commands.back().text, "Show R&emaining Findings");
  EXPECT_EQ(menuBar(MenuResource::consultation)[3].commands.back().text, "Show Re&maining Findings");
}

// The program is used from the keyboard alone: every pop-up and every command has a mnemonic,
// none shared within its menu (the bar's titles among themselves, each pop-up's commands) but
// where the given texts share one.
TEST(Menus, EveryPopupAndCommandHasItsOwnMnemonic) {
  auto key = [](const std::string& text) {
    const std::size_t at = text.find('&');
    return at == std::string::npos || at + 1 >= text.size() ? '\0' : static_cast<char>(std::tolower(text[at + 1]));
  };
  for (MenuResource r : {MenuResource::base, MenuResource::consultation, MenuResource::simulation,
                         MenuResource::simulationNoCheat, MenuResource::test}) {
    std::string titlesSeen;
    for (const PopupMenu& p : menuBar(r)) {
      const char t = key(p.title);
      EXPECT_NE(t, '\0') << p.title;
      EXPECT_EQ(titlesSeen.find(t), std::string::npos) << "Alt+" << t << " twice in the bar, at " << p.title;
      titlesSeen += t;
      std::string seen;
      for (const MenuCommand& c : p.commands) {
        if (c.number == 0) continue;
        const char k = key(c.text);
        EXPECT_NE(k, '\0') << c.text;
        // The consultation menu's own text shares M with Propose Minimal DDx; M then moves
        // between the two.
        if (c.text == "Show Re&maining Findings") continue;
        EXPECT_EQ(seen.find(k), std::string::npos) << p.title << ": " << k << " twice, at " << c.text;
        seen += k;
      }
    }
  }
}

TEST(Menus, EveryStateDisablesItsCommands) {
  FixtureSession fs;
  Session& s = fs.s;
  struct Case {
    MenuState state;
    std::vector<int> disabled;
  };
  const std::vector<Case> cases{
      {MenuState::base, {104, 105, 106, 110, 201, 202, 203, 204, 205}},
      {MenuState::consultation, {102, 103, 208, 406, 407, 408, 401, 403, 201, 202, 203, 204, 205, 206}},
      {MenuState::simulation, {102, 103, 208, 406, 407, 408, 401, 403, 201, 202, 203, 204, 205}},
      {MenuState::test, {102, 103, 108, 111, 208, 201, 202, 203, 204, 205}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    setMenuState(s, c.state);
    for (int n = 1; n < kMaxCommand; ++n) {
      const bool off = std::find(c.disabled.begin(), c.disabled.end(), n) != c.disabled.end();
      EXPECT_EQ(s.mode.enabled(n), !off) << n;
    }
  }
  s.preferences.noCheatMenu = true;
  setMenuState(s, MenuState::simulation);
  EXPECT_EQ(menuResourceFor(s), MenuResource::simulationNoCheat);
}

TEST(Menus, TheSideItemFollowsTheSideAndTheAutomaticSimulations) {
  FixtureSession fs;
  Session& s = fs.s;
  s.caseRecord.simulation = true;
  s.preferences.automaticSimulations = false;
  setMenuState(s, MenuState::base);
  EXPECT_EQ(s.mode.sideItemText, "&To Consultation ");
  EXPECT_FALSE(s.mode.enabled(cmd::newCase));
  s.preferences.automaticSimulations = true;
  updateSideItem(s);
  EXPECT_TRUE(s.mode.enabled(cmd::newCase));
  s.caseRecord.simulation = false;
  updateSideItem(s);
  EXPECT_EQ(s.mode.sideItemText, "&To Simulation");
}

}  // namespace
}  // namespace zorad::test
