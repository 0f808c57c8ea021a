// The windows' tests run offscreen in one application object, with a documents folder of their
// own so that nothing lands in the user's.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/ui/zorad_program.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir documents;
  qputenv("XDG_DOCUMENTS_DIR", documents.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (documents.path() + "/config").toLocal8Bit());
  QApplication app(argc, argv);
  zorad::initZoradResources();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
