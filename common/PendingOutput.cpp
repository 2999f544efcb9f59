/*
 * Writes an output under a hidden temporary name and holds an exclusive flock on it while writing.
 * Commit renames the temporary file to the final name; otherwise the destructor unlinks it.
 * RemoveLeftoverOutputs uses the same lock to tell a live writer's file from an abandoned one: it
 * deletes only the files it can lock.
 */
#include "common/PendingOutput.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>

#include "common/PathNames.h"

namespace common {
namespace {

const QString kMark = QStringLiteral(".partial");

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// Opens `path` (creating it when `create`) and takes its lock without
// waiting; returns the descriptor, or -1 with errno set.
int OpenLocked(const QString& path, bool create) {
  const int fd = ::open(Native(path).constData(),
                        (create ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // A held lock is reported as EBUSY; errno is restored after close, which may change it.
    const int error = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Whether `name` (without folder) is the temporary name of some output.
bool IsTemporaryOutputName(const QString& name) {
  // Reverses TemporaryOutputName and checks the result. ".a.partial.mpg" rebuilds from "a.mpg" and
  // passes; ".a.partialx.mpg" rebuilds as ".ax.partial.mpg" and fails.
  if (!name.startsWith(u'.')) return false;
  QString original = name.mid(1);
  const qsizetype mark = original.lastIndexOf(kMark);
  if (mark < 0) return false;
  original.remove(mark, kMark.size());
  return TemporaryOutputName(original) == name;
}

}  // namespace

QString TemporaryOutputName(const QString& finalPath) {
  const qsizetype nameStart = finalPath.lastIndexOf(u'/') + 1;
  const auto [stem, extension] = SplitExtension(finalPath);
  // The stem loses its folder part here; "a.tar.gz" becomes ".a.tar.partial.gz".
  return finalPath.left(nameStart) + u'.' + stem.mid(nameStart) + kMark + extension;
}

PendingOutput::PendingOutput(const QString& finalPath)
    : finalPath_(finalPath), temporaryPath_(TemporaryOutputName(finalPath)) {
  fd_ = OpenLocked(temporaryPath_, true);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  // A leftover of the same name may hold old bytes.
  if (::ftruncate(fd_, 0) != 0) error_ = errno;
}

PendingOutput::~PendingOutput() {
  if (fd_ < 0) return;
  // The file is unlinked while still locked, so a cleaner never finds it unheld.
  if (!committed_) ::unlink(Native(temporaryPath_).constData());
  ::close(fd_);
}

qint64 PendingOutput::WrittenSize() const {
  struct stat info {};
  // This is a stat by path, so a file removed or renamed away gives -1.
  if (::stat(Native(temporaryPath_).constData(), &info) != 0) return -1;
  return info.st_size;
}

int PendingOutput::Commit() {
  // The stored error is returned only when the open failed; after a failed truncate the rename
  // still runs.
  if (fd_ < 0) return error_;
  if (::rename(Native(temporaryPath_).constData(), Native(finalPath_).constData()) != 0)
    return errno;
  committed_ = true;
  return 0;
}

int RemoveLeftoverOutputs(const QString& folder) {
  int removed = 0;
  // The pattern only narrows the list; IsTemporaryOutputName decides. QDir::Hidden is needed for
  // names that start with a period.
  const QStringList names = QDir(folder).entryList({QStringLiteral(".*") + kMark + u'*'},
                                                   QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    if (!IsTemporaryOutputName(name)) continue;
    const QString path = WithTrailingDelimiter(folder) + name;
    // A file another writer holds fails to lock and is skipped.
    const int fd = OpenLocked(path, false);
    if (fd < 0) continue;
    if (::unlink(Native(path).constData()) == 0) ++removed;
    ::close(fd);
  }
  return removed;
}

}  // namespace common
