#include "case/ui/case_file_dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <algorithm>

#include "case/case_context.h"
#include "case/case_record.h"
#include "case/consultation_file.h"
#include "case/ui/differential_window.h"
#include "case/ui/case_frame.h"
#include "case/ui/minimal_window.h"
#include "case/ui/patient_windows.h"
#include "case/ui/recent_cases.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/qt_ui_port.h"
#include "case/finding_phrasing.h"

namespace fs = std::filesystem;

namespace zorad {

namespace {

bool openCase(CaseFrame& frame, const fs::path& file, bool fromStartup);

bool hasCaseExtension(const fs::path& p) {
  std::string e = p.extension().string();
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return e == ".CON" || e == ".SIM";
}

// The subdirectories of dir ("[..]" first), and the case files when asked, sorted by name.
void fillDirectoryList(QListWidget* list, const fs::path& dir, bool files) {
  list->clear();
  std::vector<std::string> dirs, names;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (e.is_directory(ec)) dirs.push_back("[" + name + "]");
    else if (files && hasCaseExtension(e.path())) names.push_back(name);
  }
  std::sort(dirs.begin(), dirs.end());
  std::sort(names.begin(), names.end());
  if (dir.has_parent_path() && dir != dir.root_path()) list->addItem("[..]");
  for (const std::string& d : dirs) list->addItem(QString::fromStdString(d));
  for (const std::string& n : names) list->addItem(QString::fromStdString(n));
}

// The folder above the list; a long one is shortened in its middle, whole in the tool tip.
void showFolder(QLabel* label, const fs::path& dir) {
  const QString whole = QString::fromStdString(dir.string());
  label->setText(label->fontMetrics().elidedText(whole, Qt::ElideMiddle, label->width()));
  label->setToolTip(whole);
}

// A double-clicked "[name]" row changes directory; true when it did.
bool enterDirectory(const QString& row, fs::path& dir) {
  if (!row.startsWith('[') || !row.endsWith(']')) return false;
  const std::string name = row.mid(1, row.size() - 2).toStdString();
  dir = name == ".." ? dir.parent_path() : dir / name;
  return true;
}

}  // namespace

std::optional<fs::path> runOpenDialog(CaseFrame& frame) {
  fs::path dir = frame.caseDirectory();
  QDialog d(&frame);
  d.setObjectName("OPEN");
  d.setWindowTitle("Open");
  const DialogUnits du(&d);
  auto* nameLabel = du.place(new QLabel("File &Name:", &d), 8, 6, 60, 10);
  auto* name = du.place(new QLineEdit(&d), 8, 18, 120, 12);
  name->setObjectName("ctl41");
  nameLabel->setBuddy(name);
  auto* path = du.place(new QLabel(&d), 8, 34, 124, 10);
  path->setObjectName("ctl43");
  auto* list = du.place(new QListWidget(&d), 8, 46, 120, 100);
  list->setObjectName("ctl44");
  QPushButton* open = numberedButton(&d, du, 1, "&Open", 140, 18, 60);
  open->setDefault(true);
  endingButton(&d, du, 2, "Cancel", 140, 36, 60);
  auto refill = [&] {
    showFolder(path, dir);
    fillDirectoryList(list, dir, true);
  };
  refill();
  QObject::connect(list, &QListWidget::currentTextChanged, &d, [&](const QString& t) {
    if (!t.startsWith('[')) name->setText(t);
  });
  QObject::connect(list, &QListWidget::itemDoubleClicked, &d, [&](QListWidgetItem* item) {
    if (enterDirectory(item->text(), dir)) refill();
    else d.done(1);
  });
  QObject::connect(open, &QPushButton::clicked, &d, [&] {
    if (name->text().trimmed().isEmpty()) {
      frame.session().messenger.showInfoAtFocus("No filename specified.");
      return;
    }
    d.done(1);
  });
  d.setFixedSize(du.x(212), du.y(154));
  name->setFocus();
  if (d.exec() != 1) return std::nullopt;
  std::string typed = name->text().trimmed().toStdString();
  if (typed.find('.') == std::string::npos) typed += ".sim";
  frame.setCaseDirectory(dir);
  return dir / typed;
}

