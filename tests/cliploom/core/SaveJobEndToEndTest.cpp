// The save job through the real lib/ffmpeg: candidates from an MPEG-1
// program stream at 30 fps and a WMV at 25 fps, joined as MPG, MP4 and FLV
// and written one file each. Lengths, picture size, the first frame of every
// part, and sound in sync at every seam. Failures as the user meets them: a
// source gone or emptied, a full disk and a read-only folder (small file
// systems of their own, where the machine lets the test mount them).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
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

// A small file system of its own, mounted over a temporary folder for the
// test's life; empty Path() when the machine does not let the test mount.
class SmallDisk {
 public:
  explicit SmallDisk(const QString& options) {
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", options, "tmpfs", folder_.Path()}) == 0)
      path_ = folder_.Path();
  }
  ~SmallDisk() {
    if (!path_.isEmpty()) QProcess::execute("umount", {path_});
  }
  QString Path() const { return path_; }

 private:
  TempFolder folder_;
  QString path_;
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

  cliploom::JobSettings& settings() { return candidates.Settings; }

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

TEST_F(SaveJobEndToEnd, AFailedStepIsSaidByNameAndLeavesNoFileUnderAFinalName) {
  QString log;
  const QString good = sources("good.mpg");
  ASSERT_TRUE(testing_support::MakeClip(
      good, {.seconds = 4, .outputOptions = {"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg"}},
      &log))
      << log.toStdString();
  const QString gone = sources("gone.mpg");
  QFile::copy(good, gone);
  const QString emptied = sources("emptied.mpg");
  QFile(emptied).open(QIODevice::WriteOnly);
  Use({{good, 0, 2000}, {gone, 0, 2000}, {emptied, 0, 2000}});
  QFile::remove(gone);
  QStringList problems;
  QObject::connect(&job, &cliploom::TZoJointJob::Problems, &view,
                   [&](const QStringList& lines) { problems = lines; });

  settings().SaveMode = TSaveMode::smIndividually;
  settings().MovType = TMovType::mtMPG;
  job.RunJob(candidates);
  EXPECT_EQ(view.LastStatus(), "3件中2件を保存できませんでした");
  EXPECT_EQ(problems, QStringList({"gone.mpg(2/3)：変換元の動画が見つかりません",
                                   "emptied.mpg(3/3)：動画として読み込めないファイルです"}));
  EXPECT_EQ(QDir(out.Path()).entryList(QDir::Files | QDir::Hidden), QStringList({"good.mpg"}));

  settings().SaveMode = TSaveMode::smJoint;
  settings().SaveFileName = "joined.mpg";
  job.RunJob(candidates);
  EXPECT_EQ(view.LastStatus(), "結合した動画を保存できませんでした");
  EXPECT_EQ(problems, QStringList({"gone.mpg(2/3)：変換元の動画が見つかりません"}));
  EXPECT_FALSE(QFile::exists(out("joined.mpg")));

  const SmallDisk full("size=16k");
  const SmallDisk readOnly("ro,size=64k");
  if (full.Path().isEmpty() || readOnly.Path().isEmpty())
    GTEST_SKIP() << "no file system can be mounted here; the fake converter's disk-full case "
                    "covers the message";
  Use({{good, 0, 4000}});
  for (const auto& [folder, reason] :
       {std::pair{full.Path(), QString("保存先の空き容量が足りません")},
        {readOnly.Path(), QString("保存先が読み取り専用です")}}) {
    SCOPED_TRACE(reason.toStdString());
    settings().SaveDir = folder + "/";
    problems.clear();
    job.RunJob(candidates);
    EXPECT_EQ(problems, QStringList({"joined.mpg：" + reason}));
    EXPECT_EQ(view.LastStatus(), "結合した動画を保存できませんでした");
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(settings().WorkDir).isEmpty());
  }
}

}  // namespace
