// The first frame of a cut and the frame of a thumbnail, written through the
// built lib/ffmpeg, are the source's first frame shown at or after the start,
// whatever the container, the codec and the distance between keyframes. The
// clips carry their frame index as a barcode, read back from the outputs.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/process/CommandLineText.h"
#include "platform/process/DosCommand.h"
#include "tests/support/Converters.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::QuotePath;
using testing_support::BarcodeClip;
using testing_support::ClipOptions;

struct Source {
  const char* name;
  ClipOptions clip;
  const char* extension;
  // Applied to the made clip with the system ffmpeg ("{in}" and "{out}"
  // stand for the paths); empty: the clip is used as made.
  QStringList remux;
  // Starts in seconds, as the editor writes them.
  std::vector<const char*> starts;
};

void PrintTo(const Source& source, std::ostream* os) { *os << source.name; }

// Most of these lie between keyframes at every interval below; a few sit on
// one or a frame beside one.
const std::vector<const char*> kSweep = {"0.4",    "2.3",  "4.966", "5",      "7.77", "9.99",
                                         "10.033", "14.5", "19.9",  "23.456", "29.8", "33.3"};
const std::vector<const char*> kFew = {"1.5", "6.1", "12.345", "17.8"};
// The sweep and more starts within the first second, where a seek before
// the input into an AVI whose codec reorders frames landed past the first
// keyframe.
std::vector<const char*> WithFirstSecond(std::vector<const char*> starts) {
  starts.insert(starts.begin(), {"0", "0.35", "0.5", "0.834", "1.1"});
  return starts;
}

const QStringList kMpeg1 = {"-c:v", "mpeg1video", "-q:v", "2",  "-bf",
                            "0",    "-c:a",       "mp2",  "-f", "mpeg"};
const QStringList kMpeg2 = {"-c:v", "mpeg2video", "-q:v", "2",  "-bf",
                            "2",    "-c:a",       "mp2",  "-f", "vob"};

QStringList With(QStringList options, const QString& gop) { return options << "-g" << gop; }

const Source kSources[] = {
    {"Mpeg1KeyframesHalfASecondApart",
     BarcodeClip(36, 160, 120, 30, With(kMpeg1, "15")),
     ".mpg",
     {},
     kSweep},
    {"Mpeg1KeyframesFiveSecondsApart",
     BarcodeClip(36, 160, 120, 30, With(kMpeg1, "150")),
     ".mpg",
     {},
     kSweep},
    {"Mpeg2BFramesKeyframesTenSecondsApart",
     BarcodeClip(36, 160, 120, 30, With(kMpeg2, "300")),
     ".mpg",
     {},
     kSweep},
    {"Mpeg2AudioBeforeVideo",
     BarcodeClip(20, 160, 120, 30, With(kMpeg2, "150")),
     ".mpg",
     {"-i", "{in}", "-itsoffset", "0.7", "-i", "{in}", "-map", "1:v", "-map", "0:a", "-c", "copy",
      "-f", "vob", "{out}"},
     kFew},
    {"Mpeg2ClockNotFromZero",
     BarcodeClip(20, 160, 120, 30,
                 With(kMpeg2, "150") << "-output_ts_offset"
                                     << "10"),
     ".mpg",
     {},
     kFew},
    {"PalDvdWithAc3",
     BarcodeClip(20, 720, 576, 25, {"-target", "pal-dvd", "-b:v", "4M", "-aspect", "16:9"}),
     ".vob",
     {},
     kFew},
    {"AviMjpeg",
     BarcodeClip(20, 160, 120, 30, {"-c:v", "mjpeg", "-q:v", "3", "-c:a", "pcm_s16le"}),
     ".avi",
     {},
     kFew},
    {"AviDv",
     BarcodeClip(20, 720, 576, 25,
                 {"-c:v", "dvvideo", "-pix_fmt", "yuv420p", "-aspect", "4:3", "-c:a", "pcm_s16le"}),
     ".avi",
     {},
     kFew},
    {"AviMpeg4",
     BarcodeClip(20, 160, 120, 30, {"-c:v", "mpeg4", "-q:v", "3", "-g", "150", "-c:a", "mp3"}),
     ".avi",
     {},
     kFew},
    {"AviMpeg4BFramesXvidTagged",
     BarcodeClip(
         36, 160, 120, 30,
         {"-c:v", "mpeg4", "-vtag", "XVID", "-bf", "2", "-q:v", "3", "-g", "300", "-c:a", "mp3"}),
     ".avi",
     {},
     WithFirstSecond(kSweep)},
    {"AviH264",
     BarcodeClip(20, 160, 120, 30, {"-c:v", "libx264", "-g", "150", "-c:a", "mp3"}),
     ".avi",
     {},
     kFew},
    {"Wmv",
     BarcodeClip(20, 160, 120, 30, {"-c:v", "wmv2", "-q:v", "3", "-g", "150", "-c:a", "wmav2"}),
     ".wmv",
     {},
     kFew},
};

