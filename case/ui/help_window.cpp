#include "case/ui/help_window.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "case/ui/case_frame.h"
#include "platform/ui/window_classes.h"

namespace zorad {

namespace {

QUrl pageUrl(const QString& topic) { return QUrl("qrc:/help/" + topic + ".html"); }

QString pageText(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QTextDocument d;
  d.setHtml(QString::fromUtf8(f.readAll()));
  return d.toPlainText();
}

// The pages that hold every word typed, as a page of links.
QString searchResults(const QString& typed) {
  const QStringList words = typed.simplified().split(' ', Qt::SkipEmptyParts);
  QString html = "<html><body><h2>Pages with \u201c" + typed.toHtmlEscaped() + "\u201d</h2><ul>";
  int found = 0;
  for (const QString& name : QDir(":/help").entryList({"*.html"}, QDir::Files, QDir::Name)) {
    if (name == "Index.html") continue;
    const QString text = pageText(":/help/" + name);
    bool all = !words.isEmpty();
    for (const QString& w : words) all = all && text.contains(w, Qt::CaseInsensitive);
    if (!all) continue;
    ++found;
    const QString title = text.section('\n', 0, 0).trimmed();
    html += QString("<li><a href=\"qrc:/help/%1\">%2</a></li>").arg(name, title.toHtmlEscaped());
  }
  html += "</ul>";
  if (found == 0) html += "<p>No page uses these words.</p>";
  return html + "<p><a href=\"qrc:/help/Index.html\">Index</a></p></body></html>";
}

QDialog* makeHelpWindow(QWidget* parent) {
  auto* w = new QDialog(parent, Qt::Window);
  w->setObjectName("ZoradHelp");
  w->setWindowTitle("Zorad Help");
  w->setAttribute(Qt::WA_DeleteOnClose, parent != nullptr && qobject_cast<QDialog*>(parent));
  auto* browser = new QTextBrowser(w);
  browser->setObjectName("HelpText");
  browser->setSearchPaths({":/help"});
  auto* back = new QPushButton("&Back", w);
  back->setObjectName("helpBack");
  auto* forward = new QPushButton("&Forward", w);
  forward->setObjectName("helpForward");
  auto* index = new QPushButton("&Index", w);
  index->setObjectName("helpIndex");
  auto* search = new QLineEdit(w);
  search->setObjectName("helpSearch");
  search->setPlaceholderText("Search the help");
  search->setClearButtonEnabled(true);
  for (QPushButton* b : {back, forward, index}) b->setAutoDefault(false);
  back->setEnabled(false);
  forward->setEnabled(false);
  QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  QObject::connect(browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
  QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
  QObject::connect(forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
  QObject::connect(index, &QPushButton::clicked, browser, [browser] { browser->setSource(pageUrl("Index")); });
  QObject::connect(search, &QLineEdit::returnPressed, browser, [browser, search] {
    if (!search->text().trimmed().isEmpty()) browser->setHtml(searchResults(search->text()));
  });
  auto* bar = new QHBoxLayout;
  bar->addWidget(back);
  bar->addWidget(forward);
  bar->addWidget(index);
  bar->addWidget(search, 1);
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(bar);
  layout->addWidget(browser, 1);
  w->resize(560, 460);
  return w;
}

// The page of a window class or dialog resource; windows that share a page name the first.
QString topicFor(const QString& name) {
  static const QMap<QString, QString> shared{{wclass::patientData, wclass::patientInfo},
                                             {wclass::explainDisease, wclass::explainFinding},
                                             {wclass::article, wclass::citations}, {"KeyWordBox", wclass::citations},
                                             {"HIER_FIND", "SEARCHFIND"}, {"PRINTPREVIEW", "PRINT"},
                                             {"OPEN", "Files"}, {"SAVE_AS", "Files"}, {"MDIClient", "Window"}};
  const QString topic = shared.value(name, name);
  return QFile::exists(":/help/" + topic + ".html") ? topic : QString();
}

// F1 anywhere: the page of the dialog in front, else of the active child window, else the index.
class HelpKey : public QObject {
public:
  explicit HelpKey(CaseFrame& frame) : QObject(&frame), frame_(frame) { qApp->installEventFilter(this); }

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F1 ||
        static_cast<QKeyEvent*>(e)->isAutoRepeat() || QApplication::overrideCursor())
      return QObject::eventFilter(o, e);
    QWidget* modal = QApplication::activeModalWidget();
    QString topic;
    if (modal && modal->objectName() != "ZoradHelp") topic = topicFor(modal->objectName());
    else if (QMdiSubWindow* top = frame_.mdi()->activeSubWindow(); top && top->widget())
      topic = topicFor(top->widget()->objectName());
    showHelp(frame_, topic.isEmpty() ? QString("Index") : topic, modal);
    return true;
  }

private:
  CaseFrame& frame_;
};

}  // namespace

void showHelp(CaseFrame& frame, const QString& topic, QWidget* over) {
  // Over a modal dialog the help is the dialog's own window, which the dialog does not block.
  QDialog* w = over ? over->findChild<QDialog*>("ZoradHelp", Qt::FindDirectChildrenOnly)
                    : frame.findChild<QDialog*>("ZoradHelp", Qt::FindDirectChildrenOnly);
  if (!w) w = makeHelpWindow(over ? over : &frame);
  w->findChild<QTextBrowser*>("HelpText")->setSource(pageUrl(topic));
  w->show();
  w->raise();
  w->activateWindow();
}

void installHelpKey(CaseFrame& frame) { new HelpKey(frame); }

}  // namespace zorad
