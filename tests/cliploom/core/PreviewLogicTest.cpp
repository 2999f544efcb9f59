/*
 * Covers the helpers behind the preview and the work folder. Times are written as h:mm:ss or as
 * seconds with only the decimals needed. A picture is fitted into the preview panel at its
 * proportions and centred, and an empty picture is rejected with a StreamError. The trackbar gets
 * a range in whole seconds. PrepareWorkFolder builds Vorneth/ClipLoom/tmp under a base folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "cliploom/core/MovTime.h"
#include "cliploom/core/PreviewFit.h"
#include "cliploom/core/WorkFolder.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace cliploom;

TEST(FormatMovTime, WritesHoursMinutesSecondsWithTwoDigitsAtLeast) {
  // Milliseconds are dropped, not rounded (999 gives 00:00:00), and hours grow past two digits
  // instead of wrapping.
  const std::pair<qint64, const char*> rows[] = {
      {0, "00:00:00"},       {999, "00:00:00"},     {59999, "00:00:59"},      {60000, "00:01:00"},
      {3599999, "00:59:59"}, {3600000, "01:00:00"}, {360000000, "100:00:00"},
  };
  for (const auto& [ms, text] : rows) EXPECT_EQ(FormatMovTime(ms), text) << ms;
}

TEST(SecondsText, WritesOnlyTheDecimalsNeeded) {
  // Trailing zeros are dropped: 1050 ms gives 1.05, and 5000 ms gives 5 with no point.
  const std::pair<qint64, const char*> rows[] = {
      {0, "0"},          {5000, "5"},  {1500, "1.5"},     {1050, "1.05"},
      {61234, "61.234"}, {1, "0.001"}, {7200000, "7200"}, {3599999, "3599.999"},
  };
  for (const auto& [ms, text] : rows) EXPECT_EQ(SecondsText(ms), text) << ms;
}

TEST(FittedPreviewRect, FillsThePanelKeepingProportionsCentred) {
  struct Row {
    QRect picture;
    QRect fitted;
  };
  // For example, 720x480 in 320x240 is height 320*480/720 = 213.3, so 213, placed at top
  // (240-213)/2 = 13. 480x640 gets width 240*480/640 = 180 at left 70.
  const Row rows[] = {
      {{0, 0, 640, 480}, {0, 0, 320, 240}},
      {{0, 0, 720, 480}, {0, 13, 320, 213}},
      {{0, 0, 480, 640}, {70, 0, 180, 240}},
      {{0, 0, 640, 425}, {0, 14, 320, 212}},   // 212.5 goes to the even 212
      {{0, 0, 640, 427}, {0, 13, 320, 214}},   // 213.5 goes to the even 214
      {{0, 0, 201, 480}, {110, 0, 100, 240}},  // 100.5 goes to the even 100
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FittedPreviewRect(row.picture, QSize(320, 240)), row.fitted) << row.picture.width();
  }
}

TEST(FittedPreviewRect, EmptyPictureIsAnInvalidStream) {
  // A zero width or height alone is enough for the error.
  for (const QRect& empty : {QRect(0, 0, 0, 0), QRect(0, 0, 640, 0), QRect(0, 0, 0, 480)}) {
    try {
      FittedPreviewRect(empty, QSize(320, 240));
      ADD_FAILURE() << "no error for " << empty.width() << "x" << empty.height();
    } catch (const StreamError& error) {
      EXPECT_STREQ(error.what(), "不正なストリーム");
    }
  }
}

TEST(TrackBarRangeFor, CountsWholeSecondsWithTenthsForTicksAndPages) {
  struct Row {
    int lengthMs;
    int max;
    int frequency;
  };
  // 125000 ms gives max 125 and a tick and page of 12, a tenth rounded down; 9999 ms gives 9 and
  // 0.
  for (const Row& row : {Row{9999, 9, 0}, Row{125000, 125, 12}, Row{0, 0, 0}}) {
    const TrackBarRange range = TrackBarRangeFor(row.lengthMs);
    EXPECT_EQ(range.min, 0);
    EXPECT_EQ(range.max, row.max) << row.lengthMs;
    EXPECT_EQ(range.frequency, row.frequency) << row.lengthMs;
    EXPECT_EQ(range.pageSize, row.frequency) << row.lengthMs;
  }
}

TEST(PrepareWorkFolder, CreatesMissingLevelsAndLeavesExistingOnesAlone) {
  testing_support::TempFolder base;
  const QString expected = base.Path() + "/Vorneth/ClipLoom/tmp/";
  // The result is base plus "/Vorneth/ClipLoom/tmp/" and always ends in a slash.
  EXPECT_EQ(PrepareWorkFolder(base.Path()), expected);
  EXPECT_TRUE(QDir(expected).exists());

  const QString marker = base.Touch("Vorneth/ClipLoom/tmp/keep.txt", "x");
  // A base already ending in a slash gives the same path, and files in existing levels are kept.
  EXPECT_EQ(PrepareWorkFolder(base.Path() + "/"), expected);
  EXPECT_TRUE(QFile::exists(marker));

  testing_support::TempFolder partial;
  const QString mine = partial.Touch("Vorneth/mine.txt", "y");
  // Vorneth exists with a file in it; only the missing lower levels are added.
  EXPECT_EQ(PrepareWorkFolder(partial.Path()), partial.Path() + "/Vorneth/ClipLoom/tmp/");
  EXPECT_TRUE(QFile::exists(mine));
  EXPECT_TRUE(QDir(partial("Vorneth/ClipLoom/tmp")).exists());
}

TEST(PrepareWorkFolder, AMissingCacheFolderIsCreatedFirst) {
  testing_support::TempFolder home;
  const QString cache = home("fresh user/.cache");
  // Both missing parents, "fresh user" and ".cache", are made before the three levels.
  EXPECT_EQ(PrepareWorkFolder(cache), cache + "/Vorneth/ClipLoom/tmp/");
  EXPECT_TRUE(QDir(cache + "/Vorneth/ClipLoom/tmp").exists());
}

TEST(PrepareWorkFolder, UncreatableLevelIsNotReported) {
  testing_support::TempFolder base;
  base.Touch("Vorneth", "a file where a folder should be");
  // A file named Vorneth blocks the folder, yet the usual path is still returned with no error.
  EXPECT_EQ(PrepareWorkFolder(base.Path()), base.Path() + "/Vorneth/ClipLoom/tmp/");
}

}  // namespace
