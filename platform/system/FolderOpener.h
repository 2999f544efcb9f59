#pragma once

#include <QObject>
#include <QString>

namespace platform {

// Opens a folder in the desktop's file browser through the desktop's opener
// program (xdg-open), without waiting for it, and tells when that failed:
// the opener is missing, or it ended with an error (no file browser, a
// folder that is gone). An opener that keeps running is taken as success.
class FolderOpener final : public QObject {
  Q_OBJECT

 public:
  explicit FolderOpener(QObject* parent = nullptr);

  // The opener program, started with the folder as its only argument.
  void SetProgram(const QString& program) { program_ = program; }
  void Open(const QString& folder);

 signals:
  void Failed(const QString& folder);

 private:
  QString program_ = QStringLiteral("xdg-open");
};

// The message for a folder that could not be opened, naming it.
QString FolderNotOpenedText(const QString& folder);

}  // namespace platform
