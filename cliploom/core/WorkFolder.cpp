#include "cliploom/core/WorkFolder.h"

#include <QDir>
#include <QFileInfo>

#include "common/PathNames.h"

namespace cliploom {

QString PrepareWorkFolder(const QString& base) {
  QString folder = base;
  while (folder.endsWith(u'/') && folder.size() > 1) folder.chop(1);
  // The per-user cache folder need not exist yet on a fresh account.
  if (!QFileInfo(folder).isDir()) QDir().mkpath(folder);
  for (const char* level : {"Vorneth", "ClipLoom", "tmp"}) {
    folder = common::WithTrailingDelimiter(folder) + QLatin1String(level);
    if (!QFileInfo(folder).isDir()) QDir().mkdir(folder);
  }
  return common::WithTrailingDelimiter(folder);
}

}  // namespace cliploom
