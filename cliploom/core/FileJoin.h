#pragma once

// Joining files byte for byte, as a joint job joins its intermediate files.

#include <QString>
#include <QStringList>
#include <functional>

namespace cliploom {

// Writes `target` anew as the bytes of `parts`, one after the other.
// `starting(i)` is called before part i is copied; after each part, `stop()`
// is asked whether to end there. Returns false when it ended early, leaving
// in `target` the parts written so far; true when all are written. Throws
// std::system_error with the system's error number when `target` cannot be
// made or written or a part cannot be opened or read.
bool JoinFiles(const QStringList& parts, const QString& target,
               const std::function<void(int)>& starting, const std::function<bool()>& stop);

}  // namespace cliploom
