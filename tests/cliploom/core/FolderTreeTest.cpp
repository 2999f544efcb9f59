/*
 * Checks DeleteFolderTree and the two collectors on real temporary folders. A tree with nested,
 * hidden and linked entries is removed entirely, while the targets of its links survive. Deletion
 * is refused for blank paths, for folders that resolve outside the given root, and when the root
 * is empty. A working folder that is itself a symbolic link loses only the link, never what it
 * points to.
 */
#include "cliploom/core/FolderTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/support/TempFolder.h"

namespace {

using cliploom::DeleteFolderTree;
using testing_support::TempFolder;

TEST(FolderTree, DeletesTheWholeTreeButNothingALinkPointsTo) {
  TempFolder root, outside;
  const QString work = root.MakeFolder("ClipLoom/tmp");
  root.Touch("ClipLoom/tmp/0.mpg", "a");
  root.Touch("ClipLoom/tmp/joint.mpg", "b");
  root.Touch("ClipLoom/tmp/Sub/Inner/.hidden", "c");
  root.MakeFolder("ClipLoom/tmp/sub2");
  const QString kept = outside.Touch("keep/precious.mpg", "d");
  QFile::link(outside("keep"), work + "/link to folder");
  QFile::link(kept, work + "/link to file.mpg");

  QStringList files;
  // Both links count as files here, the one to a folder too.
  cliploom::CollectFiles(work, files, true);
  EXPECT_EQ(files.size(), 5);  // three files and two links
  QStringList folders;
  // The three are Sub, Sub/Inner and sub2; the link to a folder is among the files above, not
  // here.
  cliploom::CollectFolders(work, folders, true);
  EXPECT_EQ(folders.size(), 3);

  // The second argument is the folder the deletion must stay inside; it survives while the tree
  // under it goes.
  EXPECT_TRUE(DeleteFolderTree(work, root("ClipLoom")));
  EXPECT_FALSE(QDir(work).exists());
  EXPECT_TRUE(QDir(root("ClipLoom")).exists());
  QFile precious(kept);
  ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
  EXPECT_EQ(precious.readAll(), "d");
}

TEST(FolderTree, RefusesAnEmptyPathAndAnyFolderOutsideItsRoot) {
  TempFolder root, outside;
  const QString work = root.MakeFolder("tmp");
  const QString stranger = outside.Touch("other/file", "x");
  // The last path starts under root but climbs out through ".." to the outside folder, so it is
  // refused like the plain outside one.
  for (const QString& folder : {QString(), QString("  "), outside("other"),
                                root("tmp/../../") + QDir(outside.Path()).dirName()}) {
    EXPECT_FALSE(DeleteFolderTree(folder, work)) << folder.toStdString();
  }
  EXPECT_TRUE(QFile::exists(stranger));
  EXPECT_FALSE(DeleteFolderTree(work, QString()));
  EXPECT_TRUE(QDir(work).exists());
}

TEST(FolderTree, AWorkingFolderThatIsALinkLosesOnlyTheLink) {
  TempFolder root, outside;
  const QString target = outside.Touch("folder/file", "x");
  QFile::link(outside("folder"), root("tmp"));
  // The folder and its root are the same link here; the link is removed and the folder it points
  // to is not followed.
  EXPECT_TRUE(DeleteFolderTree(root("tmp"), root("tmp")));
  EXPECT_FALSE(QFileInfo(root("tmp")).isSymLink());
  EXPECT_TRUE(QFile::exists(target));
}

}  // namespace
