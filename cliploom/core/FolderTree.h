#pragma once

// Emptying the editor's working folder between joint jobs, without ever
// reaching outside it.

#include <QString>
#include <QStringList>

namespace cliploom {

// Appends the paths of the files below `folder` (with `recurse`, also below
// its sub-folders). A symbolic link counts as a file, whatever it points to,
// and is never followed.
void CollectFiles(const QString& folder, QStringList& files, bool recurse);

// Appends the paths of the folders below `folder` (with `recurse`, also the
// folders inside them). Symbolic links are not folders here.
void CollectFolders(const QString& folder, QStringList& folders, bool recurse);

// Deletes every file and folder below `folder` and the folder itself; true
// when everything was removed. Symbolic links are removed, never followed,
// so nothing outside the tree is touched. Refuses, removing nothing, an
// empty path and any folder that is not `root` or inside it.
bool DeleteFolderTree(const QString& folder, const QString& root);

}  // namespace cliploom
