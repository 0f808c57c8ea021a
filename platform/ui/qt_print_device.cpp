#include "platform/ui/qt_print_device.h"

#include <QFontMetrics>

#include "platform/ui/qt_text.h"

namespace zorad {

std::unique_ptr<QtPrintDevice> QtPrintDevice::open(const QString& printerName, const QString& pdfFile,
                                                   const QString& documentName) {
  std::unique_ptr<QtPrintDevice> d(new QtPrintDevice);
  if (!pdfFile.isEmpty()) {
    d->printer_.setOutputFormat(QPrinter::PdfFormat);
    d->printer_.setOutputFileName(pdfFile);
  } else {
    if (printerName.isEmpty()) return nullptr;
    d->printer_.setPrinterName(printerName);
    if (!d->printer_.isValid()) return nullptr;
  }
  d->printer_.setDocName(documentName);
  d->printer_.setFullPage(false);
  if (!d->painter_.begin(&d->printer_)) return nullptr;
  // The printer's plain text face, ten points at the printer's resolution.
  QFont font("Sans Serif");
  font.setPointSizeF(10);
  // Plain characters, no ligatures, so that the printed text reads back as typed.
  font.setStyleStrategy(QFont::PreferNoShaping);
  d->painter_.setFont(QFont(font, &d->printer_));
  return d;
}

QtPrintDevice::~QtPrintDevice() {
  if (painter_.isActive()) painter_.end();
}

int QtPrintDevice::pageWidth() const { return printer_.pageLayout().paintRectPixels(printer_.resolution()).width(); }

int QtPrintDevice::pageHeight() const {
  return printer_.pageLayout().paintRectPixels(printer_.resolution()).height();
}

int QtPrintDevice::averageCharWidth() const { return QFontMetrics(painter_.font(), &printer_).averageCharWidth(); }

int QtPrintDevice::lineHeight() const { return QFontMetrics(painter_.font(), &printer_).lineSpacing(); }

int QtPrintDevice::textWidth(std::string_view text) const {
  return QFontMetrics(painter_.font(), &printer_).horizontalAdvance(toQt(text));
}

void QtPrintDevice::drawText(int x, int y, std::string_view text) {
  if (failed_ || !painter_.isActive()) return;
  if (pageEnded_) {
    if (!printer_.newPage()) {
      failed_ = true;
      return;
    }
    pageEnded_ = false;
  }
  // The position is the text's top, as the printer's text output takes it.
  painter_.drawText(x, y + QFontMetrics(painter_.font(), &printer_).ascent(), toQt(text));
}

void QtPrintDevice::endPage() { pageEnded_ = true; }

bool QtPrintDevice::endDocument() {
  if (!painter_.isActive()) return false;
  return painter_.end() && !failed_;
}

}  // namespace zorad
