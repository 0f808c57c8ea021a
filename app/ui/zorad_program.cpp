/*
 * Takes the program from the instance lock to a frame showing a case or its menus, and later lets
 * in cases handed over by other starts. start() must return true before a case or the start-up
 * dialog is opened, since it creates the session and the frame; then runStartupDialog() or
 * openStartingCase() decides what comes first. Whether a case opened is read from the session's
 * menu state, where base means none. handedCase_ carries a file past a dialog that is still open.
 */
#include "app/ui/zorad_program.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include "case/menus.h"
#include "case/snapshot.h"
#include "case/ui/icd9_dialog.h"
#include "case/ui/case_file_dialogs.h"
#include "app/ui/instance_channel.h"
#include "app/ui/main_frame.h"
#include "case/ui/minimal_window.h"
#include "app/ui/startup_dialogs.h"
#include "app/startup.h"
#include "kb/kb_loader.h"
#include "lexicon/ui/best_info_dialog.h"
#include "lexicon/ui/literature_windows.h"
#include "lexicon/ui/browse_commands.h"
#include "lexicon/ui/browse_window.h"
#include "app/session.h"
#include "sim/ui/qt_sim_ui.h"
#include "sim/ui/hypothesis_commands.h"
#include "sim/ui/score_and_cheat_commands.h"
#include "sim/ui/simulation_commands.h"

// Q_INIT_RESOURCE declares a global function; used inside a namespace it would refer to one that
// does not exist there, and the link would fail.
static void initResourcesOutsideNamespace() { Q_INIT_RESOURCE(zorad); }

namespace zorad {

namespace {

// The start-up dialog's ending when a handed case takes its place.
constexpr int kHandedCaseChoice = 200;

}  // namespace

void initZoradResources() {
  static bool done = false;
  if (!done) initResourcesOutsideNamespace();
  done = true;
}

QString defaultInstanceLockPath() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return dir + "/zorad.lock";
}

ZoradProgram::ZoradProgram(std::filesystem::path installationDirectory, const QString& lockPath)
    : home_(std::move(installationDirectory)), lock_(lockPath), lockPath_(lockPath) {
  initZoradResources();
  // Zero keeps the lock of a long-running copy from counting as stale by its age; the default
  // limit is 30 seconds.
  lock_.setStaleLockTime(0);
  port_ = std::make_unique<QtSimUi>();
  port_->setFileLoadDialogFactory([](QWidget* parent) { return new FileLoadDialog(parent); });
}

// The order matters: the listener goes first, so that no case arrives for a dying frame, then the
// frame, which refers to the session. A start refused by the lock has no session, so the scratch
// files of the running copy are left alone.
ZoradProgram::~ZoradProgram() {
  listener_.reset();
  frame_.reset();
  // A program that started (it holds the lock) leaves no scratch files behind at its exit.
  if (s_) removeSnapshotFiles(*s_);
  s_.reset();
}

// The commands whose windows live in other subsystems' ui/ folders: each folder gives the frame
// its handlers (WindowFrame::setCommandHandler), one line a subsystem.
void ZoradProgram::installWindowCommands(MainFrame& frame) {
  installLiteratureCommands(frame);
  installBrowseCommands(frame);
  installHypothesisCommands(frame);
  installScoreAndCheatCommands(frame);
  installMinimalCommands(frame);
  installSimulationCommands(frame);
}

bool ZoradProgram::start() {
  if (!lock_.tryLock(0)) {
    port_->message(MessageOwner::mainWindow, kInfoCaption, stringTableText(500), MessageIcon::information);
    return false;
  }
  s_ = std::make_unique<Session>(*port_, home_);
  frame_ = std::make_unique<MainFrame>(*s_, *port_);
  installWindowCommands(*frame_);
  port_->setMainWindow(frame_.get());
  // The hooks set here keep a plain pointer to the frame, so they may be called only while it
  // lives.
  port_->findingOfferDialog = [f = frame_.get()](const FindingOffer& offer, std::vector<OfferedAnswer>& answers) {
    return runBestInfoDialog(*f, offer, answers);
  };
  port_->cancelWindow = [f = frame_.get()](bool shown) { showCancelWindow(*f, shown); };
  port_->printHeading = [f = frame_.get()] { return f->printHeading(); };
  installSimulationDialogs(*port_, *frame_);
  // Without a window manager a maximized window keeps its own size: take the screen's first.
  if (QScreen* screen = frame_->screen()) frame_->resize(screen->availableSize());
  frame_->showMaximized();
  StartUpOptions options;
  options.skipMainWindow = false;
  if (!startUp(*s_, options)) {
    port_->setMainWindow(nullptr);
    frame_.reset();
    return false;
  }
  // Loaded: from now on a case file given to another start opens here.
  listener_ = std::make_unique<InstanceListener>(instanceSocketName(lockPath_));
  // Connected before listening, so that no file is missed. With the frame as context, the
  // connection ends when the frame goes.
  QObject::connect(listener_.get(), &InstanceListener::caseHanded, frame_.get(),
                   [this](const QString& file) { openHandedCase(file); });
  listener_->listen();
  return true;
}

