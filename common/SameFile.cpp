/*
 * Decides whether two paths name one file: by device and inode when both exist, otherwise by
 * cleaned absolute paths.
 */
#include "common/SameFile.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace common {

bool IsSameFile(const QString& first, const QString& second) {
  struct stat a {};
  struct stat b {};
  const bool firstExists = ::stat(QFile::encodeName(first).constData(), &a) == 0;
  const bool secondExists = ::stat(QFile::encodeName(second).constData(), &b) == 0;
  if (firstExists && secondExists) return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  // When exactly one exists, they cannot be the same file.
  if (firstExists != secondExists) return false;
  return QDir::cleanPath(QFileInfo(first).absoluteFilePath()) ==
         QDir::cleanPath(QFileInfo(second).absoluteFilePath());
}

}  // namespace common
