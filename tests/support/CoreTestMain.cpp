#include <gtest/gtest.h>

#include <QCoreApplication>

// Test programs of the logic libraries run inside a QCoreApplication: event
// loops, timers and processes work, and no widget can be created.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
