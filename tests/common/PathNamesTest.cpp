/*
 * Tests path helpers. MakeUniqueFileName runs against real files and folders made in a temporary
 * folder. The others are pure string checks: extension split, name part, VOB extension and
 * accepted drop names.
 */
#include "common/PathNames.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

using testing_support::TempFolder;

namespace {

// Everything is relative to the temporary folder: `files` and `folders` are created first, then
// `wanted` is passed and `expected` is compared.
struct UniqueNameCase {
  const char* name;
  std::vector<QString> files;    // existing files, relative to the folder
  std::vector<QString> folders;  // existing folders
  QString wanted;
  QString expected;
};

void PrintTo(const UniqueNameCase& c, std::ostream* os) { *os << c.name; }

class UniqueFileNameTest : public ::testing::TestWithParam<UniqueNameCase> {};

TEST_P(UniqueFileNameTest, PicksFirstFreeName) {
  const UniqueNameCase& c = GetParam();
  TempFolder folder;
  for (const QString& file : c.files) folder.Touch(file);
  for (const QString& sub : c.folders) folder.MakeFolder(sub);
  // Compared as std::string so GoogleTest prints readable paths when they differ.
  EXPECT_EQ(common::MakeUniqueFileName(folder(c.wanted)).toStdString(),
            folder(c.expected).toStdString());
}

// The counter is the first free one, not one past the highest (GapWins). A counter already in the
// name is not parsed (CounterNotParsed). A folder of that name does not count as taken. ".mpg" is
// read as an empty stem plus the extension.
INSTANTIATE_TEST_SUITE_P(
    Cases, UniqueFileNameTest,
    ::testing::Values(
        UniqueNameCase{"Free", {}, {}, "out/a.mpg", "out/a.mpg"},
        UniqueNameCase{"Taken", {"out/a.mpg"}, {}, "out/a.mpg", "out/a(1).mpg"},
        UniqueNameCase{"TwoTaken", {"out/a.mpg", "out/a(1).mpg"}, {}, "out/a.mpg", "out/a(2).mpg"},
        UniqueNameCase{"GapWins", {"out/a.mpg", "out/a(2).mpg"}, {}, "out/a.mpg", "out/a(1).mpg"},
        UniqueNameCase{"CounterNotParsed", {"out/a(1).mpg"}, {}, "out/a(1).mpg", "out/a(1)(1).mpg"},
        UniqueNameCase{"TwoPeriods", {"out/a.b.mpg"}, {}, "out/a.b.mpg", "out/a.b(1).mpg"},
        UniqueNameCase{
            "PeriodInFolder", {"clips.2020/scene"}, {}, "clips.2020/scene", "clips.2020/scene(1)"},
        UniqueNameCase{"FolderNotTaken", {}, {"out/a.mpg"}, "out/a.mpg", "out/a.mpg"},
        UniqueNameCase{"MissingFolder", {}, {}, "nowhere/deeper/a.mpg", "nowhere/deeper/a.mpg"},
        UniqueNameCase{"JapaneseAndBlanks",
                       {"出力 先/動画 1.mpg"},
                       {},
                       "出力 先/動画 1.mpg",
                       "出力 先/動画 1(1).mpg"},
        UniqueNameCase{"HiddenFile", {".mpg"}, {}, ".mpg", "(1).mpg"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the last path part can hold an extension, and a final period alone gives "." as the
// extension.
TEST(SplitExtension, PeriodsInFoldersNeverStartAnExtension) {
  EXPECT_EQ(common::SplitExtension("/a.b/c").extension, "");
  EXPECT_EQ(common::SplitExtension("/a.b/c").stem, "/a.b/c");
  EXPECT_EQ(common::SplitExtension("/a/c.d.e").extension, ".e");
  EXPECT_EQ(common::SplitExtension("/a/c.").extension, ".");
}

TEST(FileNamePart, IsTheTextAfterTheLastDelimiter) {
  EXPECT_EQ(common::FileNamePart("/home/u/動画 1/a \"b\".mpg"), "a \"b\".mpg");
  EXPECT_EQ(common::FileNamePart("c.avi"), "c.avi");
}

// Accepts "vob" in any ASCII case, but only as the final extension of the final part. Fullwidth
// letters, a trailing slash, "VOB2" and ".bak" after it are all rejected.
TEST(HasVobExtension, OnlyVobExtensionsPass) {
  const std::vector<std::pair<QString, bool>> cases = {
      {"/d/a.vob", true},      {"/d/C.VOB", true},        {"/d/x.Vob", true},
      {"/d/映像 1.VOB", true}, {"/d/a.b.vob", true},      {"/d/b.txt", false},
      {"/d/d.mpg", false},     {"/d/VOB", false},         {"/d/a.VOB2", false},
      {"/d/a.vo", false},      {"/d.VOB/name", false},    {"/d/a.ＶＯＢ", false},
      {"/d/a.VOB.bak", false}, {"/d/folder.vob/", false},
  };
  for (const auto& [path, accepted] : cases) {
    EXPECT_EQ(common::HasVobExtension(path), accepted) << path.toStdString();
  }
}

// Accepts avi, wmv, mpg and mpeg in any case, judged by the name alone, so "folder.avi" passes.
// Other extensions, a trailing slash and a period in a folder name fail.
TEST(IsAcceptedDropName, TakesTheFourVideoExtensionsInAnyCase) {
  for (const char* name : {"/v/a.avi", "/v/b.WMV", "/v/c.Mpg", "/v/d.mPeG", "/v/e.WmV",
                           "/v/x.y/clip.mpg", "/v/folder.avi"}) {
    EXPECT_TRUE(common::IsAcceptedDropName(QString::fromUtf8(name))) << name;
  }
  for (const char* name : {"/v/a.mpe", "/v/b.mp4", "/v/c.mpg2", "/v/d.txt", "/v/mpg", "/v.mpg/clip",
                           "/v/e.avi.doc", "/v/f.avi/"}) {
    EXPECT_FALSE(common::IsAcceptedDropName(QString::fromUtf8(name))) << name;
  }
}

}  // namespace
