/*
 * Checks the candidate list manager, which hands out indexes as items are appended, swaps and
 * removes by index and throws std::out_of_range on a bad index while leaving the list unchanged.
 * It also checks that a candidate keeps its own copy of the thumbnail, and checks the strip
 * helpers that build a candidate's caption and the strip's width.
 */
#include "cliploom/core/ZoJointMovInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "cliploom/core/TargetMovStrip.h"

namespace {

using cliploom::TZoJointMovInfo;
using cliploom::TZoJointMovInfoManager;

// Builds a candidate with a 4x4 white thumbnail, spanning 0 to 1000 unless a range is given.
std::unique_ptr<TZoJointMovInfo> Candidate(const QString& name, int start = 0, int end = 1000) {
  QImage thumbnail(4, 4, QImage::Format_BGR888);
  thumbnail.fill(Qt::white);
  return std::make_unique<TZoJointMovInfo>(name, start, end, thumbnail);
}

QStringList Names(const TZoJointMovInfoManager& manager) {
  QStringList names;
  for (int i = 0; i < manager.Count(); ++i) names << manager.GetJointMovInfo(i).FileName;
  return names;
}

TEST(TZoJointMovInfoManager, AppendsExchangesAndDeletesInOrder) {
  TZoJointMovInfoManager manager;
  EXPECT_EQ(manager.Count(), 0);
  int expected = 0;
  for (const char* name : {"a", "b", "c", "d"}) {
    EXPECT_EQ(manager.AddJointMovInfo(Candidate(name)), expected++);
  }
  manager.Exchange(0, 1);
  EXPECT_EQ(Names(manager), QStringList({"b", "a", "c", "d"}));
  manager.Exchange(3, 2);
  EXPECT_EQ(Names(manager), QStringList({"b", "a", "d", "c"}));
  manager.Delete(1);
  EXPECT_EQ(Names(manager), QStringList({"b", "d", "c"}));
  manager.Delete(2);
  manager.Delete(0);
  EXPECT_EQ(Names(manager), QStringList({"d"}));
  // With one item left, both -1 and 1 are out of range.
  for (int bad : {-1, 1}) {
    EXPECT_THROW(manager.GetJointMovInfo(bad), std::out_of_range);
    EXPECT_THROW(manager.Delete(bad), std::out_of_range);
    EXPECT_THROW(manager.Exchange(0, bad), std::out_of_range);
  }
  EXPECT_EQ(Names(manager), QStringList({"d"}));
}

TEST(TZoJointMovInfo, KeepsItsOwnCopyOfTheThumbnail) {
  // A picture over memory the caller owns, as a decoder may hand out: a
  // shallow copy would share that memory, and see it change or go.
  std::vector<uchar> pixels(64 * 64 * 3);
  // BGR888 stores each pixel as blue, green, red, so byte i + 2 of each group is the red channel.
  for (std::size_t i = 0; i < pixels.size(); i += 3) pixels[i + 2] = 255;  // red in BGR
  const QImage thumbnail(pixels.data(), 64, 64, 64 * 3, QImage::Format_BGR888);
  const TZoJointMovInfo info("/v/a.mpg", 1000, 2000, thumbnail);
  // The caller's buffer is cleared after construction; the candidate must still read red from its
  // copy.
  std::fill(pixels.begin(), pixels.end(), uchar{0});
  EXPECT_EQ(info.Thumbnail.pixel(5, 5), qRgb(255, 0, 0));
}

TEST(TargetMovStrip, CaptionIsTheNameThenTheRange) {
  // 65000 ms shows as 00:01:05 and 130000 ms as 00:02:10; 3730999 ms showing as 01:02:10 means
  // leftover milliseconds are dropped.
  EXPECT_EQ(cliploom::TargetMovCaption(TZoJointMovInfo("C:/v/clip.mpg", 65000, 130000, {})),
            "clip.mpg\n[00:01:05-00:02:10]");
  EXPECT_EQ(cliploom::TargetMovCaption(TZoJointMovInfo("/a/b/動画.wmv", 3725000, 3730999, {})),
            "動画.wmv\n[01:02:05-01:02:10]");
}

TEST(TargetMovStrip, WidthHoldsOneSpareCellOrFillsTheBox) {
  struct Row {
    int count;
    int margin;
    int width;
  };
  // The cell is 64 plus twice the margin, and a strip too wide for the box holds count + 1 cells:
  // 4 at margin 30 gives 124 * 5 = 620, and 9 at margin 0 gives 64 * 10 = 640. The rows that fit
  // get 585 - 4 = 581.
  const Row rows[] = {
      {0, 0, 581},  {0, 30, 581},   {3, 30, 581},  // 496 fits the box of 585
      {4, 30, 620}, {10, 30, 1364}, {8, 0, 585 - 4}, {9, 0, 640},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(cliploom::TargetMovListWidth(row.count, row.margin, 64, 585), row.width)
        << row.count << " " << row.margin;
  }
}

}  // namespace
