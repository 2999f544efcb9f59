// The save job through the real lib/ffmpeg: candidates from an MPEG-1
// program stream at 30 fps and a WMV at 25 fps, joined as MPG, MP4 and FLV
// and written one file each. Lengths, picture size, the first frame of every
// part, and sound in sync at every seam. Joins of sources of different kinds
// and shapes: every frame of every range once, each part at its own shape,
// sound in sync at every seam, also after fifty seams. Failures as the user meets them: a
// source gone or emptied, a full disk and a read-only folder (small file
// systems of their own, where the machine lets the test mount them).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cmath>
#include <numeric>
#include <tuple>

#include "cliploom/core/WorkFolder.h"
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
    settings().WorkDir = cliploom::PrepareWorkFolder(work.Path());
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
    // Every frame of every part once; the sound as long as the picture.
    EXPECT_NEAR(testing_support::DecodedPictureSeconds(output), total, 1e-6);
    // MP3 in FLV cannot mark its encoder's delay and padding, which decode
    // as about two MP3 frames of extra silence.
    const double mp3Padding = type == TMovType::mtFLV ? 2 * 1152 / 44100.0 : 0.0;
    EXPECT_NEAR(testing_support::DecodedSoundSeconds(output), total, kOneFrame + mp3Padding);
    EXPECT_EQ(testing_support::Probe(output, "stream=width", "v:0"), "320");
    EXPECT_EQ(testing_support::Probe(output, "stream=height", "v:0"), "240");
    EXPECT_TRUE(QDir(settings().WorkDir).isEmpty());
    // Each part begins on its start mark's frame, where the part is due.
    double partStart = 0;
    for (const Range& range : ranges) {
      const int due = static_cast<int>(std::lround(partStart * 30));
      EXPECT_EQ(testing_support::ReadFrameBarcode(output, due),
                testing_support::FirstFrameAtOrAfter(range.source, range.start / 1000.0))
          << "part at " << partStart;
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

// Where the picture of a part lies in a frame whose pixels are square, read
// from a white flash: the first and last rows and columns brighter than grey
// through its middle. The barcode's black cells at the bottom of a picture
// leave the bottom edge unread; bands are symmetric.
QRect LitArea(const QImage& frame) {
  const auto lit = [&frame](int x, int y) { return qGray(frame.pixel(x, y)) > 128; };
  int top = 0;
  while (top < frame.height() / 2 && !lit(frame.width() / 2, top)) ++top;
  int left = 0;
  while (left < frame.width() / 2 && !lit(left, frame.height() / 2)) ++left;
  int right = frame.width() - 1;
  while (right > frame.width() / 2 && !lit(right, frame.height() / 2)) --right;
  return QRect(QPoint(left, top), QPoint(right, frame.height() - 1 - top));
}

// Consecutive repeats removed, as a conversion to a higher frame rate makes
// them.
std::vector<int> WithoutRepeats(const std::vector<int>& indices) {
  std::vector<int> kept;
  for (const int index : indices)
    if (kept.empty() || kept.back() != index) kept.push_back(index);
  return kept;
}

TEST_F(SaveJobEndToEnd, JoinsOfMixedShapesHoldEveryFrameOnceAtItsShapeInSync) {
  struct Source {
    QString name;
    testing_support::FlashClipOptions clip;
    double aspect;  // the picture's display shape
    double fps;
    Range range;
  };
  std::vector<Source> kinds = {
      {"wide dvd.mpg",
       {.seconds = 4,
        .framesPerFlash = 15,
        .frameBarcode = true,
        .outputOptions = {"-target", "ntsc-dvd", "-aspect", "16:9", "-g", "45"}},
       16.0 / 9,
       30000.0 / 1001,
       {{}, 1700, 2900}},
      {"camera.avi",
       {.seconds = 4,
        .height = 576,
        .rate = "25",
        .framesPerFlash = 12,
        .frameBarcode = true,
        .outputOptions = {"-c:v", "dvvideo", "-pix_fmt", "yuv420p", "-aspect", "4:3", "-c:a",
                          "pcm_s16le"}},
       4.0 / 3,
       25,
       {{}, 900, 2100}},
      {"mpeg1.mpg",
       {.seconds = 4,
        .width = 320,
        .height = 240,
        .rate = "30",
        .framesPerFlash = 15,
        .frameBarcode = true,
        .outputOptions = {"-c:v", "mpeg1video", "-q:v", "3", "-c:a", "mp2", "-f", "mpeg"}},
       4.0 / 3,
       30,
       {{}, 1100, 2300}},
      {"windows.wmv",
       {.seconds = 4,
        .width = 320,
        .height = 240,
        .rate = "25",
        .framesPerFlash = 12,
        .frameBarcode = true,
        .outputOptions = {"-c:v", "wmv2", "-q:v", "3", "-c:a", "wmav2"}},
       4.0 / 3,
       25,
       {{}, 1300, 2500}},
  };
  std::vector<Range> ranges;
  for (Source& kind : kinds) {
    QString log;
    kind.range.source = sources(kind.name);
    ASSERT_TRUE(testing_support::MakeFlashClip(kind.range.source, kind.clip, &log))
        << log.toStdString();
    ranges.push_back(kind.range);
  }
  Use(ranges);

  for (const auto& [type, name, width, height] :
       {std::tuple{TMovType::mtMPG, "movie.mpg", 320, 240},
        {TMovType::mtFLV, "movie.flv", 320, 180},
        {TMovType::mtMP4, "movie.mp4", 320, 240}}) {
    SCOPED_TRACE(name);
    settings().SaveMode = TSaveMode::smJoint;
    settings().MovType = type;
    settings().SaveFileName = name;
    settings().MovWidth = width;
    settings().MovHeight = height;
    Run();
    const QString output = out(name);
    const std::vector<QImage> frames = testing_support::GrayFrames(output);
    int partStart = 0;
    for (const Source& kind : kinds) {
      SCOPED_TRACE(kind.name.toStdString());
      const int count = (kind.range.end - kind.range.start) * 30 / 1000;
      ASSERT_GE(static_cast<int>(frames.size()), partStart + count);
      // The part's picture: as wide or as high as the frame, at its shape,
      // in the middle; black bands around it.
      const double frameShape = double(width) / height;
      const QSize size = kind.aspect > frameShape
                             ? QSize(width, 2 * std::lround(width / kind.aspect / 2))
                             : QSize(2 * std::lround(height * kind.aspect / 2), height);
      const QRect picture(QPoint((width - size.width()) / 2, (height - size.height()) / 2), size);
      std::vector<int> shown;
      std::optional<QRect> lit;
      for (int n = partStart; n < partStart + count; ++n) {
        const QImage& frame = frames[static_cast<std::size_t>(n)];
        shown.push_back(testing_support::ReadPictureBarcode(frame, picture, kind.clip.height));
        if (!lit && qGray(frame.pixel(width / 2, height / 2)) > 128) lit = LitArea(frame);
      }
      ASSERT_TRUE(lit.has_value()) << "no flash in the part";
      EXPECT_NEAR(lit->top(), picture.top(), 2);
      EXPECT_NEAR(lit->left(), picture.left(), 2);
      EXPECT_NEAR(lit->right(), picture.right(), 2);
      // Every frame of the range once, from its mark's frame on; a 25 fps
      // range repeats some to make 30.
      const std::vector<int> distinct = WithoutRepeats(shown);
      std::vector<int> expected(distinct.size());
      std::iota(expected.begin(), expected.end(),
                testing_support::FirstFrameAtOrAfter(kind.range.source, kind.range.start / 1000.0)
                    .value_or(-1));
      EXPECT_EQ(distinct, expected);
      EXPECT_NEAR(static_cast<double>(distinct.size()),
                  (kind.range.end - kind.range.start) / 1000.0 * kind.fps, 1.0);
      partStart += count;
    }
    EXPECT_EQ(static_cast<int>(frames.size()), partStart);
    EXPECT_LE(testing_support::LargestFlashToBeepDistance(output), 0.040);
  }
}

TEST_F(SaveJobEndToEnd, FiftyOneSecondCandidatesKeepSoundInSyncToTheLastSeam) {
  QString log;
  const QString flashes = sources("flash.mpg");
  ASSERT_TRUE(testing_support::MakeFlashClip(
      flashes,
      {.seconds = 9,
       .width = 160,
       .height = 120,
       .rate = "30",
       .outputOptions = {"-c:v", "mpeg1video", "-q:v", "5", "-c:a", "mp2", "-f", "mpeg"}},
      &log))
      << log.toStdString();
  // Each candidate holds one flash, half a second in.
  std::vector<Range> ranges;
  for (int k = 0; k < 50; ++k)
    ranges.push_back({flashes, 500 + (k % 8) * 1000, 1500 + (k % 8) * 1000});
  Use(ranges);
  settings().SaveMode = TSaveMode::smJoint;
  settings().MovType = TMovType::mtMPG;
  settings().SaveFileName = "fifty.mpg";
  settings().MovWidth = 160;
  settings().MovHeight = 120;
  Run();
  const QString output = out("fifty.mpg");
  EXPECT_EQ(testing_support::CountVideoFrames(output), 50 * 30);
  EXPECT_EQ(testing_support::FlashTimes(output).size(), 50u);
  EXPECT_LE(testing_support::LargestFlashToBeepDistance(output), 0.040);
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
