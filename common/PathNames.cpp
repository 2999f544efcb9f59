/*
 * Path-name helpers for "/" paths. SplitExtension is the base that the extension tests and
 * replacement build on. MakeUniqueFileName asks the disk through NameTaken, which also counts the
 * temporary name of an output being written.
 */
#include "common/PathNames.h"

#include <QFileInfo>

#include "common/PendingOutput.h"

namespace common {
namespace {

bool FileExists(const QString& path) {
  const QFileInfo info(path);
  // A folder of that name does not make the name taken.
  return info.exists() && !info.isDir();
}

// A name is taken by a file, or by the temporary file of an output that is
// being written under it.
bool NameTaken(const QString& path) {
  return FileExists(path) || FileExists(TemporaryOutputName(path));
}

}  // namespace

StemAndExtension SplitExtension(const QString& path) {
  const qsizetype componentStart = path.lastIndexOf(u'/') + 1;
  const qsizetype period = path.lastIndexOf(u'.');
  // A period before the last component is not an extension: in "/a.b/c" the period is at 2, before
  // componentStart 5. ".bashrc" gives an empty stem and the extension ".bashrc".
  if (period < componentStart) return {path, QString()};
  return {path.left(period), path.mid(period)};
}

QString FileNamePart(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString ReplaceExtension(const QString& path, const QString& extension) {
  return SplitExtension(path).stem + extension;
}

QString WithTrailingDelimiter(const QString& folder) {
  return folder.endsWith(u'/') ? folder : folder + u'/';
}

bool HasExtension(const QString& path, std::initializer_list<const char*> extensions) {
  QString extension = SplitExtension(path).extension;
  for (QChar& c : extension) {
    // Only a to z are raised, which keeps the comparison ASCII-only.
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
  }
  if (extension.isEmpty()) return false;
  for (const char* accepted : extensions) {
    if (extension == QLatin1String(accepted)) return true;
  }
  return false;
}

bool HasVobExtension(const QString& path) { return HasExtension(path, {".VOB"}); }

bool IsAcceptedDropName(const QString& path) {
  return HasExtension(path, {".AVI", ".WMV", ".MPG", ".MPEG"});
}

QString MakeUniqueFileName(const QString& path) {
  if (!NameTaken(path)) return path;
  const auto [stem, extension] = SplitExtension(path);
  // With "/o/a.mpg" and "/o/a(1).mpg" taken, "/o/a(2).mpg" is returned; the loop ends only at a
  // free name.
  for (quint64 n = 1;; ++n) {
    QString candidate = stem + u'(' + QString::number(n) + u')' + extension;
    if (!NameTaken(candidate)) return candidate;
  }
}

}  // namespace common
