#include "cliploom/core/FolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cliploom {
namespace {

QFileInfoList EntriesOf(const QString& folder) {
  return QDir(folder).entryInfoList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool IsRealFolder(const QFileInfo& entry) { return entry.isDir() && !entry.isSymLink(); }

QString Cleaned(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

bool IsWithin(const QString& folder, const QString& root) {
  const QString cleanFolder = Cleaned(folder);
  const QString cleanRoot = Cleaned(root);
  return cleanFolder == cleanRoot || cleanFolder.startsWith(cleanRoot + u'/');
}

}  // namespace

void CollectFiles(const QString& folder, QStringList& files, bool recurse) {
  for (const QFileInfo& entry : EntriesOf(folder)) {
    if (IsRealFolder(entry)) {
      if (recurse) CollectFiles(entry.filePath(), files, recurse);
    } else {
      files << entry.filePath();
    }
  }
}

void CollectFolders(const QString& folder, QStringList& folders, bool recurse) {
  for (const QFileInfo& entry : EntriesOf(folder)) {
    if (!IsRealFolder(entry)) continue;
    folders << entry.filePath();
    if (recurse) CollectFolders(entry.filePath(), folders, recurse);
  }
}

bool DeleteFolderTree(const QString& folder, const QString& root) {
  if (folder.trimmed().isEmpty() || root.trimmed().isEmpty() || !IsWithin(folder, root))
    return false;
  const QFileInfo top(folder);
  // A working folder that is itself a link loses the link only: the walk
  // below would go through it.
  if (top.isSymLink()) return QFile::remove(top.absoluteFilePath());
  // A file in the folder's place is no tree: it stays, and the call fails.
  if (top.exists() && !top.isDir()) return false;
  // Removes links inside the tree without following them; true when the
  // folder is gone (or never was).
  return QDir(top.absoluteFilePath()).removeRecursively();
}

}  // namespace cliploom
