// The thumbnail of a candidate: its size and place on the white square, the
// converter's command lines, and the extraction of the frame through a
// stand-in converter that writes what the test says.
#include "cliploom/core/Thumbnail.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include "cliploom/core/AreaResample.h"
#include "cliploom/core/ZoMovieUtility.h"
#include "tests/support/Converters.h"
#include "tests/support/TempFolder.h"

namespace {

using cliploom::TzoMovieUtility;
using testing_support::ScopedEnvironment;

// Exact comparison with pure white; any scaled pixel fails it.
bool RowIsWhite(const QImage& image, int y) {
  for (int x = 0; x < image.width(); ++x)
    if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
  return true;
}

bool ColumnIsWhite(const QImage& image, int x) {
  for (int y = 0; y < image.height(); ++y)
    if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
  return true;
}

// The rectangle of the box that is not white.
QRect PictureIn(const QImage& box) {
  // An all-white box leaves top past bottom, so the rectangle returned is invalid.
  int top = 0, bottom = box.height() - 1, left = 0, right = box.width() - 1;
  while (top <= bottom && RowIsWhite(box, top)) ++top;
  while (bottom >= top && RowIsWhite(box, bottom)) --bottom;
  while (left <= right && ColumnIsWhite(box, left)) ++left;
  while (right >= left && ColumnIsWhite(box, right)) --right;
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage Filled(QSize size, QRgb colour) {
  QImage frame(size, QImage::Format_RGB32);
  frame.fill(colour);
  return frame;
}

TEST(Thumbnail, FrameIsFittedAndPlacedOnTheWhiteSquare) {
  struct Row {
    QSize frame;
    QRect placed;
  };
  const Row rows[] = {
      {{720, 480}, {0, 11, 64, 43}},  // 11 white rows above, 10 below
      {{640, 480}, {0, 8, 64, 48}},  {{320, 240}, {0, 8, 64, 48}},
      {{352, 240}, {0, 10, 64, 44}}, {{480, 720}, {11, 0, 43, 64}},
      {{300, 300}, {0, 0, 64, 64}},  {{128, 97}, {0, 8, 64, 48}},  // 48.5 goes to the even 48
      {{128, 99}, {0, 7, 64, 50}},                                 // 49.5 goes to the even 50
      {{32, 24}, {0, 8, 64, 48}},                                  // enlarged to fit
      {{120, 160}, {8, 0, 48, 64}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.frame.width() << "x" << row.frame.height());
    EXPECT_EQ(cliploom::FittedThumbnailSize(row.frame, {64, 64}), row.placed.size());
    // The box is 64x64 at 24 bits per pixel, with the green frame placed inside white.
    const QImage box = cliploom::ThumbnailOnWhite(Filled(row.frame, qRgb(10, 200, 30)), {64, 64});
    ASSERT_EQ(box.size(), QSize(64, 64));
    EXPECT_EQ(box.depth(), 24);
    EXPECT_EQ(PictureIn(box), row.placed);
    EXPECT_EQ(box.pixel(row.placed.center()), qRgb(10, 200, 30));
  }
  // A null frame cannot be resampled and throws.
  EXPECT_THROW(cliploom::ThumbnailOnWhite(QImage(), {64, 64}), cliploom::ResampleError);
}

TEST(TzoMovieUtility, BuildsBothOneFrameCommandLinesByteForByte) {
  // The work folder gets a trailing slash added.
  const TzoMovieUtility utility("lib/ffmpeg", "/work");
  EXPECT_EQ(utility.WorkDir, "/work/");
  // Without the flag, -ss follows the input; with it, -ss comes before -i, the second form used on
  // retry.
  EXPECT_EQ(
      utility.BuildThumbnailCommand("/v/a.mpg", false, 12.5),
      R"(lib/ffmpeg -y -i "/v/a.mpg" -ss 12.5 -vframes 1 -an -vcodec mjpeg -f mjpeg "/work/thumb.jpg")");
  EXPECT_EQ(
      utility.BuildThumbnailCommand("/v/a.mpg", true, 12.5),
      R"(lib/ffmpeg -y  -ss 12.5 -vframes 1 -i "/v/a.mpg" -an -vcodec mjpeg -f mjpeg "/work/thumb.jpg")");
  // Marks are whole milliseconds divided by 1000.
  const std::pair<int, const char*> starts[] = {
      {0, " -ss 0 "}, {1033, " -ss 1.033 "}, {4100, " -ss 4.1 "}, {7199999, " -ss 7199.999 "}};
  for (const auto& [ms, piece] : starts) {
    EXPECT_TRUE(utility.BuildThumbnailCommand("/v/a.mpg", false, ms / 1000.0).contains(piece))
        << ms;
  }
}

// The argument lists of the fake's runs, one a run.
QList<QStringList> Runs(const QString& log) {
  // Each log line is one run, its arguments separated by NUL bytes; the forms below start at -y,
  // so the program path is not among them.
  QFile file(log);
  file.open(QIODevice::ReadOnly);
  QList<QStringList> runs;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.isEmpty()) continue;
    QStringList arguments;
    for (const QByteArray& argument : line.split('\0'))
      if (!argument.isEmpty()) arguments << QString::fromUtf8(argument);
    runs << arguments;
  }
  return runs;
}

