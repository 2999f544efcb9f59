/*
 * Tests that DesktopFolder, DocumentsFolder and UserCacheFolder follow the XDG settings of the
 * current environment. ScopedXdgHome points HOME and the XDG variables at a temporary folder and
 * puts them back when it goes out of scope. The folders must end in exactly one delimiter whether
 * or not the settings give one, and must still come back as paths when the settings file and the
 * folders are missing.
 */
#include "platform/system/ShellFolders.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Points the XDG settings at a temporary home for the duration of a test.
class ScopedXdgHome {
 public:
  // The old values are read before anything is overwritten, so the destructor can put them back.
  explicit ScopedXdgHome(const QString& home)
      : oldHome_(qgetenv("HOME")),
        oldConfig_(qgetenv("XDG_CONFIG_HOME")),
        oldCache_(qgetenv("XDG_CACHE_HOME")) {
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    // The doubled trailing delimiter checks that the result is reduced to a single one.
    qputenv("XDG_CACHE_HOME", (home + "/cache//").toUtf8());
  }
  ~ScopedXdgHome() {
    qputenv("HOME", oldHome_);
    qputenv("XDG_CONFIG_HOME", oldConfig_);
    qputenv("XDG_CACHE_HOME", oldCache_);
  }

 private:
  QByteArray oldHome_, oldConfig_, oldCache_;
};

// The desktop entry ends in a delimiter and the documents entry does not, and $HOME must be
// expanded; both come back with exactly one.
TEST(ShellFolders, ComeFromXdgSettingsWithOneTrailingDelimiter) {
  QTemporaryDir home;
  ScopedXdgHome scope(home.path());
  QDir().mkpath(home.path() + "/.config");
  QFile dirs(home.path() + "/.config/user-dirs.dirs");
  ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
  dirs.write("XDG_DESKTOP_DIR=\"$HOME/デスクトップ/\"\nXDG_DOCUMENTS_DIR=\"$HOME/文書\"\n");
  dirs.close();
  QDir().mkpath(home.path() + "/デスクトップ");
  QDir().mkpath(home.path() + "/文書");

  EXPECT_EQ(platform::DesktopFolder(), home.path() + "/デスクトップ/");
  EXPECT_EQ(platform::DocumentsFolder(), home.path() + "/文書/");
  EXPECT_EQ(platform::UserCacheFolder(), home.path() + "/cache/");
}

// No user-dirs.dirs file and no folders are made, yet each answer lies under the temporary home
// and ends in a single delimiter.
TEST(ShellFolders, MissingFoldersStillGivePaths) {
  QTemporaryDir home;
  ScopedXdgHome scope(home.path());
  for (const QString& folder :
       {platform::DesktopFolder(), platform::DocumentsFolder(), platform::UserCacheFolder()}) {
    EXPECT_TRUE(folder.startsWith(home.path())) << folder.toStdString();
    EXPECT_TRUE(folder.endsWith('/') && !folder.endsWith("//")) << folder.toStdString();
  }
}

}  // namespace
