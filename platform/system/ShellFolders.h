#pragma once

#include <QString>

namespace platform {

// The user's special folders from the XDG settings, each ending with exactly
// one "/". The folders need not exist.
QString DesktopFolder();
QString DocumentsFolder();
// The user's own cache folder (XDG_CACHE_HOME, by default ~/.cache/). The
// editor keeps its working folder here rather than in a folder shared by
// all users: one user's job then never deletes another user's files.
QString UserCacheFolder();

}  // namespace platform
