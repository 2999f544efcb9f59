/*
 * Starts the opener program as a child process owned by this object and emits Failed for the
 * folder when it cannot start, crashes or exits nonzero; each process deletes itself once it has
 * ended.
 */
#include "platform/system/FolderOpener.h"

#include <QDir>
#include <QProcess>

namespace platform {

FolderOpener::FolderOpener(QObject* parent) : QObject(parent) {}

void FolderOpener::Open(const QString& folder) {
  auto* opener = new QProcess(this);
  opener->setProcessChannelMode(QProcess::ForwardedChannels);
  connect(opener, &QProcess::finished, this,
          [this, opener, folder](int exitCode, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit || exitCode != 0) emit Failed(folder);
            opener->deleteLater();
          });
  connect(opener, &QProcess::errorOccurred, this,
          [this, opener, folder](QProcess::ProcessError error) {
            // Only a failed start is handled here; a process that ran reaches the finished
            // handler, which reports and deletes it once.
            if (error != QProcess::FailedToStart) return;
            emit Failed(folder);
            opener->deleteLater();
          });
  opener->start(program_, {QDir::toNativeSeparators(folder)});
}

QString FolderNotOpenedText(const QString& folder) {
  return QStringLiteral("保存先のフォルダー「%1」を開けませんでした。")
      .arg(QDir::toNativeSeparators(folder));
}

}  // namespace platform
