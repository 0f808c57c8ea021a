#include "app/ui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QSettings>
#include <QLocale>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <initializer_list>
#include <utility>

#include "case/case_record.h"
#include "case/differential.h"
#include "case/menus.h"
#include "case/saving.h"
#include "case/simulation_file.h"
#include "case/ui/case_file_dialogs.h"
#include "case/print_job.h"
#include "case/ui/comments_window.h"
#include "case/ui/differential_window.h"
#include "case/ui/help_window.h"
#include "case/ui/minimal_window.h"
#include "case/ui/patient_name_dialog.h"
#include "case/ui/patient_windows.h"
#include "case/ui/recent_cases.h"
#include "app/ui/startup_dialogs.h"
#include "case/ui/window_menu.h"
#include "inference/ui/preferences_dialogs.h"
#include "app/session.h"
#include "lexicon/selection.h"
#include "sim/best_information.h"
#include "lexicon/ui/browse_commands.h"
#include "lexicon/ui/entry_dialogs.h"
#include "sim/ui/hypotheses_window.h"
#include "sim/ui/hypothesis_commands.h"
#include "sim/ui/simulation_commands.h"
#include "sim/working_hypotheses.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/qt_ui_port.h"
#include "platform/ui/window_classes.h"

namespace zorad {

MainFrame::MainFrame(Session& s, QtUiPort& port) : s_(s), port_(port) {
  setObjectName(wclass::frame);
  setWindowTitle("Zorad Application");
  setWindowIcon(QIcon(":/A_ZORAD"));
  mdi_ = new QMdiArea(this);
  mdi_->setObjectName("MDIClient");
  mdi_->setBackground(palette().brush(QPalette::Dark));  // the application-workspace colour
  setCentralWidget(mdi_);
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { updateCommands(); });
  addOwnCommands();
  addCommandShortcuts();
  addWindowKeys(*this);
  installHelpKey(*this);
  setMenuState(s_, MenuState::base);
  rebuildMenus();
}

MainFrame::~MainFrame() {
  // The children go with the MDI client after this object is gone: no more command updates.
  disconnect(mdi_, nullptr, this, nullptr);
  actions_.clear();
}

void MainFrame::rebuildMenus() {
  // clear() only takes the menus off the bar; the old ones go once the command that changed the
  // bar has returned.
  for (QAction* a : menuBar()->actions())
    if (QMenu* m = a->menu()) m->deleteLater();
  menuBar()->clear();
  actions_.clear();
  QMenu* file = nullptr;
  for (const PopupMenu& p : zorad::menuBar(menuResourceFor(s_))) {
    QMenu* menu = menuBar()->addMenu(toQt(p.title));
    menu->setObjectName(toQt(p.title).remove('&'));
    if (menu->objectName() == "File") file = menu;
    for (const MenuCommand& c : p.commands) {
      if (c.number == 0) {
        menu->addSeparator();
        continue;
      }
      QAction* a = menu->addAction(toQt(c.text));
      a->setData(c.number);
      a->setObjectName(QString("cmd%1").arg(c.number));
      // The accelerators are the shortcuts of ZoradAcc; the texts only hint at them.
      a->setShortcutContext(Qt::WidgetShortcut);
      connect(a, &QAction::triggered, this, [this, n = c.number] { command(n); });
      actions_.insert(c.number, a);
    }
  }
  if (file) {
    addRecentCases(file);
    connect(file, &QMenu::aboutToShow, this, [this, file] { addRecentCases(file); });
  }
  addWindowMenu(*this);
  updateCommands();
}

void MainFrame::updateCommands() {
  for (auto it = actions_.begin(); it != actions_.end(); ++it) it.value()->setEnabled(s_.mode.enabled(it.key()));
  if (QAction* a = actions_.value(cmd::switchSide)) a->setText(toQt(s_.mode.sideItemText));
  updateTitle();
}

void MainFrame::updateTitle() {
  const QString title = frameTitle(s_);
  if (windowTitle() != title) setWindowTitle(title);
  setWindowModified(s_.mode.menuState != MenuState::base && s_.caseRecord.modified);
}

void MainFrame::changeMenuState(MenuState state) {
  const MenuResource before = menuResourceFor(s_);
  setMenuState(s_, state);
  if (menuResourceFor(s_) != before || actions_.isEmpty())
    rebuildMenus();
  else
    updateCommands();
}

