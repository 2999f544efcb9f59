// Interlaced sources (a DV camcorder AVI, a DVD stream) come out of both
// programs' lines through the built lib/ffmpeg as progressive pictures, as
// ffmpeg's field detector (idet) judges them; a progressive source's pictures
// pass untouched.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "discloom/core/ZoConvertInfo.h"
#include "platform/process/CommandLineText.h"
#include "platform/process/DosCommand.h"
#include "tests/support/Converters.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::QuotePath;
using testing_support::ClipOptions;

// Fields of a picture moving at 50 per second, woven into 25 frames a second
// of 720 x 576, in the field order of `weave`.
ClipOptions InterlacedClip(const QString& weave, const QStringList& encoding) {
  return {.seconds = 4,
          .width = 720,
          .height = 288,
          .fps = 50,
          .outputOptions = QStringList{"-vf", weave} + encoding};
}

struct FieldJudgement {
  int interlaced = 0;
  int progressive = 0;
};

// What idet's multi-frame detection says of the frames of `path`.
FieldJudgement JudgeFields(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
  ffmpeg.start(testing_support::SystemFfmpeg(),
               {"-hide_banner", "-i", path, "-vf", "idet", "-an", "-f", "null", "-"});
  ffmpeg.waitForFinished(120000);
  const QRegularExpressionMatch match =
      QRegularExpression("Multi frame detection: TFF: *(\\d+) BFF: *(\\d+) Progressive: *(\\d+)")
          .match(QString::fromUtf8(ffmpeg.readAll()));
  if (!match.hasMatch()) return {};
  return {match.captured(1).toInt() + match.captured(2).toInt(), match.captured(3).toInt()};
}

// The decoded pictures of `path`, every frame as raw YUV 4:2:0.
QByteArray DecodedPictures(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.start(testing_support::SystemFfmpeg(), {"-v", "error", "-i", path, "-map", "0:v:0",
                                                 "-pix_fmt", "yuv420p", "-f", "rawvideo", "-"});
  ffmpeg.waitForFinished(120000);
  return ffmpeg.readAllStandardOutput();
}

class Deinterlace : public ::testing::Test {
 protected:
  Deinterlace() { testing_support::RunBuiltFrontLogging(runner, log); }

  void Make(const QString& path, const ClipOptions& clip) {
    QString makerLog;
    ASSERT_TRUE(testing_support::MakeClip(path, clip, &makerLog)) << makerLog.toStdString();
  }

  void Run(const QString& arguments) {
    log.clear();
    runner.CommandLine = "lib/ffmpeg" + arguments;
    ASSERT_EQ(runner.RunAndWait(), 0) << log.toStdString();
  }

  testing_support::TempFolder folder;
  platform::TDosCommand runner;
  QString log;
};

TEST_F(Deinterlace, InterlacedSourcesComeOutProgressive) {
  const QString dv = folder("camcorder.avi");
  const QString dvd = folder("VTS_01_1.VOB");
  // DV is woven bottom field first, as camcorders record it.
  Make(dv, InterlacedClip("tinterlace=merge,fieldorder=bff", {"-target", "pal-dv"}));
  Make(dvd, InterlacedClip("tinterlace=merge",
                           {"-target", "pal-dvd", "-flags", "+ilme+ildct", "-top", "1"}));
  const QString cut = folder("cut.mpg");
  const QString converted = folder("VTS_01_1.mpg");
  const struct {
    const char* name;
    QString source, output, arguments;
  } cases[] = {
      {"DV AVI, the editor's cut", dv, cut,
       " -y  -t 3  -i " + QuotePath(dv) + " -async 100 -r 30  -ss 0.5  -vcodec mpeg1video -b " +
           "2048kb -f mpeg -acodec mp2 -ac 2 -ar 48000 -ab 256kb " + QuotePath(cut)},
      {"DVD stream, the DVD conversion", dvd, converted,
       discloom::ZoConvertInfoObjectList::BuildCommandLine(dvd, converted)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldJudgement source = JudgeFields(c.source);
    ASSERT_GT(source.interlaced, 9 * source.progressive);
    Run(c.arguments);
    const FieldJudgement output = JudgeFields(c.output);
    EXPECT_GT(output.progressive, 0);
    EXPECT_LE(output.interlaced, output.progressive / 20);
  }
}

TEST_F(Deinterlace, ProgressivePicturesPassUntouched) {
  const QString source = folder("progressive.vob");
  Make(source, {.seconds = 2,
                .width = 720,
                .height = 576,
                .fps = 25,
                .outputOptions = {"-target", "pal-dvd"}});
  const QString output = folder("lossless.mkv");
  Run(" -y -i " + QuotePath(source) + " -an -vcodec ffv1 " + QuotePath(output));
  const QByteArray pictures = DecodedPictures(source);
  ASSERT_FALSE(pictures.isEmpty());
  EXPECT_TRUE(DecodedPictures(output) == pictures);
}

}  // namespace
