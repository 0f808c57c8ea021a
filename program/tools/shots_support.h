// What every area's pictures share: the program started on a copy of the sample installation,
// the case open in it, and the ways to take a picture of a window, of a modal dialog once it
// shows, and to print the top window into a PDF beside the pictures.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace zorad {
class MainFrame;
class ZoradProgram;
struct Session;
}  // namespace zorad

namespace zorad::shots {

struct Shots {
  ZoradProgram& program;
  MainFrame& frame;
  Session& s;
  QString outDir;
  QString suffix;
  int saved = 0;

  // A picture of the widget, named NAME + suffix + ".png".
  void save(QWidget* w, const QString& name);
  // Runs the call, which opens a modal dialog, and takes the picture of that dialog (named by
  // its objectName, or the name given) once it shows; then ends the dialog with 0.
  void captureModal(const std::function<void()>& open, const QString& name = {});
  // Prints the top window into NAME + ".pdf" (only at scale 1: the PDF is the same at both).
  void printPdf(const QString& name);
};

// One function an area, called in order by main; each leaves the frame as it found it.
void shootConsultation(Shots& shots);
void shootLookup(Shots& shots);
void shootBrowse(Shots& shots);
void shootScores(Shots& shots);
void shootSimulation(Shots& shots);
void shootMinimal(Shots& shots);

}  // namespace zorad::shots
