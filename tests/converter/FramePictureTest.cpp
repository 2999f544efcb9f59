// The editor's one-frame pictures, made by the built lib/ffmpeg in its own
// process: the very JPEG ffmpeg writes for the rewritten line, without
// starting ffmpeg; ffmpeg still makes what the front does not take; a failed
// write leaves nothing under the picture's name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include "converter/ArgumentRewrite.h"
#include "converter/FramePictureLine.h"
#include "converter/StartProbe.h"
#include "tests/support/Converters.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::BarcodeClip;
using testing_support::ClipOptions;

// The editor's thumbnail line (its first form), as arguments.
QStringList ThumbnailLine(const QString& source, const QString& start, const QString& picture) {
  return {"-y",  "-i",      source,  "-ss", start,   "-vframes", "1",
          "-an", "-vcodec", "mjpeg", "-f",  "mjpeg", picture};
}

struct RunResult {
  int exitCode = -1;
  QString errors;
};

// Runs the built front with `arguments`, its converter at `converter`.
RunResult RunFront(const QStringList& arguments, const QByteArray& converter) {
  const testing_support::ScopedEnvironment environment("LOOM_FFMPEG", converter);
  QProcess front;
  front.start(testing_support::ConverterFrontPath(), arguments);
  front.waitForFinished(120000);
  return {front.exitStatus() == QProcess::NormalExit ? front.exitCode() : -1,
          QString::fromUtf8(front.readAllStandardError())};
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the system ffmpeg writes for the line as the front rewrites it.
QByteArray FfmpegPicture(const QStringList& line, const QString& picture) {
  std::vector<std::string> arguments;
  for (const QString& argument : line) arguments.push_back(argument.toStdString());
  QStringList rewritten;
  for (const std::string& argument : converter::RewriteArguments(arguments, converter::ProbeStart))
    rewritten << QString::fromStdString(argument);
  QProcess ffmpeg;
  ffmpeg.start(testing_support::SystemFfmpeg(), rewritten);
  ffmpeg.waitForFinished(120000);
  return ReadAll(picture);
}

struct Source {
  const char* name;
  ClipOptions clip;
  const char* extension;
  const char* start;
};

void PrintTo(const Source& source, std::ostream* os) { *os << source.name; }

const Source kSources[] = {
    // Reordered frames, a seek before the input to a keyframe far back.
    {"Mpeg2BFrames",
     BarcodeClip(
         16, 160, 120, 30,
         {"-c:v", "mpeg2video", "-q:v", "2", "-bf", "2", "-g", "300", "-c:a", "mp2", "-f", "vob"}),
     ".mpg", "7.77"},
    // Pixels that are not square: the picture is scaled to 16:9.
    {"PalDvd16By9",
     BarcodeClip(8, 720, 576, 25, {"-target", "pal-dvd", "-b:v", "4M", "-aspect", "16:9"}), ".vob",
     "6.1"},
    // Decoded from the beginning, on the decoding times.
    {"AviMpeg4BFramesXvidTagged",
     BarcodeClip(8, 160, 120, 30, {"-c:v", "mpeg4", "-vtag", "XVID", "-bf", "2", "-c:a", "mp3"}),
     ".avi", "2.3"},
};

class FramePicture : public ::testing::TestWithParam<Source> {
 protected:
  testing_support::TempFolder folder;
};

TEST_P(FramePicture, IsFfmpegsPictureMadeWithoutStartingFfmpeg) {
  const Source& s = GetParam();
  const QString source = folder(QString("source clip") + s.extension);
  QString makerLog;
  ASSERT_TRUE(testing_support::MakeClip(source, s.clip, &makerLog)) << makerLog.toStdString();
  const QString picture = folder("thumb.jpg");

  const RunResult run = RunFront(ThumbnailLine(source, s.start, picture), "/nonexistent/ffmpeg");
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  const QByteArray ours = ReadAll(picture);
  ASSERT_FALSE(ours.isEmpty());
  EXPECT_EQ(testing_support::ReadFrameBarcode(picture),
            testing_support::FirstFrameAtOrAfter(source, QString(s.start).toDouble()));
  QFile::remove(picture);
  EXPECT_TRUE(ours == FfmpegPicture(ThumbnailLine(source, s.start, picture), picture));
  // No work file of the write stays beside the picture.
  EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Sources, FramePicture, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

class FramePictureFallback : public ::testing::Test {
 protected:
  testing_support::TempFolder folder;
};

// DV frames are interlaced: the picture goes through ffmpeg's deinterlacer,
// so ffmpeg makes it.
TEST_F(FramePictureFallback, SourceTheFrontDoesNotTakeGetsItsPictureFromFfmpeg) {
  const QString source = folder("dv.avi");
  QString makerLog;
  ASSERT_TRUE(testing_support::MakeClip(source,
                                        BarcodeClip(3, 720, 576, 25,
                                                    {"-c:v", "dvvideo", "-pix_fmt", "yuv420p",
                                                     "-aspect", "4:3", "-c:a", "pcm_s16le"}),
                                        &makerLog))
      << makerLog.toStdString();
  const QString picture = folder("thumb.jpg");
  const QStringList line = ThumbnailLine(source, "1.5", picture);

  EXPECT_EQ(RunFront(line, "/nonexistent/ffmpeg").exitCode, 127);
  EXPECT_FALSE(QFile::exists(picture));

  const RunResult run = RunFront(line, testing_support::SystemFfmpeg().toUtf8());
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  EXPECT_EQ(QImage(picture).size(), QSize(768, 576));
  EXPECT_EQ(testing_support::ReadFrameBarcode(picture),
            testing_support::FirstFrameAtOrAfter(source, 1.5));
}

// The picture cannot be written whole (a file size limit of 1 KiB): the
// front fails, and what stood under the picture's name before, if anything,
// is still there as it was; no part of the new picture is left in the folder.
TEST_F(FramePictureFallback, FailedWriteLeavesNothingUnderThePicturesName) {
  const QString source = folder("clip.mpg");
  ASSERT_TRUE(testing_support::MakeClip(source, {.seconds = 3.0, .width = 320, .height = 240}));
  for (const QByteArray& before : {QByteArray(), QByteArray("an older picture")}) {
    SCOPED_TRACE(before.toStdString());
    const QString pictures = folder.MakeFolder(before.isEmpty() ? "new" : "old");
    const QString picture = pictures + "/thumb.jpg";
    if (!before.isEmpty()) folder.Touch(QDir(folder.Path()).relativeFilePath(picture), before);

    QStringList script = {"-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" \"$@\"",
                          testing_support::ConverterFrontPath()};
    const testing_support::ScopedEnvironment environment("LOOM_FFMPEG", "/nonexistent/ffmpeg");
    QProcess front;
    front.start("/bin/sh", script + ThumbnailLine(source, "1", picture));
    ASSERT_TRUE(front.waitForFinished(60000));
    EXPECT_EQ(front.exitCode(), 1) << front.readAllStandardError().toStdString();
    EXPECT_EQ(ReadAll(picture), before);
    EXPECT_EQ(QDir(pictures).entryList(QDir::Files).size(), before.isEmpty() ? 0 : 1);
  }
}

// Only the line the front writes for a thumbnail is made in-process; any
// other option, or a line whose parts it cannot read, goes to ffmpeg.
TEST(FramePictureLine, ReadsOnlyTheThumbnailShape) {
  const std::vector<std::string> line = {
      "-y",       "-copyts", "-ss",
      "4.5",      "-i",      "in.mpg",
      "-map",     "0:v:0?",  "-map",
      "0:a:0?",   "-ss",     "7.7695",
      "-vframes", "1",       "-an",
      "-vcodec",  "mjpeg",   "-f",
      "mjpeg",    "-vf",     "yadif=deint=interlaced,scale=round(iw*sar):ih,setsar=1",
      "out.jpg"};
  const std::optional<converter::FramePictureLine> read = converter::ReadFramePictureLine(line);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->source, "in.mpg");
  EXPECT_EQ(read->seekMicroseconds, 4500000);
  EXPECT_EQ(read->startMicroseconds, 7769500);
  EXPECT_EQ(read->quality, std::nullopt);
  EXPECT_EQ(read->output, "out.jpg");

  std::vector<std::string> withQuality = line;
  withQuality.insert(withQuality.end() - 1, {"-q:v", "2"});
  EXPECT_EQ(converter::ReadFramePictureLine(withQuality)->quality, 2.0);

  const auto replaced = [&](std::size_t index, const char* value) {
    std::vector<std::string> changed = line;
    changed[index] = value;
    return changed;
  };
  std::vector<std::string> sized = line;
  sized.insert(sized.end() - 1, {"-s", "64x48"});
  const std::vector<std::string> declined[] = {
      replaced(1, "-nostdin"),      // no kept time stamps
      replaced(3, "1:30"),          // a time the rewrite does not write
      replaced(13, "2"),            // two frames
      replaced(20, "scale=64:48"),  // other filters
      replaced(21, "-"),            // standard output
      replaced(21, "pipe:1"),       // a protocol
      sized,
      std::vector<std::string>(line.begin(), line.end() - 1),  // no output
  };
  for (const std::vector<std::string>& other : declined)
    EXPECT_FALSE(converter::ReadFramePictureLine(other)) << ::testing::PrintToString(other);
}

}  // namespace
