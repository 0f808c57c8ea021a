#include "case/ui/help_window.h"

#include <QDialog>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "case/ui/main_frame.h"

namespace zorad {

void showHelp(MainFrame& frame, const QString& topic) {
  auto* w = frame.findChild<QDialog*>("ZoradHelp");
  QTextBrowser* browser = nullptr;
  if (!w) {
    w = new QDialog(&frame, Qt::Window);
    w->setObjectName("ZoradHelp");
    w->setWindowTitle("Zorad Help");
    browser = new QTextBrowser(w);
    browser->setObjectName("HelpText");
    browser->setSearchPaths({":/help"});
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    w->resize(520, 420);
  } else {
    browser = w->findChild<QTextBrowser*>("HelpText");
  }
  browser->setSource(QUrl("qrc:/help/" + topic + ".html"));
  w->show();
  w->raise();
  w->activateWindow();
}

}  // namespace zorad
