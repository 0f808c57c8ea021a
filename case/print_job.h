// Printing: the print job on the default printer (or the file printing goes to), its line
// layout and pagination with the truncation warning, and what the patient windows and the
// differential print. The profile and calculator prints, which place their text themselves, are
// in lexicon/browse_print.h.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print_device.h"

namespace zorad {

struct CaseContext;

// The print jobs' names, by number.
enum PrintJobKind { kPrintText = 0, kPrintPatientRecord, kPrintDifferential, kPrintBrowse, kPrintBayes,
                    kPrintCitations, kPrintIcd9 };
std::string_view printJobName(int job);

struct PrintJob {
  std::unique_ptr<PrintDevice> device;
  int width = 0, height = 0;  // page size in device units
  int charWidth = 0;          // average character width (C)
  int lineHeight = 0;         // H
  int y = 0;                  // current vertical position
};

// Starts a document named after the job; none after "Please set up your Windows printer
// options." when no printer is set up.
std::optional<PrintJob> openPrinter(CaseContext& s, int job);

// Moves down one line (a new page when past the page height less two lines) and draws the
// text at x = C, cut to the page width less six characters; a cut sets truncated.
void printLine(PrintJob& job, std::string_view text, bool& truncated);

// Ends the page and the document; when lines were cut, the warning "If the text is cut off, try
// decreasing the width of the window and printing again..." titled "Warning!".
void closePrinter(CaseContext& s, PrintJob& job, bool truncated);

// For prints that place their text: a new line as printLine moves, and text at x on the
// current line.
void newPrintLine(PrintJob& job);
void printAt(PrintJob& job, int x, std::string_view text);

// A long text cut into lines no wider than width: a cut moves back to a blank, but not below
// 10 characters.
std::vector<std::string> wrapForPrint(const PrintJob& job, std::string_view text, int width);

// Sets a long text in lines no wider than width: the first on the current line at firstX, the
// rest on new lines at restX. A cut moves back to a blank, but not below 10 characters. Returns
// the number of lines used.
int printWrapped(PrintJob& job, std::string_view text, int width, int firstX, int restX);

// The patient record: name, age, sex, the chief complaint given, then the patient data's lines.
void printPatientRecord(CaseContext& s, const std::string& chiefComplaint);

// The differential's rows as its window shows them (the disease list in layouts 0 and 2, the
// tree in layout 1).
void printDifferential(CaseContext& s);

// The lines of a text window (at most 255 characters each), with the truncation warning.
void printTextLines(CaseContext& s, const std::vector<std::string>& lines);

}  // namespace zorad