class Extraction : public ::testing::Test {
 protected:
  Extraction() {
    // The converter path "lib/ffmpeg" is looked up under programs, where the fake is installed.
    testing_support::InstallFakeConverter(programs.Path());
    utility.SetConverterFolder(programs.Path());
  }

  // Runs an extraction under `script` (with each run's arguments logged).
  void Extract(const QByteArray& script) {
    // The script's first line names the log file the fake appends to.
    const ScopedEnvironment environment("FAKE_CONVERTER_SCRIPT",
                                        "log:" + log.toUtf8() + "\n" + script);
    utility.GetThumbnail(source, frame, 2.5);
  }

  testing_support::TempFolder programs;
  testing_support::TempFolder work;
  const QString log = work("runs.log");
  const QString source = work("a \"b\" clip.mpg");
  TzoMovieUtility utility{"lib/ffmpeg", work.Path()};
  QImage frame;
};

// The empty strings mark the input slot and the work file, which Form fills.
const QStringList kFirstForm = {"-y",  "-i",      "",      "-ss", "2.5",   "-vframes", "1",
                                "-an", "-vcodec", "mjpeg", "-f",  "mjpeg", ""};
const QStringList kSecondForm = {"-y",  "-ss",     "2.5",   "-vframes", "1",     "-i", "",
                                 "-an", "-vcodec", "mjpeg", "-f",       "mjpeg", ""};

QStringList Form(QStringList form, const QString& source, const QString& workFile) {
  // indexOf finds the first empty string, the input in both forms; the work file is always last.
  form[form.indexOf("")] = source;
  form.last() = workFile;
  return form;
}

TEST_F(Extraction, ReadsTheFrameAtItsOwnSizeAndLeavesNoWorkFile) {
  // A work file left by an earlier run is never read as this one's frame.
  work.Touch("thumb.jpg", "left over");
  Extract(testing_support::FakeJpegStep({72, 48}, qRgb(0, 0, 255)));
  EXPECT_EQ(frame.size(), QSize(72, 48));
  EXPECT_GT(qBlue(frame.pixel(36, 24)), 240);
  EXPECT_LT(qRed(frame.pixel(36, 24)), 15);
  EXPECT_EQ(Runs(log), QList<QStringList>({Form(kFirstForm, source, utility.WorkFile())}));
  EXPECT_FALSE(QFile::exists(utility.WorkFile()));
}

TEST_F(Extraction, AnEmptyWorkFileIsTriedOnceMoreWithTheTimeBeforeTheInput) {
  // The first run writes an empty work file, which makes GetThumbnail run again with the time
  // before the input.
  Extract("write:\nat:2:-ss\n" + testing_support::FakeJpegStep({40, 30}, qRgb(255, 0, 0)));
  EXPECT_EQ(frame.size(), QSize(40, 30));
  EXPECT_EQ(Runs(log), QList<QStringList>({Form(kFirstForm, source, utility.WorkFile()),
                                           Form(kSecondForm, source, utility.WorkFile())}));
  EXPECT_FALSE(QFile::exists(utility.WorkFile()));

  // Still empty after the second run: an error, and no third run.
  QFile::remove(log);
  // A second empty file throws ThumbnailError and ends the attempts at two runs.
  EXPECT_THROW(Extract("write:"), cliploom::ThumbnailError);
  EXPECT_EQ(Runs(log).size(), 2);
  EXPECT_FALSE(QFile::exists(utility.WorkFile()));
}

TEST_F(Extraction, NoFrameWrittenGivesAnEmptyPictureAndABadOneAnError) {
  // The frame is filled first, so a null frame afterwards shows it was cleared.
  frame = Filled({8, 8}, qRgb(1, 2, 3));
  // A run that writes nothing gives a null frame with one run and no exception.
  Extract("exit:1");
  EXPECT_TRUE(frame.isNull());
  EXPECT_EQ(Runs(log).size(), 1);

  EXPECT_THROW(Extract("write:not a picture"), cliploom::ThumbnailError);
  EXPECT_EQ(Runs(log).size(), 2) << "a file with bytes in it is not tried again";
  EXPECT_FALSE(QFile::exists(utility.WorkFile()));

  // ComposeThumbnail with no frame to draw throws ResampleError before touching the box.
  QImage box(64, 64, QImage::Format_BGR888);
  box.fill(Qt::black);
  const ScopedEnvironment environment("FAKE_CONVERTER_SCRIPT", "exit:1");
  EXPECT_THROW(cliploom::ComposeThumbnail(utility, box, source, 1), cliploom::ResampleError);
  EXPECT_EQ(box.pixel(0, 0), qRgb(0, 0, 0)) << "the target is left as it was";
}

TEST_F(Extraction, AMissingConverterIsReportedAndGivesNoFrame) {
  QFile::remove(programs("lib/ffmpeg"));
  QSignalSpy failed(&utility, &TzoMovieUtility::StartFailed);
  // The missing program is reported through StartFailed with the command line plus " doesn't
  // exist.", not by throwing.
  utility.GetThumbnail(source, frame, 0);
  EXPECT_TRUE(frame.isNull());
  ASSERT_EQ(failed.size(), 1);
  EXPECT_EQ(failed[0][0].toString(),
            utility.BuildThumbnailCommand(source, false, 0) + " doesn't exist.");
}

}  // namespace