void MainFrame::enableCommand(int number, bool on) {
  s_.mode.enable(number, on);
  if (QAction* a = actions_.value(number)) a->setEnabled(s_.mode.enabled(number));
}

void MainFrame::setCommandHandler(int number, std::function<void()> handler) {
  handlers_.insert(number, std::move(handler));
}

void MainFrame::addCommandShortcuts() {
  for (const Accelerator& acc : acceleratorTable()) {
    auto* sc = new QShortcut(QKeySequence(QString(acc.key)), this);
    sc->setContext(Qt::ApplicationShortcut);
    connect(sc, &QShortcut::activated, this, [this, n = acc.command] { command(n); });
    connect(sc, &QShortcut::activatedAmbiguously, this, [this, n = acc.command] { command(n); });
  }
}

QMdiSubWindow* MainFrame::findMdiChild(const QString& className) const {
  for (QMdiSubWindow* w : mdi_->subWindowList())
    if (w->widget() && w->widget()->objectName() == className) return w;
  return nullptr;
}

QWidget* MainFrame::findChildWindow(const QString& className) const {
  QMdiSubWindow* w = findMdiChild(className);
  return w ? w->widget() : nullptr;
}

QMdiSubWindow* MainFrame::addChild(QWidget* content, const QRect& geometry, const QString& caption, bool framed) {
  QMdiSubWindow* sub = mdi_->addSubWindow(content, framed ? Qt::SubWindow : Qt::SubWindow | Qt::FramelessWindowHint);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  leaveCloseKeysToFrame(sub);
  sub->setWindowTitle(caption);
  sub->setGeometry(geometry);
  sub->show();
  return sub;
}

QString MainFrame::topChildClass() const {
  QMdiSubWindow* w = mdi_->activeSubWindow();
  return w && w->widget() ? w->widget()->objectName() : QString();
}

void MainFrame::bringToTop(QMdiSubWindow* w) {
  if (!w) return;
  w->showNormal();
  w->raise();
  mdi_->setActiveSubWindow(w);
}

bool MainFrame::command(int number) {
  const bool run = dispatch(number);
  // A command may have saved, changed or closed the case: the caption follows.
  if (run) updateTitle();
  return run;
}

bool MainFrame::dispatch(int number) {
  if (!s_.mode.enabled(number)) return false;
  // Commands of a menu in force are dispatched here; anything else belongs to the top child,
  // which ignores what it does not know.
  if (number >= cmd::altBackspace && number <= cmd::deleteSelection) return false;
  emit commandRun(number);
  const auto h = handlers_.find(number);
  if (h == handlers_.end()) return false;
  h.value()();
  return true;
}

void MainFrame::addOwnCommands() {
  // New, Show Differential and Disease->Findings are the simulation windows' (their code serves
  // both sides); the other subsystems' commands come with their installers.
  setCommandHandler(cmd::switchSide, [this] { switchSide(); });
  setCommandHandler(cmd::openCase, [this] { openCaseCommand(*this); });
  setCommandHandler(cmd::closeCase, [this] { closeCase(); });
  setCommandHandler(cmd::saveCase, [this] { saveCurrentCase(); });
  setCommandHandler(cmd::saveCaseAs, [this] {
    if (saveCaseAs(s_, saveDialogsFor(*this))) noteSavedCase();
  });
  setCommandHandler(cmd::exitProgram, [this] { close(); });
  setCommandHandler(cmd::print, [this] { printTopWindow(); });
  setCommandHandler(cmd::about, [this] { about(); });
  setCommandHandler(cmd::exportText, [this] {
    // A window with its own export (the debrief) writes itself; else the case is exported.
    QWidget* top = findChildWindow(topChildClass());
    if (!top || !QMetaObject::invokeMethod(top, "exportContents")) exportText(s_, saveDialogsFor(*this));
  });
  setCommandHandler(cmd::printToPdf, [this] { printTopWindowToPdf(); });
  setCommandHandler(cmd::patientData, [this] { changePatientData(); });
  setCommandHandler(cmd::preferences, [this] { runPreferencesDialog(*this); });
  setCommandHandler(cmd::aprioriTables, [this] { runAprioriTablesDialog(*this); });
  setCommandHandler(cmd::addPatientData, [this] { addPatientData(); });
  for (auto [number, category] : {std::pair{cmd::mostUsefulInformation, InfoCategory::any},
                                   std::pair{cmd::mostUsefulHistory, InfoCategory::history},
                                   std::pair{cmd::mostUsefulPhysicalExam, InfoCategory::physicalExam},
                                   std::pair{cmd::mostUsefulTest, InfoCategory::test}})
    setCommandHandler(number, [this, c = category] { runMostUsefulInformation(s_, c, [this] { refreshCase(); }); });
  setCommandHandler(cmd::comments, [this] { showComments(); });
  setCommandHandler(cmd::explainFinding, [this] { explainFindingCommand(); });
  setCommandHandler(cmd::helpGeneral, [this] { help("General"); });
  setCommandHandler(cmd::helpMenus, [this] { help("Menus"); });
  setCommandHandler(cmd::helpBrowse, [this] { help("Browse"); });
  setCommandHandler(cmd::helpTheory, [this] { help("Theory"); });
}

