/*
 * Checks how chapter files are picked out of a disc folder: which names count, the depth-first
 * walk in the order the file system lists entries, and what unreadable folders, symbolic links,
 * missing paths and plain files give. Expected lists come from DirectoryOrder rather than fixed
 * text, because entries are not sorted.
 */
#include "discloom/core/ChapterSearch.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <QDirIterator>

#include "tests/support/TempFolder.h"

namespace {

using discloom::ChapterFile;
using discloom::FindChapterFiles;
using testing_support::TempFolder;

// Keeps only each result's name, in result order, so results can be compared with lists built from
// folder listings.
QStringList Names(const std::vector<ChapterFile>& chapters) {
  QStringList names;
  for (const ChapterFile& chapter : chapters) names << chapter.name;
  return names;
}

// The names of a folder's entries in the order the file system returns
// them (QDirIterator does not sort).
QStringList DirectoryOrder(const QString& folder) {
  QStringList names;
  // Hidden and system entries are included so the expectation covers every entry the search could
  // meet, such as the .hidden folder below.
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  while (it.hasNext()) names << QFileInfo(it.next()).fileName();
  return names;
}

// Checks file permissions as an ordinary user for the current thread, also
// when the tests run as root (whom permissions do not stop otherwise).
class ScopedOrdinaryUser {
 public:
  // Members are initialised in declaration order, so root_ is set before both ternaries read it.
  // When not root, nothing is switched and the saved IDs stay 0. setfsgid and setfsuid return the
  // previous IDs, and the destructor puts those back.
  ScopedOrdinaryUser()
      : root_(geteuid() == 0),
        previousGroup_(root_ ? setfsgid(65534) : 0),
        previousUser_(root_ ? setfsuid(65534) : 0) {}
  ~ScopedOrdinaryUser() {
    if (!root_) return;
    // Restores the user ID first, the reverse of the order in which the IDs were switched.
    setfsuid(previousUser_);
    setfsgid(previousGroup_);
  }

