#include "platform/system/DriveSpace.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

namespace {

// Checks that CanQueryDriveSize answers true only for folders with a file system mounted on them:
// root and /proc do, while a plain folder, a missing path, a file and an empty string do not.
TEST(DriveSpace, OnlyMountedFoldersAnswer) {
  testing_support::TempFolder temp;
  const QString plainFolder = temp.MakeFolder("cdrom") + "/";
  const QString file = temp.Touch("disc.iso");
  const std::vector<std::pair<QString, bool>> cases = {
      {"/", true},
      {"/proc/", true},
      {plainFolder, false},  // a mount folder with nothing mounted on it
      {temp("missing/"), false},
      {file, false},
      {"", false},
  };
  for (const auto& [root, ready] : cases) {
    EXPECT_EQ(platform::CanQueryDriveSize(root), ready) << root.toStdString();
  }
}

}  // namespace
