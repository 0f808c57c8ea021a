// Pictures of the look-up windows, with the sample case open: the ICD9 dialog of the top
// disease, the literature's keyword dialog, citation list and abstract, and the printouts of
// the ICD9 list, the citations and the abstract.
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "app/session.h"
#include "case/differential.h"
#include "case/ui/icd9_dialog.h"
#include "app/ui/main_frame.h"
#include "app/ui/zorad_program.h"
#include "lexicon/ui/literature_windows.h"
#include "sim/ui/qt_sim_ui.h"
#include "platform/ui/window_classes.h"
#include "program/tools/shots_support.h"

namespace zorad::shots {

void shootLookup(Shots& shots) {
  MainFrame& frame = shots.frame;
  Session& s = shots.s;
  const auto top = s.kb.frameCodeIndex(frameListEntry(s, 0).frameIndex);
  shots.captureModal([&] { showIcd9Codes(frame, top); });
  Icd9List list;
  if (shots.suffix.isEmpty() && lookUpIcd9(s, top, list) == Icd9Lookup::found) {
    // The dialog's own Print button sends the list to the PDF as it would to paper.
    QtSimUi& port = shots.program.port();
    const QString before = port.printFile();
    const QString path = shots.outDir + "/ICD9.pdf";
    port.setPrintFile(path);
    Icd9Dialog d(frame, list);
    QTimer::singleShot(0, &d, [&d] { d.findChild<QPushButton*>("ctl1")->click(); });
    d.exec();
    port.setPrintFile(before);
    std::printf("%s\n", path.toUtf8().constData());
  }

  // The keyword dialog as it opens (with the selected frame's name), then after a search.
  shots.captureModal([&] {
    KeywordBox box(frame);
    if (box.ready()) box.exec();
  });
  std::vector<ArticleEntry> articles;
  {
    KeywordBox box(frame);
    if (!box.ready()) return;
    box.findChild<QLineEdit*>("ctl4")->setText("chest");
    box.findChild<QPushButton*>("ctl1")->click();
    box.show();
    shots.save(&box, "KeyWordBox-found");
    box.findChild<QPushButton*>("ctl3")->click();
    articles = box.articles();
  }
  CitationWindow* citations = CitationWindow::open(frame, articles);
  if (citations->list()->count() > 1) citations->list()->setCurrentRow(1);
  shots.save(frame.findMdiChild(wclass::citations), wclass::citations);
  shots.printPdf(wclass::citations);
  citations->openSelected();
  shots.save(frame.findMdiChild(wclass::article), wclass::article);
  shots.printPdf(wclass::article);
  shots.save(&frame, "ZoradWClass-literature");
  for (const char* name : {wclass::article, wclass::citations})
    while (QMdiSubWindow* w = frame.findMdiChild(name)) {
      w->close();
      delete w;
    }
}

}  // namespace zorad::shots
