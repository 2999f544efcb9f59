// The built lib/ffmpeg, reached through the process runner as the programs
// reach it, on clips made at test time.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <cstdlib>

#include "platform/process/CommandLineText.h"
#include "platform/process/DosCommand.h"
#include "tests/support/Converters.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::QuotePath;
using testing_support::Probe;

// Output options of one format, padded with a space at each end so they can be pasted between the
// options before them and the quoted output path without joining two words.
const QString kMpgCodec =
    " -vcodec mpeg1video -b 2048kb -f mpeg -acodec mp2 -ac 2 -ar 48000 -ab 256kb ";
const QString kFlvCodec =
    " -vcodec flv -b 2048kb -f flv -acodec libmp3lame -ac 2 -ar 44100 -ab 256kb ";
const QString kMp4Codec =
    " -vcodec mpeg4 -b 2048kb -f mp4 -acodec libfaac -ac 2 -ar 48000 -ab 256kb ";

// Each test gets its own temporary folder and runner, and SetUp makes a fresh 8-second clip whose
// folder and file names hold spaces and non-ASCII characters.
class ConverterFront : public ::testing::Test {
 protected:
  // Runs before SetUp and before any test body, so every Run below goes through this one runner
  // and reports into log.
  ConverterFront() { testing_support::RunBuiltFrontLogging(runner, log); }

  void SetUp() override {
    QString makerLog;
    // A failed clip stops the test here, printing what the clip maker wrote.
    ASSERT_TRUE(
        testing_support::MakeClip(source, {.seconds = 8.0, .counterDecimals = 2}, &makerLog))
        << makerLog.toStdString();
  }

  int Run(const QString& commandLine) {
    // Cleared first so that a failure message carries only this run's output.
    log.clear();
    runner.CommandLine = commandLine;
    // The exit status of the run; the tests expect 0 for success.
    return runner.RunAndWait();
  }

  // Frame number `index` of a video, counted in decoding order by the system
  // ffmpeg (no time stamps involved).
  QImage Frame(const QString& video, int index) {
    // Removed first, so that a failed extraction leaves no file and QImage comes out null instead
    // of showing the frame of an earlier call.
    const QString picture = folder("frame.png");
    QFile::remove(picture);
    QProcess ffmpeg;
    ffmpeg.start(testing_support::SystemFfmpeg(),
                 {"-v", "error", "-i", video, "-vf",
                  "select=eq(n\\," + QString::number(index) + ")", "-vframes", "1", picture});
    // Waits at most 60 s; a run that has not finished leaves no picture, which the null image then
    // shows.
    ffmpeg.waitForFinished(60000);
    // Three bytes a pixel, the layout DifferentPixels reads.
    return QImage(picture).convertToFormat(QImage::Format_RGB888);
  }

  testing_support::TempFolder folder;
  // folder is declared above source and so is built first, which this initializer needs.
  const QString source = folder.MakeFolder("作業 フォルダ") + "/ソース 動画.mpg";
  platform::TDosCommand runner;
  QString log;
};

// Pixels of two pictures of one size that differ clearly in some colour
// value: coding noise stays far below the threshold, another frame of the
// moving test picture does not.
int DifferentPixels(const QImage& a, const QImage& b) {
  // A null picture or a size mismatch returns more than a's pixel count.
  if (a.isNull() || a.size() != b.size()) return a.width() * a.height() + 1;
  int different = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uchar* lineA = a.constScanLine(y);
    const uchar* lineB = b.constScanLine(y);
    // x counts bytes, three per RGB888 pixel, and stops at width * 3 so any padding at the end of
    // a scan line is never compared.
    for (int x = 0; x < a.width() * 3; x += 3) {
      int largest = 0;
      for (int c = 0; c < 3; ++c)
        largest = std::max(largest, std::abs(lineA[x + c] - lineB[x + c]));
      different += largest > 64;
    }
  }
  return different;
}

