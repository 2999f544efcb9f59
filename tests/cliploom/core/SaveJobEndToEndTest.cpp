// The save job through the real lib/ffmpeg: candidates from an MPEG-1
// program stream at 30 fps and a WMV at 25 fps, joined as MPG, MP4 and FLV
// and written one file each. Lengths, picture size, the first frame of every
// part, and sound in sync at every seam.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>

#include "cliploom/core/ZoJointJob.h"
#include "cliploom/core/ZoJointMovInfo.h"
#include "tests/cliploom/core/JointJobRecorder.h"
#include "tests/support/Converters.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/SoundSync.h"
#include "tests/support/TempFolder.h"

namespace {

using cliploom::TMovType;
using cliploom::TSaveMode;
using cliploom::TZoJointMovInfo;
using testing_support::TempFolder;

constexpr double kOneFrame = 1.0 / 30;
constexpr double kSeamSlack = 2 * kOneFrame + 1e-6;

struct Range {
  QString source;
  int start;
  int end;
};

class SaveJobEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    job.SetConverterFolder(testing_support::BuiltProgramFolder());
    settings().ConverterPath = "lib/ffmpeg";
    settings().WorkDir = work.Path() + "/tmp/";
    settings().SaveDir = out.Path() + "/";
    settings().MovWidth = 320;
    settings().MovHeight = 240;
  }

  cliploom::TJobSettings& settings() { return candidates.Settings; }

  void Use(const std::vector<Range>& ranges) {
    while (candidates.Count() > 0) candidates.Delete(0);
    for (const Range& range : ranges)
      candidates.AddJointMovInfo(
          std::make_unique<TZoJointMovInfo>(range.source, range.start, range.end, QImage()));
  }

  void Run() {
    job.RunJob(candidates);
    ASSERT_EQ(view.LastStatus(), "全ての処理が完了しました");
  }

  TempFolder sources, out, work;
  cliploom::TZoJointMovInfoManager candidates;
  cliploom::TZoJointJob job;
  testing_support::JointJobRecorder view{job};
};

TEST_F(SaveJobEndToEnd, JoinedAndSingleOutputsHaveTheRangesLengthsAndFirstFrames) {
  QString log;
  const QString mpg = sources("海の動画.mpg");
  const QString wmv = sources("街 \"歩き\".wmv");
  ASSERT_TRUE(testing_support::MakeClip(mpg,
                                        {.seconds = 10,
                                         .fps = 30,
                                         .frameBarcode = true,
                                         .outputOptions = {"-c:v", "mpeg1video", "-q:v", "2", "-g",
                                                           "15", "-c:a", "mp2", "-f", "mpeg"}},
                                        &log))
      << log.toStdString();
  ASSERT_TRUE(
      testing_support::MakeClip(wmv,
                                {.seconds = 8,
                                 .fps = 25,
                                 .frameBarcode = true,
                                 .outputOptions = {"-c:v", "wmv2", "-q:v", "3", "-c:a", "wmav2"}},
                                &log))
      << log.toStdString();
  const std::vector<Range> ranges = {{mpg, 2500, 4500}, {wmv, 1300, 3300}, {mpg, 6100, 7600}};
  Use(ranges);

  const double total = 5.5;
  for (const auto& [type, name] : {std::pair{TMovType::mtMPG, "movie.mpg"},
                                   {TMovType::mtMP4, "movie.mp4"},
                                   {TMovType::mtFLV, "movie.flv"}}) {
    SCOPED_TRACE(name);
    settings().SaveMode = TSaveMode::smJoint;
    settings().MovType = type;
    settings().SaveFileName = name;
    Run();
    const QString output = out(name);
    // ffmpeg's handling of the time stamps that restart at each seam of the
    // joined intermediates can repeat a frame there and pad the sound by a
    // few milliseconds; two frames is what it stays within.
    EXPECT_NEAR(testing_support::DecodedPictureSeconds(output), total, kSeamSlack);
    // MP3 in FLV cannot mark its encoder's delay and padding, which decode
    // as about two MP3 frames of extra silence.
    const double mp3Padding = type == TMovType::mtFLV ? 2 * 1152 / 44100.0 : 0.0;
    EXPECT_NEAR(testing_support::DecodedSoundSeconds(output), total, kSeamSlack + mp3Padding);
    EXPECT_EQ(testing_support::Probe(output, "stream=width", "v:0"), "320");
    EXPECT_EQ(testing_support::Probe(output, "stream=height", "v:0"), "240");
    EXPECT_TRUE(QDir(settings().WorkDir).isEmpty());
    // Each part begins on its start mark's frame, where the part is due or,
    // after a repeated frame at the seam, one frame later.
    double partStart = 0;
    for (const Range& range : ranges) {
      const int due = static_cast<int>(std::lround(partStart * 30));
      const std::optional<int> expected =
          testing_support::FirstFrameAtOrAfter(range.source, range.start / 1000.0);
      EXPECT_TRUE(testing_support::ReadFrameBarcode(output, due) == expected ||
                  testing_support::ReadFrameBarcode(output, due + 1) == expected)
          << "part at " << partStart << " expected frame " << expected.value_or(-1);
      partStart += (range.end - range.start) / 1000.0;
    }
  }

  settings().SaveMode = TSaveMode::smIndividually;
  settings().MovType = TMovType::mtMPG;
  settings().ChangeSize = false;
  Run();
  const QString names[] = {"海の動画.mpg", "街 \"歩き\".mpg", "海の動画(1).mpg"};
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    SCOPED_TRACE(names[i].toStdString());
    const QString output = out(names[i]);
    ASSERT_TRUE(QFile::exists(output));
    const double length = (ranges[i].end - ranges[i].start) / 1000.0;
    EXPECT_NEAR(testing_support::DecodedPictureSeconds(output), length, kOneFrame + 1e-6);
    EXPECT_NEAR(testing_support::DecodedSoundSeconds(output), length, kOneFrame + 1e-6);
    EXPECT_EQ(testing_support::ReadFrameBarcode(output),
              testing_support::FirstFrameAtOrAfter(ranges[i].source, ranges[i].start / 1000.0));
  }
}

TEST_F(SaveJobEndToEnd, BeepsStayWithTheirFlashesInEveryPartOfAJoinedOutput) {
  QString log;
  const QString mpg = sources("flash.mpg");
  const QString wmv = sources("flash.wmv");
  ASSERT_TRUE(testing_support::MakeFlashClip(
      mpg,
      {.seconds = 10,
       .width = 320,
       .height = 240,
       .rate = "30",
       .outputOptions = {"-c:v", "mpeg1video", "-q:v", "3", "-c:a", "mp2", "-f", "mpeg"}},
      &log))
      << log.toStdString();
  ASSERT_TRUE(testing_support::MakeFlashClip(
      wmv,
      {.seconds = 10,
       .width = 320,
       .height = 240,
       .rate = "25",
       .framesPerFlash = 25,
       .outputOptions = {"-c:v", "wmv2", "-q:v", "3", "-c:a", "wmav2"}},
      &log))
      << log.toStdString();
  Use({{mpg, 1500, 4700}, {wmv, 2300, 5600}, {mpg, 5200, 8400}});
  settings().SaveMode = TSaveMode::smJoint;
  settings().MovType = TMovType::mtMPG;
  settings().SaveFileName = "joined.mpg";
  Run();
  EXPECT_LE(testing_support::LargestFlashToBeepDistance(out("joined.mpg")), 0.040);
}

}  // namespace
