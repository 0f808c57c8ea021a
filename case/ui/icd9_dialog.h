// The ICD9 dialog: the ICD9 codes of a disease frame, each with its description, with Print and
// OK. The command Disease->ICD9 Code(s) that opens it is the browser's (lexicon/ui).
#pragma once

#include <QDialog>
#include <cstdint>

#include "case/icd9.h"

class QListWidget;

namespace zorad {

class CaseFrame;

// ICD9: the frame's text (4), the codes (3), Print (1: prints the list and closes), OK (2).
class Icd9Dialog : public QDialog {
  Q_OBJECT
public:
  Icd9Dialog(CaseFrame& frame, Icd9List list);
  QListWidget* list() const { return list_; }
  const Icd9List& codes() const { return codes_; }

private:
  CaseFrame& frame_;
  Icd9List codes_;
  QListWidget* list_ = nullptr;
};

// Looks the frame's ICD9 codes up and shows them in the dialog (or the message of a frame
// without codes). False when nothing could be shown because the equivalence table is missing
// (after its message): the caller shows the disease profile instead.
bool showIcd9Codes(CaseFrame& frame, std::int16_t frameCodeIndex);

}  // namespace zorad