bool MainFrame::confirmDiscard(bool forced) {
  // Comments still being edited belong to the case that is about to be saved or lost.
  if (auto* c = qobject_cast<CommentsWindow*>(findChildWindow(wclass::comments))) c->storeComments();
  if (!s_.caseRecord.modified && !forced) return true;
  const Answer a = port_.question(MessageOwner::mainWindow, "Caution",
                                  stringTableText(forced ? 505 : 506), MessageIcon::stop,
                                  QuestionButtons::yesNoCancel);
  if (a == Answer::cancel) return false;
  if (a == Answer::yes) return saveCurrentCase();
  return true;
}

bool MainFrame::closeCase() {
  if (!confirmDiscard(false)) return false;
  restoreMinimalWindows(*this);
  // The patient windows and the differential go first, then every other child.
  const QStringList first{wclass::patientInfo, wclass::patientData, wclass::hypotheses, wclass::differential};
  auto drop = [this](QMdiSubWindow* w) {
    w->hide();
    mdi_->removeSubWindow(w);
    w->deleteLater();
  };
  for (const QString& name : first)
    if (QMdiSubWindow* w = findMdiChild(name)) drop(w);
  for (QMdiSubWindow* w : mdi_->subWindowList()) drop(w);
  closeDifferential(s_);
  if (s_.caseRecord.simulation) releaseLog(s_);  // the interactions buffer goes with the simulation
  changeMenuState(MenuState::base);
  s_.caseRecord.minimalDifferentialActive = false;
  s_.caseRecord.modified = false;
  return true;
}

void MainFrame::switchSide() {
  if (s_.mode.menuState != MenuState::base) {
    s_.caseRecord.modified = true;
    if (!closeCase()) return;
  }
  s_.propagation.userAction = true;
  s_.caseRecord.simulation = !s_.caseRecord.simulation;
  updateSideItem(s_);
  updateCommands();
}

void MainFrame::beginNewCase() {
  CaseRecord& r = s_.caseRecord;
  if (!resetCase(s_, true)) return;
  r.commentLength = 0;
  r.fileName.clear();
  s_.selection.chiefComplaintMode = true;
  r.simulation = false;
  updateSideItem(s_);
  updateCommands();
  r.modified = true;
  if (!editDemographics(*this, false)) {
    r.modified = false;
    return;
  }
  // A critique begins from a hypothesis picked with the picker and its data entry.
  if (r.critique ? !selectHypothesis(*this) : !enterFindings(*this)) return;
  s_.selection.chiefComplaintMode = false;
  changeMenuState(MenuState::consultation);
  DifferentialWindow::showFor(*this);
  refreshPatientWindows(*this);
}

bool MainFrame::saveCurrentCase() {
  const bool saved = saveCase(s_, saveDialogsFor(*this));
  if (saved) noteSavedCase();
  return saved;
}

std::filesystem::path MainFrame::caseDirectory() const {
  return caseDirectory_.empty() ? std::filesystem::path(caseFolder().toStdString()) : caseDirectory_;
}

void MainFrame::setCaseDirectory(const std::filesystem::path& dir) {
  caseDirectory_ = dir;
  setCaseFolder(QString::fromStdString(dir.string()));
}

void MainFrame::noteSavedCase() {
  if (s_.caseRecord.fileName.empty()) return;
  const std::string path = caseBaseName(s_.caseRecord.fileName, false) + caseExtension(s_);
  if (std::filesystem::exists(path)) noteRecentCase(QString::fromStdString(path));
}

