// Pictures of the look-up windows, with the sample case open: the ICD9 dialog of the top
// disease, and the printout of its list.
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "app/session.h"
#include "case/differential.h"
#include "case/ui/icd9_dialog.h"
#include "case/ui/main_frame.h"
#include "case/ui/zorad_program.h"
#include "platform/ui/qt_ui_port.h"
#include "program/tools/shots_support.h"

namespace zorad::shots {

void shootLookup(Shots& shots) {
  MainFrame& frame = shots.frame;
  Session& s = shots.s;
  const auto top = static_cast<std::int16_t>(s.kb.frameCodeIndex(frameListEntry(s, 0).frameIndex));
  shots.captureModal([&] { showIcd9Codes(frame, top); });
  Icd9List list;
  if (shots.suffix.isEmpty() && lookUpIcd9(s, top, list) == Icd9Lookup::found) {
    // The dialog's own Print button sends the list to the PDF as it would to paper.
    QtUiPort& port = shots.program.port();
    const QString before = port.printFile();
    const QString path = shots.outDir + "/ICD9.pdf";
    port.setPrintFile(path);
    Icd9Dialog d(frame, list);
    QTimer::singleShot(0, &d, [&d] { d.findChild<QPushButton*>("ctl1")->click(); });
    d.exec();
    port.setPrintFile(before);
    std::printf("%s\n", path.toUtf8().constData());
  }
}

}  // namespace zorad::shots
