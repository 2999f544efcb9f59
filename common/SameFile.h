#pragma once

#include <QString>

namespace common {

// Whether two paths name the same file, however they are spelt: for files
// that exist, the same device and inode (so "..", symbolic links, hard links
// and a letter case that a file system ignores all count); otherwise the
// same absolute, cleaned path. Letter case counts where the file system
// tells names apart by it.
bool IsSameFile(const QString& first, const QString& second);

}  // namespace common
