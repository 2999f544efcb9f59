// Sound stays with the picture through the built lib/ffmpeg on DVD material
// as ffmpeg's DVD target writes it (navigation packets, AC-3 or LPCM), and on
// a WMV with WMA sound: in a DVD conversion, in an editor's cut and in a
// joined output made of cuts.
// The clips flash and beep at the same moments; the outputs must too, and
// their decoded sound must last as long as their picture.
#include <gtest/gtest.h>

#include <QFile>

#include "discloom/core/ZoConvertInfo.h"
#include "platform/process/CommandLineText.h"
#include "platform/process/DosCommand.h"
#include "tests/support/Converters.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/SoundSync.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::QuotePath;
using testing_support::FlashClipOptions;

// A beep heard this far from its flash is still heard with it.
constexpr double kInSync = 0.040;
// The output's frame duration: sound and picture may differ by this much.
constexpr double kOneFrame = 1.0 / 30;

struct Source {
  const char* name;
  FlashClipOptions clip;
};

void PrintTo(const Source& source, std::ostream* os) { *os << source.name; }

const Source kSources[] = {
    {"NtscAc3", {.seconds = 30, .outputOptions = {"-target", "ntsc-dvd", "-aspect", "4:3"}}},
    {"PalAc3",
     {.seconds = 12,
      .height = 576,
      .rate = "25",
      .framesPerFlash = 25,
      .outputOptions = {"-target", "pal-dvd"}}},
    {"PalLpcm",
     {.seconds = 12,
      .height = 576,
      .rate = "25",
      .framesPerFlash = 25,
      .outputOptions = {"-target", "pal-dvd", "-c:a", "pcm_s16be"}}},
};

// The editor also cuts and joins WMV with WMA sound.
const Source kWmv = {
    "WmvWithWma",
    {.seconds = 12,
     .width = 320,
     .height = 240,
     .rate = "30",
     .outputOptions = {"-c:v", "wmv2", "-q:v", "3", "-c:a", "wmav2", "-f", "asf"}}};

class SoundSync : public ::testing::TestWithParam<Source> {
 protected:
  void SetUp() override {
    testing_support::RunBuiltFrontLogging(runner, log);
    QString makerLog;
    ASSERT_TRUE(testing_support::MakeFlashClip(source, GetParam().clip, &makerLog))
        << makerLog.toStdString();
  }

  void Run(const QString& arguments) {
    log.clear();
    runner.CommandLine = "lib/ffmpeg" + arguments;
    ASSERT_EQ(runner.RunAndWait(), 0) << log.toStdString();
  }

  // The editor's cut line: `length` seconds from `start`, as MPEG-1.
  void Cut(const QString& start, const QString& length, const QString& size, const QString& out) {
    Run(" -y  -t " + length + "  -i " + QuotePath(source) + " -async 100 -r 30  -ss " + start +
        "  " + size +
        " -vcodec mpeg1video -b 2048kb -f mpeg -acodec mp2 -ac 2 -ar 48000 -ab 256kb " +
        QuotePath(out));
  }

  static void ExpectInSync(const QString& output, double seconds) {
    // Frame rates converted to 30 may add a frame at the end.
    EXPECT_NEAR(testing_support::DecodedPictureSeconds(output), seconds, 2 * kOneFrame);
    EXPECT_NEAR(testing_support::DecodedSoundSeconds(output),
                testing_support::DecodedPictureSeconds(output), kOneFrame);
    EXPECT_LE(testing_support::LargestFlashToBeepDistance(output), kInSync);
  }

  testing_support::TempFolder folder;
  QString source = folder("VTS_01_1.VOB");
  platform::TDosCommand runner;
  QString log;
};

using DvdSoundSync = SoundSync;

TEST_P(DvdSoundSync, DvdConversion) {
  const QString output = folder("VTS_01_1.mpg");
  Run(discloom::ZoConvertInfoObjectList::BuildCommandLine(source, output));
  ExpectInSync(output, GetParam().clip.seconds);
}

TEST_P(SoundSync, EditorCut) {
  const QString output = folder("cut.mpg");
  Cut("3.3", "8.2", "", output);
  ExpectInSync(output, 8.2);
}

TEST_P(SoundSync, JoinedCuts) {
  // The editor's joint job: cuts as MPEG-1 at one size, their bytes joined,
  // the whole written once more, here as MPEG-4.
  Cut("0.7", "5.1", "-s 640x480", folder("0.mpg"));
  Cut("6.2", "5.1", "-s 640x480", folder("1.mpg"));
  QFile joint(folder("joint.mpg"));
  ASSERT_TRUE(joint.open(QIODevice::WriteOnly));
  for (const char* part : {"0.mpg", "1.mpg"}) {
    QFile cut(folder(part));
    ASSERT_TRUE(cut.open(QIODevice::ReadOnly));
    joint.write(cut.readAll());
  }
  joint.close();
  const QString output = folder("movie.mp4");
  Run(" -y -i " + QuotePath(joint.fileName()) +
      " -async 100 -r 30  -s 640x480  -vcodec mpeg4 -b 2048kb -f mp4 -acodec libfaac -ac 2 "
      "-ar 48000 -ab 256kb " +
      QuotePath(output));
  ExpectInSync(output, 5.1 + 5.1);
}

const auto kName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Dvd, DvdSoundSync, ::testing::ValuesIn(kSources), kName);
INSTANTIATE_TEST_SUITE_P(Dvd, SoundSync, ::testing::ValuesIn(kSources), kName);
INSTANTIATE_TEST_SUITE_P(Wmv, SoundSync, ::testing::Values(kWmv), kName);

// A disc with a second sound track of more channels: its first, main track
// is the one converted (ffmpeg by itself would take the 5.1 one).
using SoundTrackChoice = SoundSync;

TEST_P(SoundTrackChoice, DvdConversionTakesTheFirstSoundTrack) {
  const QString twoTracks = folder("VTS_02_1.VOB");
  QString makerLog;
  ASSERT_TRUE(testing_support::RunFfmpeg(
      {"-i",        source, "-f",     "lavfi",  "-i",     "anullsrc=cl=5.1:r=48000",
       "-map",      "0:v",  "-map",   "0:a",    "-map",   "1:a",
       "-c:v",      "copy", "-c:a:0", "copy",   "-c:a:1", "ac3",
       "-shortest", "-f",   "vob",    twoTracks},
      &makerLog))
      << makerLog.toStdString();
  const QString output = folder("VTS_02_1.mpg");
  Run(discloom::ZoConvertInfoObjectList::BuildCommandLine(twoTracks, output));
  EXPECT_LE(testing_support::LargestFlashToBeepDistance(output), kInSync);
}

INSTANTIATE_TEST_SUITE_P(Dvd, SoundTrackChoice, ::testing::Values(kSources[1]), kName);

}  // namespace