void MainFrame::addRecentCases(QMenu* file) {
  // The latest cases stand above Exit, numbered, each opened as Open would open it; the list
  // is made again each time File is pulled down.
  for (QAction* a : file->actions())
    if (a->objectName().startsWith("recent")) delete a;
  const QStringList recent = recentCases();
  QAction* exit = actions_.value(cmd::exitProgram);
  if (recent.isEmpty() || !exit) return;
  int n = 0;
  for (const QString& path : recent) {
    ++n;
    QString name = QFileInfo(path).fileName();
    name.replace('&', "&&");
    auto* a = new QAction(QString("&%1 %2").arg(n).arg(name), file);
    a->setObjectName(QString("recent%1").arg(n));
    a->setToolTip(path);
    a->setStatusTip(path);
    connect(a, &QAction::triggered, this, [this, path] {
      if (s_.mode.enabled(cmd::openCase)) openCaseFile(*this, path.toStdString());
      updateTitle();
    });
    a->setEnabled(s_.mode.enabled(cmd::openCase));
    file->insertAction(exit, a);
  }
  file->insertSeparator(exit)->setObjectName("recentSeparator");
}

void MainFrame::refreshCase() {
  if (auto* d = qobject_cast<DifferentialWindow*>(findChildWindow(wclass::differential)))
    d->refill();
  else
    refreshDifferential(s_);
  refreshPatientWindows(*this);
  updateTitle();
  emit caseRefreshed();
}

int MainFrame::patientWindowsLeft() const {
  // The differential and the patient windows share the client area as the two sides of a
  // splitter: on the consultation side the patient windows start where the differential, as the
  // user has sized it, ends.
  QMdiSubWindow* diff = findMdiChild(wclass::differential);
  if (!diff || s_.caseRecord.simulation || !diff->isVisible() || diff->isMinimized() || diff->x() > 2) return 260;
  return diff->x() + diff->width();
}

int MainFrame::differentialWidth() const {
  const int remembered = QSettings(QSettings::UserScope, "Zorad", "zorad").value("layout/differentialWidth").toInt();
  return remembered >= 100 ? remembered : 258;
}

void MainFrame::followDifferential(QMdiSubWindow* diff) {
  // The differential's own edge is the splitter's handle: the patient windows follow it, and
  // the width is kept for the next differential.
  struct Follower : QObject {
    MainFrame* frame;
    Follower(MainFrame* f, QObject* parent) : QObject(parent), frame(f) {}
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Resize && !frame->session().caseRecord.simulation) {
        auto* w = static_cast<QMdiSubWindow*>(o);
        if (w->x() <= 2 && !w->isMinimized() && !w->isMaximized()) {
          frame->arrangePatientWindows();
          QSettings(QSettings::UserScope, "Zorad", "zorad").setValue("layout/differentialWidth", w->width());
        }
      }
      return false;
    }
  };
  diff->installEventFilter(new Follower(this, diff));
}

void MainFrame::arrangePatientWindows() {
  const QSize area = mdi_->viewport()->size();
  const int left = patientWindowsLeft();
  QMdiSubWindow* info = findMdiChild(wclass::patientInfo);
  int bottom = 0;
  if (info) {
    info->setGeometry(left, 0, std::max(100, area.width() - left), info->height());
    bottom = info->geometry().bottom() + 1;
  }
  if (QMdiSubWindow* data = findMdiChild(wclass::patientData); data && !data->isMinimized())
    data->setGeometry(left, bottom, std::max(100, area.width() - left), std::max(60, area.height() - bottom));
}

PageHeading MainFrame::printHeading() const {
  PageHeading h;
  if (QWidget* modal = QApplication::activeModalWidget()) h.title = modal->windowTitle();
  else if (QMdiSubWindow* top = mdi_->activeSubWindow()) h.title = top->windowTitle();
  h.title = h.title.trimmed();
  if (h.title.endsWith(':')) h.title.chop(1);
  if (h.title.isEmpty()) h.title = "Zorad Application";
  if (s_.mode.menuState != MenuState::base) h.patient = toQt(s_.caseRecord.patientName);
  h.date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
  return h;
}

void MainFrame::closeEvent(QCloseEvent* e) {
  if (!confirmDiscard(false)) {
    e->ignore();
    return;
  }
  e->accept();
}

void MainFrame::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  arrangePatientWindows();
}

void MainFrame::help(const QString& topic) { showHelp(*this, topic); }

void MainFrame::about() { runAboutBox(this); }

