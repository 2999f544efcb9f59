#include "platform/ui/ProgramStart.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/system/SingleInstance.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/WindowStyle.h"

namespace platform {

namespace {

// Qt's own texts (the message boxes' buttons, the file and folder dialogs)
// in Japanese, whatever the user's locale: both programs speak only
// Japanese.
void UseJapaneseQtTexts() {
  auto* translator = new QTranslator(qApp);
  if (translator->load(QStringLiteral("qt_ja"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace

bool StartProgram(const QString& applicationName, SingleInstanceLock& lock, Prompts& prompts,
                  const QString& busyCaption) {
  QApplication::setApplicationName(applicationName);
  UseJapaneseQtTexts();
  if (!lock.TryTake()) {
    prompts.ShowMessage(QStringLiteral("既に起動しています"), busyCaption, PromptIcon::None);
    return false;
  }
  UseIconTheme();
  QApplication::setFont(JapaneseUiFont());
  return true;
}

}  // namespace platform
