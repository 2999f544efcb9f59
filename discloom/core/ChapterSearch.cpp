/*
 * Collects the chapter VOB files in a folder tree, depth first, by walking each folder with a
 * Search that remembers its starting device and every folder seen. FindChapterFiles checks that
 * the root is a folder, seeds a Search with its device, walks it, and then takes the collected
 * list.
 */
#include "discloom/core/ChapterSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>
#include <set>
#include <utility>

namespace discloom {
namespace {

class Search {
 public:
  explicit Search(dev_t device) : device_(device) {}

  void Walk(const QString& folder, const struct stat& identity) {
    // A folder reached again, for example through a link, is identified by device and inode and
    // returns at once, so link loops end.
    if (!visited_.insert({identity.st_dev, identity.st_ino}).second) return;
    DIR* stream = opendir(QFile::encodeName(folder).constData());
    if (!stream) return;
    while (const dirent* entry = readdir(stream)) {
      const QByteArray rawName(entry->d_name);
      if (rawName == "." || rawName == "..") continue;
      const QString name = QFile::decodeName(rawName);
      struct stat status {};
      // fstatat with flags 0 follows symbolic links; an entry whose stat fails counts as a
      // non-folder and is then judged only by its name.
      const bool isFolder =
          fstatat(dirfd(stream), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
      if (isFolder) {
        // The child path gets a trailing "/" so that entry names can be appended directly.
        if (status.st_dev == device_) Walk(folder + name + u'/', status);
      } else if (IsChapterFileName(name)) {
        // Dropping the last four characters removes ".VOB", so "VTS_01_1.VOB" is listed as
        // "VTS_01_1".
        found_.push_back({name.left(name.size() - 4), folder + name});
      }
    }
    closedir(stream);
  }

  // Moves the list out, so it is meant to be called once, after Walk.
  std::vector<ChapterFile> Take() { return std::move(found_); }

 private:
  dev_t device_;
  std::set<std::pair<dev_t, ino_t>> visited_;
  std::vector<ChapterFile> found_;
};

}  // namespace

bool IsChapterFileName(const QString& fileName) {
  return fileName.endsWith(QLatin1String(".VOB"), Qt::CaseSensitive) &&
         fileName != QLatin1String("VIDEO_TS.VOB");
}

std::vector<ChapterFile> FindChapterFiles(const QString& folder) {
  struct stat root {};
  if (stat(QFile::encodeName(folder).constData(), &root) != 0 || !S_ISDIR(root.st_mode)) return {};
  Search search(root.st_dev);
  search.Walk(folder, root);
  return search.Take();
}

}  // namespace discloom
