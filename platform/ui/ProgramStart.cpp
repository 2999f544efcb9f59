#include "platform/ui/ProgramStart.h"

#include <QApplication>

#include "platform/system/SingleInstance.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/WindowStyle.h"

namespace platform {

bool StartProgram(const QString& applicationName, SingleInstanceLock& lock, Prompts& prompts,
                  const QString& busyCaption) {
  QApplication::setApplicationName(applicationName);
  if (!lock.TryTake()) {
    prompts.ShowMessage(QStringLiteral("既に起動しています"), busyCaption, PromptIcon::None);
    return false;
  }
  UseIconTheme();
  QApplication::setFont(JapaneseUiFont());
  return true;
}

}  // namespace platform