// Three rows per format (a cut, a sized cut and a whole-clip conversion) plus one DVD row make ten
// runs.
TEST_F(ConverterFront, EveryCommandLineFormWritesAReadableFile) {
  struct Format {
    QString codec, extension, container, video, audio;
  };
  // Expected names as the probe reports them: the MP4 container under its whole demuxer family
  // name, and FLV video as flv1.
  const Format formats[] = {{kMpgCodec, ".mpg", "mpeg", "mpeg1video", "mp2"},
                            {kFlvCodec, ".flv", "flv", "flv1", "mp3"},
                            {kMp4Codec, ".mp4", "mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", "aac"}};
  struct Row {
    QString name, commandLine, output;
    Format format;
    // Expected width: 320 where -s 320x240 is given, otherwise 160, the width these rows expect to
    // keep from the source.
    QString width;
  };
  std::vector<Row> rows;
  for (const Format& format : formats) {
    for (const bool sized : {false, true}) {
      // The bool turns into 0 or 1, so the two cuts of a format write different files.
      const QString output = folder("cut" + QString::number(sized) + format.extension);
      rows.push_back({"cut" + format.extension + (sized ? " sized" : ""),
                      "lib/ffmpeg -y  -t 1.5  -i " + QuotePath(source) +
                          " -async 100 -r 30  -ss 2 " + (sized ? " -s 320x240 " : "") +
                          format.codec + QuotePath(output),
                      output, format, sized ? "320" : "160"});
    }
    const QString output = folder("joint" + format.extension);
    rows.push_back({"joint" + format.extension,
                    "lib/ffmpeg -y -i " + QuotePath(source) + " -async 100 -r 30  -s 320x240 " +
                        format.codec + QuotePath(output),
                    output, format, "320"});
  }
  // No -s, so the width stays 160, and the MPEG expectations of the first format apply.
  const QString dvdOutput = folder("VTS_01_1.mpg");
  rows.push_back(
      {"DVD",
       "lib/ffmpeg -y -i " + QuotePath(source) +
           " -vcodec mpeg1video -async 1000  -r 30 -acodec mp2 -b 4096kb -ac 2 -ar 48000 "
           "-ab 256k -f mpeg " +
           QuotePath(dvdOutput),
       dvdOutput, formats[0], "160"});

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name.toStdString());
    // An assert, because probing an output that a failed run never wrote would only add noise.
    ASSERT_EQ(Run(row.commandLine), 0) << log.toStdString();
    EXPECT_EQ(Probe(row.output, "format=format_name"), row.format.container);
    EXPECT_EQ(Probe(row.output, "stream=codec_name", "v:0"), row.format.video);
    EXPECT_EQ(Probe(row.output, "stream=codec_name", "a:0"), row.format.audio);
    EXPECT_EQ(Probe(row.output, "stream=width", "v:0"), row.width);
  }
}

