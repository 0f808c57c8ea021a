// A printer as the core sees it: a page of device units, the text metrics of its font, text
// drawn at a position, pages ended. The program gives it a printer or a PDF file; tests give it
// a recorder. Texts are code page 1252 bytes.
#pragma once

#include <string_view>

namespace zorad {

class PrintDevice {
public:
  virtual ~PrintDevice() = default;
  virtual int pageWidth() const = 0;
  virtual int pageHeight() const = 0;
  virtual int averageCharWidth() const = 0;
  virtual int lineHeight() const = 0;  // character height and external leading
  virtual int textWidth(std::string_view text) const = 0;
  virtual void drawText(int x, int y, std::string_view text) = 0;
  // Ends the page; what is drawn next goes on a new one.
  virtual void endPage() = 0;
  // Ends the document; false when it could not be finished (nothing more is drawn).
  virtual bool endDocument() = 0;
};

}  // namespace zorad
