#include <gtest/gtest.h>

#include <QApplication>

#include "platform/media/MpvDevice.h"
#include "platform/ui/WindowStyle.h"

// Test programs of windows and widgets run inside one QApplication, headless
// unless told otherwise, set up as the programs set themselves up at start.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                  : qgetenv("QT_QPA_PLATFORM"));
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  platform::UseMpvNumericLocale();  // as ClipLoom does at start
  platform::UseIconTheme();
  QApplication::setFont(platform::JapaneseUiFont());
  return RUN_ALL_TESTS();
}