std::optional<SaveAsChoice> runSaveAsDialog(CaseFrame& frame, const std::string& proposed, const std::string& extension,
                                            bool showCreateSimulation) {
  fs::path dir = frame.caseDirectory();
  QDialog d(&frame);
  d.setObjectName("SAVE_AS");
  d.setWindowTitle("Save As ");
  const DialogUnits du(&d);
  auto* nameLabel = du.place(new QLabel("Save Case &As:", &d), 8, 6, 60, 10);
  auto* name = du.place(new QLineEdit(toQt(proposed), &d), 8, 18, 90, 12);
  name->setObjectName("ctl41");
  nameLabel->setBuddy(name);
  auto* ext = du.place(new QLabel(toQt(extension), &d), 100, 20, 28, 10);
  ext->setObjectName("ctl45");
  auto* path = du.place(new QLabel(&d), 8, 34, 124, 10);
  path->setObjectName("ctl43");
  auto* list = du.place(new QListWidget(&d), 8, 46, 120, 90);
  list->setObjectName("ctl44");
  auto* create = du.place(new QCheckBox("Create Simulation", &d), 8, 140, 100, 10);
  create->setObjectName("ctl46");
  create->setVisible(showCreateSimulation);
  QObject::connect(create, &QCheckBox::toggled, &d, [ext](bool on) { ext->setText(on ? ".SIM" : ".CON"); });
  numberedButton(&d, du, 1, "&Save", 140, 18, 60)->setDefault(true);
  endingButton(&d, du, 2, "Cancel", 140, 36, 60);
  QObject::connect(d.findChild<QPushButton*>("ctl1"), &QPushButton::clicked, &d, [&d] { d.done(1); });
  auto refill = [&] {
    showFolder(path, dir);
    fillDirectoryList(list, dir, false);
  };
  refill();
  QObject::connect(list, &QListWidget::itemDoubleClicked, &d, [&](QListWidgetItem* item) {
    if (enterDirectory(item->text(), dir)) refill();
  });
  d.setFixedSize(du.x(212), du.y(156));
  name->selectAll();
  name->setFocus();
  if (d.exec() != 1) return std::nullopt;
  frame.setCaseDirectory(dir);
  SaveAsChoice c;
  c.directory = dir;
  c.name = fromQt(name->text());
  c.createSimulation = create->isChecked();
  return c;
}

ExistingFile runFileExistsDialog(CaseFrame& frame, const std::string& name) {
  QDialog d(&frame);
  d.setObjectName("FILE_EXISTS");
  d.setWindowTitle(" ");
  const DialogUnits du(&d);
  du.place(new QLabel("The file:", &d), 8, 6, 150, 10);
  du.place(new QLabel(toQt(name), &d), 8, 18, 150, 10)->setObjectName("ctl101");
  du.place(new QLabel("already exists.", &d), 8, 30, 150, 10);
  endingButton(&d, du, 1, "&Overwrite File", 8, 46, 60)->setDefault(true);
  endingButton(&d, du, 3, "&Rename File", 72, 46, 54);
  endingButton(&d, du, 2, "&Cancel", 130, 46, 40);
  d.setFixedSize(du.x(178), du.y(66));
  switch (d.exec()) {
    case 1: return ExistingFile::overwrite;
    case 3: return ExistingFile::rename;
    default: return ExistingFile::cancel;
  }
}

SaveDialogs caseSaveDialogs(CaseFrame& frame) {
  SaveDialogs dialogs;
  dialogs.restoreMinimalDifferential = [&frame] { restoreMinimalWindows(frame); };
  dialogs.fileExists = [&frame](const std::string& name) { return runFileExistsDialog(frame, name); };
  dialogs.replaceReadOnly = [&frame](const std::string& name) {
    QMessageBox box(QMessageBox::Question, "Zorad Application", toQt(name + " is read-only. Save over it?"),
                    QMessageBox::Yes | QMessageBox::No, &frame);
    box.setObjectName(kMessageBoxName);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  };
  dialogs.saveAs = [&frame](const std::string& proposed, const std::string& extension) {
    const bool consultationSide = !frame.session().caseRecord.simulation && extension != ".TXT";
    return runSaveAsDialog(frame, proposed, extension, consultationSide);
  };
  return dialogs;
}

bool openCaseCommand(CaseFrame& frame, bool fromStartup) {
  const std::optional<fs::path> chosen = runOpenDialog(frame);
  if (!chosen) return false;
  return openCaseFile(frame, *chosen, fromStartup);
}

bool openCaseFile(CaseFrame& frame, const fs::path& file, bool fromStartup) {
  const bool opened = openCase(frame, file, fromStartup);
  std::error_code ec;
  if (opened && fs::is_regular_file(file, ec)) noteRecentCase(QString::fromStdString(file.string()));
  return opened;
}

namespace {

bool openCase(CaseFrame& frame, const fs::path& file, bool fromStartup) {
  CaseContext& s = frame.session();
  const std::optional<fs::path> chosen = file;
  std::string ext = chosen->extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (ext != ".CON") return frame.openSimulationCase(*chosen, fromStartup);
  const int r = readConsultationFile(s, *chosen);
  if (r != 1) {
    if (r < 0) frame.changeMenuState(MenuState::base);
    return false;
  }
  if (s.caseRecord.fileName.empty()) s.caseRecord.fileName = chosen->stem().string();
  s.caseRecord.modified = false;
  frame.changeMenuState(MenuState::consultation);
  DifferentialWindow::showFor(frame);
  refreshPatientWindows(frame);
  return true;
}

}  // namespace

}  // namespace zorad
