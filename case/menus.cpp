#include "case/menus.h"

#include <initializer_list>

#include "case/case_context.h"

namespace zorad {

namespace {

PopupMenu popup(const char* title, std::initializer_list<MenuCommand> commands) {
  return PopupMenu{title, commands};
}

const MenuCommand sep{0, ""};

PopupMenu fileMenu(bool test) {
  return popup("&File", {{cmd::switchSide, "&To Simulation"}, sep, {cmd::newCase, "&New"},
                         {cmd::openCase, test ? "&Open" : "&Open..."}, {cmd::closeCase, "&Close"}, sep,
                         {cmd::saveCase, "&Save"}, {cmd::saveCaseAs, "Save &As..."}, sep,
                         {cmd::exportText, "&Export..."}, {cmd::print, "&Print"},
                         {cmd::printToPdf, "Print to P&DF..."}, sep, {cmd::exitProgram, "E&xit"}});
}

// Undo to Delete; the hints are those of the accelerator table.
std::vector<MenuCommand> editCommands() {
  return {{cmd::undo, "&Undo\tAlt+BkSp"}, sep, {cmd::cut, "Cu&t\tShift+Del"}, {cmd::copy, "&Copy\tCtrl+Ins"},
          {cmd::paste, "&Paste\tShift+Ins"}, {cmd::deleteSelection, "&Delete\tDel"}};
}

PopupMenu editMenu(std::initializer_list<MenuCommand> tail) {
  PopupMenu m{"&Edit", editCommands()};
  if (tail.size()) {
    m.commands.push_back(sep);
    m.commands.insert(m.commands.end(), tail);
  }
  return m;
}

PopupMenu explainMenu(bool simulation) {
  return popup("Exp&lain",
               {{cmd::explainFinding, "&Finding->Diseases"}, {cmd::explainProfile, "&Disease"},
                {cmd::explainDisease, "Di&sease->Findings"}, sep, {cmd::proposeMinimal, "Propose &Minimal DDx"},
                {cmd::proposeMinimalAuto, "Propose Minimal DDx (&auto)"},
                {cmd::restoreMinimal, "&Restore Disease Findings"}, {cmd::showExplained, "Show E&xplained Findings"},
                {cmd::showRemaining, simulation ? "Show R&emaining Findings" : "Show Re&maining Findings"}});
}

PopupMenu browseMenu() {
  return popup("&Browse", {{cmd::diseaseProfile, "&Disease Profile"}, {cmd::icd9Codes, "Disease->&ICD9 Code(s)"},
                           sep, {cmd::literature, "&Literature"}});
}

PopupMenu helpMenu() {
  return popup("&Help", {{cmd::helpGeneral, "&General"}, {cmd::helpMenus, "&Menus"}, {cmd::helpBrowse, "&Browse"},
                         {cmd::helpTheory, "&Theory"}, sep, {cmd::about, "&About Zorad..."}});
}

}  // namespace

std::vector<PopupMenu> menuBar(MenuResource resource) {
  switch (resource) {
    case MenuResource::base:
      return {fileMenu(false),
              editMenu({{cmd::preferences, "Pre&ferences..."}, {cmd::aprioriTables, "&Apriori Tables..."}}),
              browseMenu(), helpMenu()};
    case MenuResource::consultation:
      return {fileMenu(false), editMenu({{cmd::patientData, "P&atient Data"}}),
              popup("&Workup", {{cmd::addPatientData, "&Add Patient Data"},
                                {cmd::showDifferential, "Show &Differential"}, sep,
                                {cmd::mostUsefulInformation, "&Most Useful Information"},
                                {cmd::mostUsefulHistory, "     ...&History"},
                                {cmd::mostUsefulPhysicalExam, "     ...&Physical Exam"},
                                {cmd::mostUsefulTest, "     ...&Test"}, sep,
                                {cmd::hypothesisDataEntry, "H&ypothesis-based Data Entry"},
                                {cmd::selectHypothesis, "Se&lect Hypothesis"}, sep, {cmd::comments, "&Comments"}}),
              explainMenu(false), browseMenu(), helpMenu()};
    case MenuResource::simulation:
    case MenuResource::simulationNoCheat: {
      std::vector<PopupMenu> bar{fileMenu(false), editMenu({}),
                                 popup("&Workup", {{cmd::showDifferential, "Show &Differential"},
                                                   {cmd::showScores, "Show &Scores"},
                                                   {cmd::endCaseAndDebrief, "&End Case and Debrief"}, sep,
                                                   {cmd::comments, "&Comments"}}),
                                 explainMenu(true), browseMenu()};
      if (resource == MenuResource::simulation)
        bar.push_back(popup("&Cheat", {{cmd::hintFromCase, "&Hint from Case"},
                                       {cmd::showFinalDiagnosis, "&Show Final Dx"},
                                       {cmd::runAllData, "&Run All Data"}}));
      bar.push_back(helpMenu());
      return bar;
    }
    case MenuResource::test:
      return {fileMenu(true), editMenu({})};
  }
  return {};
}

// Each key's number is one below its Edit command's: Alt+Backspace's goes to the top child,
// which ignores it, and the other four are disabled, so no accelerator has a visible effect.
const std::vector<Accelerator>& acceleratorTable() {
  static const std::vector<Accelerator> table{{"Alt+Backspace", cmd::altBackspace}, {"Shift+Del", cmd::undo},
                                              {"Ctrl+Ins", cmd::cut},                {"Shift+Ins", cmd::copy},
                                              {"Shift+Del", cmd::paste}};
  return table;
}

MenuResource menuResourceFor(const CaseContext& s) {
  switch (s.mode.menuState) {
    case MenuState::consultation: return MenuResource::consultation;
    case MenuState::simulation:
      return s.preferences.noCheatMenu ? MenuResource::simulationNoCheat : MenuResource::simulation;
    case MenuState::test: return MenuResource::test;
    case MenuState::base: break;
  }
  return MenuResource::base;
}

void setMenuState(CaseContext& s, MenuState state) {
  ModeState& m = s.mode;
  m.menuState = state;
  m.disabled.reset();
  auto off = [&m](std::initializer_list<int> numbers) {
    for (int n : numbers) m.enable(n, false);
  };
  off({cmd::undo, cmd::cut, cmd::copy, cmd::paste, cmd::deleteSelection});
  switch (state) {
    case MenuState::base:
      off({cmd::closeCase, cmd::saveCase, cmd::saveCaseAs, cmd::exportText});
      updateSideItem(s);
      break;
    case MenuState::consultation:
      off({cmd::newCase, cmd::openCase, cmd::aprioriTables, cmd::restoreMinimal, cmd::showExplained,
           cmd::showRemaining, cmd::explainFinding, cmd::explainDisease, cmd::patientData});
      break;
    case MenuState::simulation:
      off({cmd::newCase, cmd::openCase, cmd::aprioriTables, cmd::restoreMinimal, cmd::showExplained,
           cmd::showRemaining, cmd::explainFinding, cmd::explainDisease});
      break;
    case MenuState::test:
      off({cmd::newCase, cmd::openCase, cmd::print, cmd::printToPdf, cmd::aprioriTables});
      break;
  }
}

void updateSideItem(CaseContext& s) {
  if (s.caseRecord.simulation) {
    s.mode.sideItemText = "&To Consultation ";
    s.mode.enable(cmd::newCase, s.preferences.automaticSimulations);
  } else {
    s.mode.sideItemText = "&To Simulation";
    s.mode.enable(cmd::newCase, true);
  }
}

}  // namespace zorad