TEST_F(ConverterFront, CutWritesItsDurationFromItsStart) {
  // The clip has 25 frames a second. A start up to 3 s is decoded from the
  // beginning and exact. A later one is sought first; it may begin one frame
  // early where the stream's time stamps are rounded, while a plain seek in
  // an MPEG program stream lands frames or a whole group of pictures late.
  const struct {
    const char* start;
    int frame;
    bool frameBeforeToo;
  } cases[] = {{"2", 50, false}, {"5.2", 130, true}, {"6.12", 153, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    const QString output = folder("cut.mpg");
    // The -s 160x120 keeps the output's frames the size of the source's, since DifferentPixels
    // treats pictures of different sizes as wholly different.
    ASSERT_EQ(Run("lib/ffmpeg -y  -t 1.5  -i " + QuotePath(source) + " -async 100 -r 30  -ss " +
                  c.start + "  -s 160x120 " + kMpgCodec + QuotePath(output)),
              0)
        << log.toStdString();
    EXPECT_NEAR(Probe(output, "format=duration").toDouble(), 1.5, 0.15);
    const QImage first = Frame(output, 0);
    int difference = DifferentPixels(first, Frame(source, c.frame));
    // For a sought start, the frame just before also counts as a match.
    if (c.frameBeforeToo)
      difference = std::min(difference, DifferentPixels(first, Frame(source, c.frame - 1)));
    EXPECT_LT(difference, 50);
    // The next frame must clearly differ, so a match above cannot be one frame late.
    EXPECT_GT(DifferentPixels(first, Frame(source, c.frame + 1)), 50);
  }
}

TEST_F(ConverterFront, BothThumbnailFormsWriteAJpeg) {
  const QString thumb = folder("thumb.jpg");
  // The first form seeks after the input has been opened, the second puts -ss and -vframes before
  // -i.
  const QString forms[] = {"lib/ffmpeg -y -i " + QuotePath(source) +
                               " -ss 2 -vframes 1 -an -vcodec mjpeg -f mjpeg " + QuotePath(thumb),
                           "lib/ffmpeg -y  -ss 2 -vframes 1 -i " + QuotePath(source) +
                               " -an -vcodec mjpeg -f mjpeg " + QuotePath(thumb)};
  for (const QString& commandLine : forms) {
    // Removed so that the checks see only what this run wrote.
    QFile::remove(thumb);
    ASSERT_EQ(Run(commandLine), 0) << log.toStdString();
    QFile file(thumb);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every JPEG begins with the start-of-image marker FF D8.
    EXPECT_TRUE(file.read(2) == "\xFF\xD8");
    EXPECT_EQ(QImage(thumb, "JPEG").size(), QSize(160, 120));
  }
}

TEST_F(ConverterFront, NastyPathsReachTheConverterAsOneArgumentEach) {
  const testing_support::ScopedEnvironment converter("LOOM_FFMPEG",
                                                     testing_support::FakeConverterPath().toUtf8());
  const QString recorded = folder("arguments.bin");
  const testing_support::ScopedEnvironment script("FAKE_CONVERTER_SCRIPT",
                                                  "args:" + recorded.toUtf8());
  // Spaces, non-ASCII text, quotes, a leading dash, a bare option name, a line break, a trailing
  // backslash, and an output named like "-t 1".
  const QStringList paths = {folder("a b/動画 ファイル.mpg"),
                             "/x/\"quoted\" name.VOB",
                             "-leading.mpg",
                             "-ss",
                             "/line\nbreak.mpg",
                             "C:\\trailing\\",
                             folder("-t 1.mpg")};
  QStringList expected = {"-y"};
  QString commandLine = "lib/ffmpeg -y";
  // Every path but the last goes in as an input; the last is the output.
  for (const QString& path : paths.mid(0, paths.size() - 1)) {
    commandLine += " -i " + QuotePath(path);
    expected << "-i" << path;
  }
  commandLine += " " + QuotePath(paths.last());
  // The output's picture goes through the deinterlacer, as every output's does.
  expected << "-vf"
           << "yadif=deint=interlaced" << paths.last();

  ASSERT_EQ(Run(commandLine), 0) << log.toStdString();
  QFile file(recorded);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Arguments are read back as the text between NUL bytes, so a line break or quote inside a path
  // cannot split or merge them.
  QStringList arguments = QString::fromUtf8(file.readAll()).split(QChar(0));
  arguments.removeLast();  // after the last terminating NUL
  EXPECT_EQ(arguments, expected);
}

TEST_F(ConverterFront, MissingSystemConverterEndsWith127) {
  const testing_support::ScopedEnvironment converter("LOOM_FFMPEG", "/nonexistent/ffmpeg");
  QProcess front;
  // Started directly rather than through the runner, so the exit code and stderr are the front's
  // own.
  front.start(testing_support::ConverterFrontPath(), {"-y", "-i", source, folder("out.mpg")});
  ASSERT_TRUE(front.waitForFinished(60000));
  EXPECT_EQ(front.exitStatus(), QProcess::NormalExit);
  // 127 is the shell's status for a command that cannot be run.
  EXPECT_EQ(front.exitCode(), 127);
  const QString error = QString::fromUtf8(front.readAllStandardError());
  // Exactly one line of error, naming the converter that was not found.
  EXPECT_EQ(error.count('\n'), 1);
  EXPECT_TRUE(error.contains("/nonexistent/ffmpeg")) << error.toStdString();
}

}  // namespace
