// The windows' tests run offscreen in one application object.
#include <QApplication>
#include <gtest/gtest.h>

#include "case/ui/zorad_program.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  zorad::initZoradResources();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