 private:
  bool root_;
  int previousGroup_;
  int previousUser_;
};

TEST(ChapterSearch, ChapterNamesAreExactUpperCaseVobOtherThanTheMenu) {
  const struct {
    const char* name;
    bool chapter;
  } cases[] = {
      {"VTS_01_1.VOB", true},  {"VTS_01_0.VOB", true},  {"A.B.VOB", true},
      {"video_ts.VOB", true},  {"VIDEO_TS.VOB", false}, {"vts_01_1.vob", false},
      {"VTS_01_1.Vob", false}, {"VTS_01_1.IFO", false}, {"VTS_01_1.BUP", false},
      {"VTS.VOB.BAK", false},  {"VOB", false},
  };
  // Only names ending in upper-case .VOB count, and only the exact upper-case VIDEO_TS.VOB is left
  // out, so video_ts.VOB still counts; a bare VOB with no dot does not.
  for (const auto& c : cases) {
    EXPECT_EQ(discloom::IsChapterFileName(c.name), c.chapter) << c.name;
  }
}

TEST(ChapterSearch, StandardDiscListsItsTitleSetFilesInDirectoryOrder) {
  TempFolder disc;
  for (const char* name :
       {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VIDEO_TS.VOB", "VTS_01_0.IFO", "VTS_01_0.BUP",
        "VTS_01_0.VOB", "VTS_01_1.VOB", "VTS_01_2.VOB", "vts_01_3.vob"}) {
    disc.Touch(QStringLiteral("VIDEO_TS/") + name);
  }
  disc.MakeFolder("AUDIO_TS");

  QStringList expected;
  for (const QString& name : DirectoryOrder(disc("VIDEO_TS"))) {
    // Keeps upper-case VTS_ names ending in .VOB, so VIDEO_TS.VOB and the lower-case vts_01_3.vob
    // drop out, leaving VTS_01_0, VTS_01_1 and VTS_01_2 without their extension.
    if (name.startsWith("VTS_") && name.endsWith(".VOB")) expected << name.chopped(4);
  }
  ASSERT_EQ(expected.size(), 3);

  // The trailing slash on the folder must not appear doubled in the returned paths, as the check
  // on chapters[0].path shows.
  const std::vector<ChapterFile> chapters = FindChapterFiles(disc.Path() + "/");
  EXPECT_EQ(Names(chapters), expected);
  ASSERT_FALSE(chapters.empty());
  EXPECT_EQ(chapters[0].path, disc.Path() + "/VIDEO_TS/" + expected[0] + ".VOB");
}

TEST(ChapterSearch, FoldersAreSearchedDepthFirstAndNamesMayRepeat) {
  TempFolder disc;
  disc.Touch("D1/A.VOB");
  disc.Touch("D1/Deep/B.VOB");
  disc.Touch("Z.VOB");
  disc.Touch("D2/A.VOB");
  disc.Touch(".hidden/H.VOB");

  // Each folder's chapters come where the folder stands among its siblings.
  std::function<QStringList(const QString&)> expect = [&](const QString& folder) {
    QStringList names;
    for (const QString& name : DirectoryOrder(folder)) {
      const QString path = folder + "/" + name;
      // A folder adds its own chapters, found recursively, at its place among its siblings; every
      // plain file here ends in .VOB, so chopping four characters leaves the chapter name.
      names << (QFileInfo(path).isDir() ? expect(path) : QStringList{name.chopped(4)});
    }
    return names;
  };
  const QStringList expected = expect(disc.Path());
  // A twice, B, Z and H from the hidden folder: the same name in two folders is reported twice.
  EXPECT_EQ(expected.size(), 5);
  EXPECT_EQ(Names(FindChapterFiles(disc.Path() + "/")), expected);
}

TEST(ChapterSearch, UnreadableFolderContributesNothingAndTheSearchGoesOn) {
  TempFolder disc;
  // The test folder stays readable and enterable by others, so the switched file-system user can
  // reach Open and the top-level file.
  QFile::setPermissions(disc.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadOther | QFile::ExeOther);
  disc.Touch("Locked/HIDDEN.VOB");
  disc.Touch("Open/VTS_01_1.VOB");
  disc.Touch("VTS_01_2.VOB");
  QFile::setPermissions(disc("Locked"), QFile::Permissions());

  QStringList names;
  {
    ScopedOrdinaryUser user;
    names = Names(FindChapterFiles(disc.Path() + "/"));
  }
  QFile::setPermissions(disc("Locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Sorted because the two names come from different folders, each in directory order.
  names.sort();
  EXPECT_EQ(names, QStringList({"VTS_01_1", "VTS_01_2"}));
}

TEST(ChapterSearch, SymbolicLinkLoopsEndAndLinkedFoldersCountOnce) {
  TempFolder disc;
  disc.Touch("VIDEO_TS/VTS_01_1.VOB");
  // self and up loop back into VIDEO_TS and into the disc's top, again reaches VIDEO_TS a second
  // time from outside, and broken points nowhere; the search must end and report VTS_01_1 once.
  QFile::link(disc("VIDEO_TS"), disc("VIDEO_TS/self"));
  QFile::link(disc.Path(), disc("VIDEO_TS/up"));
  QFile::link(disc("VIDEO_TS"), disc("again"));
  QFile::link(disc("nowhere"), disc("VIDEO_TS/broken"));

  EXPECT_EQ(Names(FindChapterFiles(disc.Path() + "/")), QStringList({"VTS_01_1"}));
}

TEST(ChapterSearch, MissingFolderOrAFileGivesNothing) {
  TempFolder disc;
  EXPECT_TRUE(FindChapterFiles(disc("missing/")).empty());
  // The second call is given the path of a plain .VOB file rather than a folder.
  EXPECT_TRUE(FindChapterFiles(disc.Touch("VTS_01_1.VOB")).empty());
}

}  // namespace
