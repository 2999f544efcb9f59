/*
 * Asks Qt's standard paths for the user's desktop, documents and cache folders. A location Qt
 * cannot give becomes the home folder, and every path is cleaned and given its trailing delimiter.
 */
#include "platform/system/ShellFolders.h"

#include <QDir>
#include <QStandardPaths>

#include "common/PathNames.h"

namespace platform {
namespace {

QString AsFolder(QString path) {
  if (path.isEmpty()) path = QDir::homePath();
  return common::WithTrailingDelimiter(QDir::cleanPath(path));
}

}  // namespace

QString DesktopFolder() {
  return AsFolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString DocumentsFolder() {
  return AsFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString UserCacheFolder() {
  return AsFolder(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
}

}  // namespace platform
