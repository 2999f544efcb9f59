// A DVD title split over two VOB files in the middle of a group of pictures,
// each file converted with DiscLoom's command line through the built
// lib/ffmpeg, in one run and spread over the cores: the two outputs hold
// every frame of the title once, in order, at the same bit rate, and each
// one's sound lasts as long as its picture.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSet>
#include <cmath>

#include "discloom/core/ZoConvertInfo.h"
#include "platform/process/DosCommand.h"
#include "tests/support/Converters.h"
#include "tests/support/DvdMaker.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/SoundSync.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr qint64 kSector = 2048;
// One MPEG audio frame of the outputs: 1152 samples at 48 kHz.
constexpr double kOneAudioFrame = 1152.0 / 48000;

// The byte places where `path` stores the start of a keyframe.
QSet<qint64> KeyframePlaces(const QString& path) {
  QProcess ffprobe;
  ffprobe.start(testing_support::SystemFfprobe(),
                {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pos,flags",
                 "-of", "csv=p=0", path});
  ffprobe.waitForFinished(60000);
  QSet<qint64> places;
  for (const QString& line : QString::fromUtf8(ffprobe.readAllStandardOutput()).split('\n')) {
    const QStringList fields = line.trimmed().split(',');
    if (fields.size() >= 2 && fields[1].startsWith('K')) places.insert(fields[0].toLongLong());
  }
  return places;
}

// The frames in the order shown, each run of repeats (the 30 fps
// conversion's) as one.
std::vector<int> WithoutRepeats(const std::vector<int>& frames) {
  std::vector<int> kept;
  for (const int frame : frames)
    if (kept.empty() || kept.back() != frame) kept.push_back(frame);
  return kept;
}

// The bits of the picture per second of it.
double PictureBitRate(const QString& path) {
  QProcess ffprobe;
  ffprobe.start(testing_support::SystemFfprobe(),
                {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=size", "-of",
                 "csv=p=0", path});
  ffprobe.waitForFinished(60000);
  qint64 bytes = 0;
  for (const QString& line : QString::fromUtf8(ffprobe.readAllStandardOutput()).split('\n'))
    bytes += line.trimmed().toLongLong();
  return 8.0 * double(bytes) / testing_support::DecodedPictureSeconds(path);
}

class SplitTitle : public ::testing::Test {
 protected:
  SplitTitle() { testing_support::RunBuiltFrontLogging(runner, log); }

  // Converts `source`, in three segments where `segmented`, else in one run.
  void Convert(const QString& source, const QString& output, bool segmented) {
    const testing_support::ScopedEnvironment shortest("LOOM_SEGMENT_MIN_SECONDS",
                                                      segmented ? "0" : "1e9");
    const testing_support::ScopedEnvironment parts("LOOM_SEGMENT_COUNT", "3");
    log.clear();
    runner.CommandLine =
        "lib/ffmpeg" + discloom::ZoConvertInfoObjectList::BuildCommandLine(source, output);
    ASSERT_EQ(runner.RunAndWait(), 0) << log.toStdString();
    // ffmpeg's own report of its streams shows only where it ran alone.
    EXPECT_EQ(log.contains("Stream mapping:"), !segmented) << log.toStdString();
  }

  testing_support::TempFolder folder;
  platform::TDosCommand runner;
  QString log;
};

TEST_F(SplitTitle, OutputsOfBothFilesHoldEveryFrameOnce) {
  const QString made = folder("title.vob");
  QString makerLog;
  // Noise fills the title up to the DVD's bit rate, so that an encoder that
  // may spend more does.
  ASSERT_TRUE(
      testing_support::MakeDvdClip(made, {.seconds = 6, .pal = false, .noise = true}, &makerLog))
      << makerLog.toStdString();
  QFile title(made);
  ASSERT_TRUE(title.open(QIODevice::ReadOnly));
  const QByteArray bytes = title.readAll();
  // A sector in the middle that does not begin a group of pictures.
  const QSet<qint64> keyframes = KeyframePlaces(made);
  qint64 cut = bytes.size() / 2 / kSector * kSector;
  while (keyframes.contains(cut)) cut += kSector;

  const QString first = folder.Touch("VIDEO_TS/VTS_01_1.VOB", bytes.left(cut));
  const QString second = folder.Touch("VIDEO_TS/VTS_01_2.VOB", bytes.mid(cut));
  const std::vector<int> titleFrames = WithoutRepeats(testing_support::ReadFrameBarcodes(made));
  ASSERT_GT(titleFrames.size(), 150u);
  std::vector<int> singleRunFrames[2];
  for (const bool segmented : {false, true}) {
    SCOPED_TRACE(segmented ? "segmented" : "one run");
    const QString mode = segmented ? "segmented" : "single";
    const QString outputs[2] = {folder(mode + " VTS_01_1.mpg"), folder(mode + " VTS_01_2.mpg")};
    Convert(first, outputs[0], segmented);
    Convert(second, outputs[1], segmented);

    // The second file's encoder spends bits at the line's rate, not as if
    // it owed them for the first file's time too (twice as much).
    EXPECT_LT(PictureBitRate(outputs[1]) / PictureBitRate(outputs[0]), 1.3);
    std::vector<int> joined;
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(outputs[k].toStdString());
      const std::vector<int> frames = testing_support::ReadFrameBarcodes(outputs[k]);
      // Spread over the cores, each file gives the single run's frames.
      if (segmented) EXPECT_EQ(frames, singleRunFrames[k]);
      singleRunFrames[k] = frames;
      const std::vector<int> shown = WithoutRepeats(frames);
      joined.insert(joined.end(), shown.begin(), shown.end());
      // The encoder fills the last audio frame up with silence.
      EXPECT_LE(std::abs(testing_support::DecodedSoundSeconds(outputs[k]) -
                         testing_support::DecodedPictureSeconds(outputs[k])),
                kOneAudioFrame + 1e-6);
    }
    EXPECT_EQ(joined, titleFrames);
  }
}

}  // namespace
