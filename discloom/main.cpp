/*
 * Starts the program. It builds the application and its prompts, then takes the single-instance
 * lock and lets StartProgram decide whether to go on. It then creates the main window and the
 * hidden chapter picker, links them, shows and centres the window, and enters the event loop.
 */
#include <QApplication>

#include "discloom/windows/UnitMain.h"
#include "discloom/windows/UnitSelectDVD.h"
#include "platform/system/SingleInstance.h"
#include "platform/ui/ProgramStart.h"
#include "platform/ui/QtPrompts.h"
#include "platform/ui/WindowStyle.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::QtPrompts prompts;
  platform::SingleInstanceLock lock(QStringLiteral("DISCLOOM_RUNNING"));
  if (!platform::StartProgram(QStringLiteral("DiscLoom"), lock, prompts, QStringLiteral("情報"))) {
    return 0;
  }

  discloom::TFormMain formMain(prompts);
  // The prompts can get their owner only after the main window exists, because the window is built
  // with them.
  prompts.SetOwner(&formMain);
  // Created hidden after the main window; it looks at the drives once now.
  discloom::TFormSelectDVD formSelectDVD(prompts, platform::OpticalDrives(),
                                         &discloom::TFormMain::IsDriveReady, &formMain);
  formMain.FormSelectDVD = &formSelectDVD;
  formMain.show();
  platform::CenterWindow(formMain);
  return QApplication::exec();
}
