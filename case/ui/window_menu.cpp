#include "case/ui/window_menu.h"

#include <QActionGroup>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QShortcut>
#include <filesystem>

#include "case/case_context.h"
#include "case/saving.h"
#include "case/ui/case_frame.h"

namespace zorad {

namespace {

// The child windows a user can reach: shown ones, in the order they were opened.
QList<QMdiSubWindow*> openChildren(QMdiArea* mdi) {
  QList<QMdiSubWindow*> shown;
  for (QMdiSubWindow* w : mdi->subWindowList(QMdiArea::CreationOrder))
    if (w->isVisible() && w->widget()) shown << w;
  return shown;
}

void fillWindowMenu(CaseFrame& frame, QMenu* menu) {
  QMdiArea* mdi = frame.mdi();
  menu->clear();
  const bool any = !openChildren(mdi).isEmpty();
  QAction* tile = menu->addAction("&Tile", mdi, &QMdiArea::tileSubWindows);
  tile->setObjectName("windowTile");
  QAction* cascade = menu->addAction("&Cascade", mdi, &QMdiArea::cascadeSubWindows);
  cascade->setObjectName("windowCascade");
  QAction* closeAll = menu->addAction("Close &All", mdi, &QMdiArea::closeAllSubWindows);
  closeAll->setObjectName("windowCloseAll");
  for (QAction* a : {tile, cascade, closeAll}) a->setEnabled(any);
  if (!any) return;
  menu->addSeparator();
  int n = 0;
  for (QMdiSubWindow* w : openChildren(mdi)) {
    ++n;
    QString caption = w->windowTitle().trimmed();
    if (caption.isEmpty()) caption = w->widget()->objectName();
    caption.replace('&', "&&");
    // The first nine carry their number as mnemonic, as desktop programs number them.
    const QString text = n < 10 ? QString("&%1 %2").arg(n).arg(caption) : QString("%1 %2").arg(n).arg(caption);
    QAction* a = menu->addAction(text);
    a->setObjectName(QString("window%1").arg(n));
    a->setCheckable(true);
    a->setChecked(w == mdi->activeSubWindow());
    QObject::connect(a, &QAction::triggered, &frame, [&frame, w] { frame.bringToTop(w); });
  }
}

}  // namespace

QMenu* addWindowMenu(CaseFrame& frame) {
  QMenuBar* bar = frame.menuBar();
  QAction* help = nullptr;
  for (QAction* a : bar->actions())
    if (a->menu() && a->menu()->objectName() == "Help") help = a;
  auto* menu = new QMenu("W&indow", bar);
  menu->setObjectName("Window");
  // The list follows the windows open when the menu is pulled down; filled once now too, so
  // that its items can be found before it is first shown.
  QObject::connect(menu, &QMenu::aboutToShow, &frame, [&frame, menu] { fillWindowMenu(frame, menu); });
  fillWindowMenu(frame, menu);
  if (help) bar->insertMenu(help, menu);
  else bar->addMenu(menu);
  return menu;
}

void addWindowKeys(CaseFrame& frame) {
  QMdiArea* mdi = frame.mdi();
  auto closeActive = [mdi] {
    if (QMdiSubWindow* w = mdi->activeSubWindow()) w->close();
  };
  // Only while a child window has the focus: a modal dialog keeps its own Esc.
  for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::Key_Escape)}) {
    auto* sc = new QShortcut(key, mdi);
    sc->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(sc, &QShortcut::activated, mdi, closeActive);
  }
  auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), mdi);
  next->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(next, &QShortcut::activated, mdi, &QMdiArea::activateNextSubWindow);
  auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), mdi);
  previous->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(previous, &QShortcut::activated, mdi, &QMdiArea::activatePreviousSubWindow);
}

void leaveCloseKeysToFrame(QMdiSubWindow* child) {
  // The child's own system menu would claim Ctrl+F4 as well, and two claims cancel out; the
  // frame's key also serves the children without a caption.
  if (QMenu* system = child->systemMenu())
    for (QAction* a : system->actions())
      if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4))) a->setShortcuts({});
}

QString frameTitle(const CaseContext& s) {
  const QString program = "Zorad Application";
  if (s.mode.menuState == MenuState::base) return program;
  std::string base = std::filesystem::path(s.caseRecord.fileName).filename().string();
  base = base.substr(0, base.find('.'));
  const QString name = base.empty() ? QString("Untitled") : QString::fromStdString(base + caseExtension(s));
  return QString("%1[*] - %2").arg(name, program);
}

}  // namespace zorad
