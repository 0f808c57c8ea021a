// The core's printer on Qt: a QPainter on a QPrinter, either the default printer or a PDF file.
// Device units are the printer's pixels and the metrics those of its font; a page is begun only
// when something is drawn on it, so the page ended last leaves no blank sheet behind.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QString>
#include <memory>
#include <string_view>

#include "platform/print_device.h"

namespace zorad {

class QtPrintDevice : public PrintDevice {
public:
  // Starts the document on the printer of that name, or into the PDF file when pdfFile is not
  // empty; null when neither can be started.
  static std::unique_ptr<QtPrintDevice> open(const QString& printerName, const QString& pdfFile,
                                             const QString& documentName);
  ~QtPrintDevice() override;

  int pageWidth() const override;
  int pageHeight() const override;
  int averageCharWidth() const override;
  int lineHeight() const override;
  int textWidth(std::string_view text) const override;
  void drawText(int x, int y, std::string_view text) override;
  void endPage() override;
  bool endDocument() override;

private:
  QtPrintDevice() = default;
  QPrinter printer_{QPrinter::HighResolution};
  QPainter painter_;
  bool pageEnded_ = false;
  bool failed_ = false;
};

}  // namespace zorad