void ZoradProgram::openHandedCase(const QString& file) {
  if (!frame_) return;
  frame_->setWindowState((frame_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  frame_->raise();
  frame_->activateWindow();
  handedCase_ = file;
  // A start-up dialog is ended with 200, and startupChoice() then opens the file. Behind another
  // dialog this method runs again every 250 ms until none is modal; a newer file replaces the one
  // waiting.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (auto* startup = qobject_cast<StartupDialog*>(modal)) startup->done(kHandedCaseChoice);
    // Another dialog is the user's to finish; the case follows it.
    else QTimer::singleShot(250, frame_.get(), [this] { if (!handedCase_.isEmpty()) openHandedCase(handedCase_); });
    return;
  }
  // Cleared before the save question, whose event loop may fire a retry still pending; that retry
  // then finds nothing to do. If the question is cancelled, the open case stays and the handed
  // file is dropped.
  handedCase_.clear();
  if (s_->mode.menuState != MenuState::base && !frame_->closeCase()) return;
  openCaseFile(*frame_, file.toStdString());
  frame_->updateTitle();
}

bool ZoradProgram::runStartupDialog() {
  for (;;) {
    CaseRecord& r = s_->caseRecord;
    // Reset on each round, because a choice given up halfway may have left them set: 102 sets
    // critique and 103 simulation.
    r.simulation = false;
    r.critique = false;
    frame_->changeMenuState(MenuState::base);
    int button;
    {
      StartupDialog dialog(frame_.get(), s_->preferences.automaticSimulations);
      button = dialog.exec();
    }
    const int choice = startupChoice(button);
    if (choice > 0) return true;
    if (choice == 0) {
      port_->setMainWindow(nullptr);
      frame_.reset();
      return false;
    }
  }
}

bool ZoradProgram::openStartingCase(const QString& file) {
  CaseRecord& r = s_->caseRecord;
  r.simulation = false;
  r.critique = false;
  frame_->changeMenuState(MenuState::base);
  openCaseFile(*frame_, QFileInfo(file).absoluteFilePath().toStdString(), true);
  frame_->updateTitle();
  return s_->mode.menuState != MenuState::base;
}

// A choice that ends without an open case gives -1, which brings the dialog back. Escape ends the
// dialog with 0, which is no button number, so it reaches the default and also shows it again;
// only 107 ends the program.
int ZoradProgram::startupChoice(int button) {
  switch (button) {
    case kHandedCaseChoice: {
      const QString file = handedCase_;
      handedCase_.clear();
      return openStartingCase(file) ? 1 : -1;
    }
    case 101:
    case 102:
      s_->caseRecord.critique = button == 102;
      frame_->beginNewCase();
      return s_->mode.menuState == MenuState::consultation ? 1 : -1;
    case 103:
      // The simulation's method dialog opens on the simulation side.
      s_->caseRecord.simulation = true;
      updateSideItem(*s_);
      frame_->updateCommands();
      frame_->command(cmd::newCase);
      return s_->mode.menuState != MenuState::base ? 1 : -1;
    case 104:
      openCaseCommand(*frame_, true);
      return s_->mode.menuState != MenuState::base ? 1 : -1;
    case 105:
      s_->caseRecord.modified = false;
      // Browsing needs no case, so the menus follow whatever comes of the picker.
      pickFrame(*frame_, PickerMode::browse);
      return 1;
    case 106: return 1;
    case 107: return 0;
    default: return -1;
  }
}

}  // namespace zorad
