#include "platform/ui/ProgramStart.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTranslator>

#include "platform/prompts/Prompts.h"
#include "platform/system/SingleInstance.h"
#include "platform/ui/WindowStyle.h"

namespace platform {

namespace {

// Qt's own texts (the message boxes' buttons, the file and folder dialogs)
// and the dates and numbers its widgets show in Japanese, whatever the
// user's locale: both programs speak only Japanese.
void UseJapaneseQtTexts() {
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  auto* translator = new QTranslator(qApp);
  if (translator->load(QStringLiteral("qt_ja"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

// The program's icon, drawn from its SVG at the sizes a task bar and a
// window switcher ask for; a missing resource leaves Qt's default.
void UseProgramIcon(const QString& applicationName) {
  QSvgRenderer renderer(QStringLiteral(":/icons/com.vorneth.%1.svg").arg(applicationName));
  if (!renderer.isValid()) return;
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  QApplication::setWindowIcon(icon);
}

}  // namespace

bool StartProgram(const QString& applicationName, SingleInstanceLock& lock, Prompts& prompts,
                  const QString& busyCaption) {
  QApplication::setApplicationName(applicationName);
  UseJapaneseQtTexts();
  UseProgramIcon(applicationName);
  if (!lock.TryTake()) {
    prompts.ShowMessage(QStringLiteral("既に起動しています"), busyCaption, PromptIcon::None);
    return false;
  }
  UseIconTheme();
  QApplication::setFont(JapaneseUiFont());
  return true;
}

}  // namespace platform
