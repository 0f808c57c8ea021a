// The ICD9 dialog: the ICD9 codes of a disease frame, each with its description, with Print and
// OK; and the command Disease->ICD9 Code(s) that opens it for the frame selected or picked.
#pragma once

#include <QDialog>
#include <cstdint>

#include "case/icd9.h"

class QListWidget;

namespace zorad {

class MainFrame;

// ICD9: the frame's text (4), the codes (3), Print (1: prints the list and closes), OK (2).
class Icd9Dialog : public QDialog {
  Q_OBJECT
public:
  Icd9Dialog(MainFrame& frame, Icd9List list);
  QListWidget* list() const { return list_; }
  const Icd9List& codes() const { return codes_; }

private:
  MainFrame& frame_;
  Icd9List codes_;
  QListWidget* list_ = nullptr;
};

// Looks the frame's ICD9 codes up and shows them in the dialog (or the message of a frame
// without codes). False when nothing could be shown because the equivalence table is missing
// (after its message): the caller shows the disease profile instead.
bool showIcd9Codes(MainFrame& frame, std::int16_t frameCodeIndex);

// Command 503: the ICD9 codes of the frame selected in the differential or the working
// hypotheses, else of one chosen with the disease picker; the disease profile when the
// equivalence table is missing.
void icd9Command(MainFrame& frame);
void installIcd9Commands(MainFrame& frame);

}  // namespace zorad
