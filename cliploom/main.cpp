/*
 * Starts the program. It allows one instance only, builds the main window with the mpv device and
 * its two save dialogs, shows it centred and runs the event loop.
 */
#include <QApplication>
#include <memory>

#include "cliploom/windows/UnitFormConfig.h"
#include "cliploom/windows/UnitFormMain.h"
#include "cliploom/windows/UnitFormStatus.h"
#include "platform/media/MpvDevice.h"
#include "platform/system/SingleInstance.h"
#include "platform/ui/ProgramStart.h"
#include "platform/ui/QtPrompts.h"
#include "platform/ui/WindowStyle.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::QtPrompts prompts;
  platform::SingleInstanceLock lock(QStringLiteral("CLIP_LOOM_RUNNING"));
  // When StartProgram refuses the start, the program exits with 0 before any window is built.
  if (!platform::StartProgram(QStringLiteral("ClipLoom"), lock, prompts,
                              QStringLiteral("ClipLoom"))) {
    return 0;
  }
  platform::UseMpvNumericLocale();

  cliploom::TFormMain formMain(prompts, std::make_unique<platform::MpvDevice>());
  // Later prompts are shown over the main window.
  prompts.SetOwner(&formMain);
  cliploom::TFormConfig formConfig(prompts, &formMain);
  cliploom::TFormStatus formStatus(prompts, &formMain);
  formMain.AttachSaveWindows(formConfig, formStatus);

  formMain.show();
  platform::CenterWindow(formMain);
  return QApplication::exec();
}