class ExactStart : public ::testing::TestWithParam<Source> {
 protected:
  void SetUp() override {
    testing_support::RunBuiltFrontLogging(runner, log);
    const Source& s = GetParam();
    QString makerLog;
    source = folder(QString("source clip") + s.extension);
    const QString made = s.remux.isEmpty() ? source : folder(QString("made") + s.extension);
    ASSERT_TRUE(testing_support::MakeClip(made, s.clip, &makerLog)) << makerLog.toStdString();
    if (!s.remux.isEmpty()) {
      QStringList arguments = s.remux;
      arguments.replaceInStrings("{in}", made);
      arguments.replaceInStrings("{out}", source);
      ASSERT_TRUE(testing_support::RunFfmpeg(arguments, &makerLog)) << makerLog.toStdString();
    }
  }

  int Run(const QString& commandLine) {
    log.clear();
    runner.CommandLine = commandLine;
    return runner.RunAndWait();
  }

  testing_support::TempFolder folder;
  QString source;
  platform::TDosCommand runner;
  QString log;
};

TEST_P(ExactStart, CutAndThumbnailBeginOnTheFrameAtTheStart) {
  const QString cut = folder("cut.mpg");
  const QString thumb = folder("thumb.jpg");
  for (const char* start : GetParam().starts) {
    SCOPED_TRACE(start);
    // What a decode from the beginning shows first at or after the start.
    const std::optional<int> expected =
        testing_support::FirstFrameAtOrAfter(source, QString(start).toDouble());
    ASSERT_TRUE(expected);

    ASSERT_EQ(
        Run("lib/ffmpeg -y  -t 1  -i " + QuotePath(source) + " -async 100 -r 30  -ss " + start +
            "  -vcodec mpeg1video -b 2048kb -f mpeg -acodec mp2 -ac 2 -ar 48000 -ab 256kb " +
            QuotePath(cut)),
        0)
        << log.toStdString();
    EXPECT_EQ(testing_support::ReadFrameBarcode(cut), expected);
    EXPECT_EQ(testing_support::CountVideoFrames(cut), 30);

    QFile::remove(thumb);
    ASSERT_EQ(Run("lib/ffmpeg -y -i " + QuotePath(source) + " -ss " + start +
                  " -vframes 1 -an -vcodec mjpeg -f mjpeg " + QuotePath(thumb)),
              0)
        << log.toStdString();
    EXPECT_EQ(testing_support::ReadFrameBarcode(thumb), expected);
  }
  // The picture has the shape the frame is shown at, also where its pixels
  // are not square (DV and DVD frames of 720 x 576 shown at 4:3).
  const QStringList aspect =
      testing_support::Probe(source, "stream=display_aspect_ratio", "v:0").split(':');
  ASSERT_EQ(aspect.size(), 2);
  EXPECT_NEAR(testing_support::Probe(thumb, "stream=width").toDouble() /
                  testing_support::Probe(thumb, "stream=height").toDouble(),
              aspect[0].toDouble() / aspect[1].toDouble(), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Sources, ExactStart, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
