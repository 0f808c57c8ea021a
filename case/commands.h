// The program's command numbers, one name each. A number means the same command in every menu
// that has it; the menu tables (menus.h) give each its text and the states that disable it, and
// the windows run and enable commands by these names.
#pragma once

namespace zorad::cmd {

enum Command : int {
  // File
  switchSide = 101,  // "&To Simulation" / "&To Consultation"
  newCase = 102,
  openCase = 103,
  closeCase = 104,
  saveCase = 105,
  saveCaseAs = 106,
  exitProgram = 107,
  print = 108,
  about = 109,  // in the Help menu
  exportText = 110,
  printToPdf = 111,

  // Edit: Alt+Backspace's accelerator number belongs to no menu and goes to the top child; the
  // five edit commands are always disabled.
  altBackspace = 200,
  undo = 201,
  cut = 202,
  copy = 203,
  paste = 204,
  deleteSelection = 205,
  patientData = 206,  // change the patient data
  preferences = 207,
  aprioriTables = 208,

  // Workup
  addPatientData = 301,
  showDifferential = 302,
  mostUsefulInformation = 303,  // over every category; the three after it, one category each
  mostUsefulHistory = 304,
  mostUsefulPhysicalExam = 305,
  mostUsefulTest = 306,
  showScores = 307,
  hypothesisDataEntry = 308,
  selectHypothesis = 309,
  comments = 310,
  endCaseAndDebrief = 311,

  // Explain
  explainFinding = 401,   // "&Finding->Diseases"
  explainProfile = 402,   // "&Disease": the profile of the selected disease
  explainDisease = 403,   // "Di&sease->Findings"
  proposeMinimal = 404,
  proposeMinimalAuto = 405,
  restoreMinimal = 406,
  showExplained = 407,
  showRemaining = 408,

  // Browse
  diseaseProfile = 501,
  literature = 502,
  icd9Codes = 503,

  // Cheat
  hintFromCase = 601,
  showFinalDiagnosis = 602,
  runAllData = 603,

  // Help
  helpGeneral = 701,
  helpMenus = 702,
  helpBrowse = 703,
  helpTheory = 704,
};

}  // namespace zorad::cmd