void MainFrame::printTopWindow() {
  const QString top = topChildClass();
  QWidget* w = findChildWindow(top);
  if (top == wclass::patientInfo || top == wclass::patientData) {
    const std::string& complaint = s_.caseRecord.chiefComplaintText;
    printPatientRecord(s_, complaint.empty() ? std::string("unspecified") : complaint);
  } else if (top == wclass::differential) {
    printDifferential(s_);
  } else if (auto* comments = qobject_cast<CommentsWindow*>(w)) {
    printTextLines(s_, textLines(comments->edit()->toPlainText()));
  } else if (!w || !QMetaObject::invokeMethod(w, "printContents")) {
    // The other printable windows print themselves (printContents); the rest cannot print.
    port_.message(MessageOwner::mainWindow, "Sorry.", stringTableText(501), MessageIcon::none);
  }
}

void MainFrame::printTopWindowToPdf() {
  QFileDialog d(this, "Print to PDF");
  d.setObjectName("PRINTPDF");
  d.setOption(QFileDialog::DontUseNativeDialog);
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setNameFilter("PDF files (*.pdf)");
  d.setDefaultSuffix("pdf");
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return;
  const QString before = port_.printFile();
  port_.setPrintFile(d.selectedFiles().front());
  printTopWindow();
  port_.setPrintFile(before);
}

void MainFrame::showComments() { CommentsWindow::showFor(*this); }

void MainFrame::addPatientData() {
  if (runEntryDialog(*this) == 1) {
    if (!s_.selection.hierarchicalUsed) selectData(*this);
    refreshCase();
  }
}

void MainFrame::changePatientData() {
  auto* info = qobject_cast<PatientInfoWindow*>(findChildWindow(wclass::patientInfo));
  if (info && info->selectedRow() >= 0 && info->selectedRow() <= 2) {
    if (editDemographics(*this, true)) {
      refreshCase();
    }
  }
  if (!fillChangeBuffer()) return;
  s_.selection.changeMode = true;
  selectData(*this);
  s_.selection.changeMode = false;
  refreshCase();
  enableCommand(cmd::patientData, false);
}

bool MainFrame::fillChangeBuffer() {
  auto* data = qobject_cast<PatientDataWindow*>(findChildWindow(wclass::patientData));
  if (!data) return false;
  const std::vector<int> rows = data->selectedRows();
  if (rows.size() > 40) {
    port_.message(MessageOwner::mainWindow, kInfoCaption, "Please limit changes to 40 items at a time",
                  MessageIcon::information);
    return false;
  }
  FindingList& buffer = selectionBuffer(s_);
  buffer.clear();
  for (int row : rows) {
    const std::int16_t code = data->findingAt(row);
    if (code < 0) continue;
    FindingEntry e;
    e.codeIndex = code;
    e.setClass(AnswerClass::Neutral);
    buffer.append(e);
  }
  return buffer.count > 0;
}

void MainFrame::retractPatientData() {
  // What Patient Data's change dialog does when the selected answers are set back to open,
  // without the dialog.
  if (!s_.mode.enabled(cmd::patientData) || !fillChangeBuffer()) return;
  std::vector<std::int16_t> chosen;
  const FindingList& buffer = selectionBuffer(s_);
  for (int i = 0; i < buffer.count; ++i) chosen.push_back(buffer.codeIndexAt(i));
  s_.selection.changeMode = true;
  SelectionLines lines = openSelectionLines(s_, SelectMode::select);
  for (SelectionLine& l : lines)
    if (l.changeable() && std::find(chosen.begin(), chosen.end(), l.codeIndex) != chosen.end())
      l.state = l.numeric() ? linestate::noValue : linestate::open;
  s_.propagation.userAction = true;
  processSelection(s_, lines);
  s_.selection.changeMode = false;
  s_.caseRecord.modified = true;
  refreshCase();
  enableCommand(cmd::patientData, false);
}

void MainFrame::showDiseaseProfile(std::int16_t frameCodeIndex) { zorad::showDiseaseProfile(*this, frameCodeIndex); }

bool MainFrame::openSimulationCase(const std::filesystem::path& path, bool fromStartup) {
  return zorad::openSimulationCase(*this, path, fromStartup);
}

std::int16_t MainFrame::selectedHypothesisFrame() { return zorad::selectedHypothesisFrame(*this); }

EntryNotes MainFrame::entryNotes() {
  ScoringReferences references = scoringReferences(s_);
  return {std::move(references.hypothesis), std::move(references.requests)};
}

void MainFrame::explainFindingCommand() {
  if (auto* data = qobject_cast<PatientDataWindow*>(findChildWindow(wclass::patientData))) data->explainSelected();
}

}  // namespace zorad
