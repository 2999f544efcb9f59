/*
 * Looks through one directory for an entry whose name matches in any letter case and whose type,
 * checked with stat, is the wanted folder or regular file, and returns the first such path.
 */
#include "platform/dvd/FolderEntry.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace platform::dvd {

std::optional<std::string> FindFolderEntry(const std::string& folder, const std::string& name,
                                           bool wantFolder) {
  DIR* entries = ::opendir(folder.c_str());
  if (!entries) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(entries)) {
    if (::strcasecmp(entry->d_name, name.c_str()) != 0) continue;
    const std::string path = folder + '/' + entry->d_name;
    struct stat status {};
    // A matching name of the wrong type is skipped and the search goes on; stat follows symbolic
    // links.
    if (::stat(path.c_str(), &status) == 0 &&
        (wantFolder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode))) {
      found = path;
      break;
    }
  }
  ::closedir(entries);
  return found;
}

}  // namespace platform::dvd
