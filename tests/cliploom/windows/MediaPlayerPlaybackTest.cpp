// The player on the real libmpv device with clips made at test time.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <map>

#include "cliploom/core/PreviewFit.h"
#include "cliploom/core/ZoMediaPlayer.h"
#include "platform/media/MpvDevice.h"
#include "platform/ui/VideoView.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

using cliploom::TZoMediaPlayer;
using testing_support::ClipOptions;

// One frame at 25 frames a second is 1000 / 25 = 40 ms, the tolerance used for lengths and seeks.
constexpr int kFrameMs = 40;  // every clip runs at 25 frames a second

// Output options handed to MakeClip for MPEG-1 video with MP2 audio in an MPEG program stream.
const QStringList kMpeg1 = {"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg"};

// One kind of test clip. The name suffixes the test, file is the name inside the shared clip
// folder, and options describe how the clip is made.
struct ClipKind {
  const char* name;
  const char* file;
  ClipOptions options;
};

// The gop clip asks for a keyframe every 50 frames, 50 / 25 = 2 seconds apart, with B-frames, so
// most seek targets fall between keyframes. OddName puts quotes, spaces and non-ASCII text in the
// path.
const ClipKind kClips[] = {
    {"Mpeg1ProgramStream", "clip.mpg", {.seconds = 6, .outputOptions = kMpeg1}},
    {"Wmv", "clip.wmv", {.seconds = 6, .outputOptions = {"-c:v", "wmv2", "-c:a", "wmav2"}}},
    {"Avi", "clip.avi", {.seconds = 6, .outputOptions = {"-c:v", "mpeg4", "-c:a", "mp2"}}},
    {"Portrait",
     "portrait.mpg",
     {.seconds = 6, .width = 120, .height = 160, .outputOptions = kMpeg1}},
    {"KeyframesTwoSecondsApart",
     "gop.mpg",
     {.seconds = 8, .outputOptions = QStringList{"-g", "50", "-bf", "2"} + kMpeg1}},
    {"OddName", "a \"b\" 動画 c.mpg", {.seconds = 6, .outputOptions = kMpeg1}},
};

// Lets googletest print a parameter by its name rather than as raw bytes.
void PrintTo(const ClipKind& kind, std::ostream* out) { *out << kind.name; }

// Clips are made once per test process, on first use.
QString Clip(const ClipKind& kind) {
  // Both statics live until the process ends, so later tests reuse files made by earlier ones.
  static testing_support::TempFolder folder;
  static std::map<QString, QString> made;
  const QString path = folder(QString::fromUtf8(kind.file));
  // The map is keyed by path. A failed MakeClip is still recorded, so the clip is not made again
  // and later tests use whatever was written.
  if (!made.count(path)) {
    QString log;
    EXPECT_TRUE(testing_support::MakeClip(path, kind.options, &log)) << log.toStdString();
    made[path] = path;
  }
  return path;
}

// Audio is turned off so playback makes no sound, and the device type is set before any open.
std::unique_ptr<TZoMediaPlayer> SilentPlayer() {
  auto player = std::make_unique<TZoMediaPlayer>(
      std::make_unique<platform::MpvDevice>(platform::MpvDevice::Options{.audio = false}));
  player->SetDeviceType(cliploom::dtMpegVideo);
  return player;
}

class PlayerOnClip : public ::testing::TestWithParam<ClipKind> {};

TEST_P(PlayerOnClip, OpensWithProbedLengthAndSeeksExactly) {
  const QString clip = Clip(GetParam());
  auto player = SilentPlayer();
  player->SetFileName(clip);
  player->Open();
  // Switches to milliseconds after the open; every comparison below reads length and position in
  // milliseconds.
  player->SetTimeFormat(cliploom::tfMilliseconds);

  // The probe gives seconds, scaled here to milliseconds to compare with the player's length
  // within one frame.
  const double probed = testing_support::Probe(clip, "format=duration").toDouble() * 1000;
  EXPECT_NEAR(player->Length(), probed, kFrameMs);
  // The display rectangle is the stored picture size from the clip's options, at origin 0,0.
  EXPECT_EQ(player->DisplayRect(),
            QRect(0, 0, GetParam().options.width, GetParam().options.height));

  // Targets go forward, back, then forward again. Each seek must land within one frame and leave
  // the player stopped, so seeking does not start playback.
  for (const int target : {3456, 1000, 5020}) {
    player->SetPosition(target);
    EXPECT_NEAR(player->Position(), target, kFrameMs) << "seek to " << target;
    EXPECT_EQ(player->Mode(), cliploom::mpStopped);
  }
}

INSTANTIATE_TEST_SUITE_P(Clips, PlayerOnClip, ::testing::ValuesIn(kClips),
                         [](const auto& info) { return std::string(info.param.name); });

// Seeks to 1 s, plays until past 1.3 s, then stops; seeking to the stop position must land within
// a frame of it.
TEST(PlayerOnMpv, PlayAfterSeekAdvancesAndStopHolds) {
  auto player = SilentPlayer();
  player->SetFileName(Clip(kClips[0]));
  player->Open();
  player->SetPosition(1000);
  player->Play();
  EXPECT_EQ(player->Mode(), cliploom::mpPlaying);
  ASSERT_TRUE(testing_support::WaitUntil([&] { return player->Position() > 1300; }));
  player->Stop();
  EXPECT_EQ(player->Mode(), cliploom::mpStopped);
  const int stoppedAt = player->Position();
  player->SetPosition(stoppedAt);
  EXPECT_NEAR(player->Position(), stoppedAt, kFrameMs);
}

TEST(PlayerOnMpv, PlayAtTheVeryEndStartsAgainFromZero) {
  auto player = SilentPlayer();
  player->SetFileName(Clip(kClips[1]));
  player->Open();
  player->SetPosition(player->Length() + 5000);  // clamped to the end
  // Within three frames of the length counts as being at the end.
  EXPECT_GT(player->Position(), player->Length() - 3 * kFrameMs);
  // Playing from the end restarts at the start: the position is below 500 ms right after, then
  // rises past 300 ms while still playing.
  player->Play();
  EXPECT_LT(player->Position(), 500);
  ASSERT_TRUE(testing_support::WaitUntil([&] { return player->Position() > 300; }));
  EXPECT_EQ(player->Mode(), cliploom::mpPlaying);
}

TEST(PlayerOnMpv, PlaysToTheEndAndReportsStopped) {
  auto player = SilentPlayer();
  player->SetFileName(Clip(kClips[0]));
  player->Open();
  // Starting half a second before the end, the player must stop by itself when it reaches the end.
  player->SetPosition(player->Length() - 500);
  player->Play();
  ASSERT_TRUE(testing_support::WaitUntil([&] { return player->Mode() == cliploom::mpStopped; }));
  EXPECT_GT(player->Position(), player->Length() - 3 * kFrameMs);
}

TEST(PlayerOnMpv, UnplayableFilesRaiseWithTextAndLeaveThePlayerUsable) {
  testing_support::TempFolder folder;
  QByteArray noise(64 * 1024, '\0');
  // Fills the buffer with a fixed pattern computed from the index, so the noise file is identical
  // on each run.
  for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  // Five unopenable inputs: noise, text, an empty file, a missing path, and a folder with a video
  // name.
  const QString bad[] = {
      folder.Touch("noise.mpg", noise),
      folder.Touch("text.avi", "This is a plain text file, not a video.\n"),
      folder.Touch("empty.wmv"),
      folder("missing.mpg"),
      folder.MakeFolder("folder.avi"),
  };
  auto player = SilentPlayer();
  for (const QString& path : bad) {
    player->SetFileName(path);
    // Open must throw EMCIDeviceError with a message; returning normally fails the test.
    try {
      player->Open();
      ADD_FAILURE() << "opened " << path.toStdString();
    } catch (const cliploom::EMCIDeviceError& error) {
      EXPECT_FALSE(error.Message().isEmpty());
    }
    // After each failure the player is not ready at position 0, and Stop throws as well.
    EXPECT_EQ(player->Mode(), cliploom::mpNotReady) << path.toStdString();
    EXPECT_EQ(player->Position(), 0);
    EXPECT_THROW(player->Stop(), cliploom::EMCIDeviceError);
  }
  // The same player then opens a good clip, showing the failures left it usable; Close returns it
  // to not ready at 0.
  player->SetFileName(Clip(kClips[0]));
  player->Open();
  EXPECT_EQ(player->Mode(), cliploom::mpStopped);
  player->Close();
  EXPECT_EQ(player->Mode(), cliploom::mpNotReady);
  EXPECT_EQ(player->Position(), 0);
}

// Share of sampled pixels in `area` that are plainly coloured (not grey).
double ColouredShare(const QImage& image, const QRect& area) {
  int coloured = 0;
  int total = 0;
  // Samples every fourth pixel in each direction. A pixel with HSV saturation above 100 of 255
  // counts as coloured, and an empty area gives 0 rather than dividing by zero.
  for (int y = area.top(); y <= area.bottom(); y += 4) {
    for (int x = area.left(); x <= area.right(); x += 4) {
      ++total;
      if (QColor(image.pixel(x, y)).hsvSaturation() > 100) ++coloured;
    }
  }
  return total ? double(coloured) / total : 0;
}

bool AllBlack(const QImage& image, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      // A value up to 8 of 255 still counts as black, allowing for slight noise.
      if (QColor(image.pixel(x, y)).value() > 8) return false;
    }
  }
  return true;
}

// Pictures whose pixels are not square (DV, DVD, VCD) fill the 320 x 240
// panel at 4:3 and get 320 x 180 at 16:9, as they are shown, not as stored.
struct ShapedClip {
  const char* name;
  ClipOptions options;
  // The rectangle FittedPreviewRect must return for the player's display rect in a 320 x 240
  // panel.
  QRect fitted;
};

void PrintTo(const ShapedClip& clip, std::ostream* out) { *out << clip.name; }

// DV video with 16-bit PCM audio in an AVI container.
const QStringList kDv = {"-c:v", "dvvideo",   "-pix_fmt", "yuv420p",
                         "-c:a", "pcm_s16le", "-f",       "avi"};
const QStringList kDvd = {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"};

class PlayerShape : public ::testing::TestWithParam<ShapedClip> {};

TEST_P(PlayerShape, DisplayRectIsThePictureAtItsDisplayShape) {
  testing_support::TempFolder folder;
  // The name has no extension, so opening cannot rely on the suffix.
  const QString clip = folder("shaped");
  QString log;
  ASSERT_TRUE(testing_support::MakeClip(clip, GetParam().options, &log)) << log.toStdString();
  auto player = SilentPlayer();
  player->SetFileName(clip);
  player->Open();
  // For example, 16:9 fits as 320 x 180, centred at y = (240 - 180) / 2 = 30, and VcdSize's 238
  // rows sit at y = (240 - 238) / 2 = 1.
  EXPECT_EQ(cliploom::FittedPreviewRect(player->DisplayRect(), QSize(320, 240)), GetParam().fitted)
      << "display rect " << player->DisplayRect().width() << "x" << player->DisplayRect().height();
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PlayerShape,
    ::testing::Values(ShapedClip{"Dv4to3",
                                 {.seconds = 1,
                                  .width = 720,
                                  .height = 576,
                                  .outputOptions = kDv + QStringList{"-aspect", "4:3"}},
                                 QRect(0, 0, 320, 240)},
                      ShapedClip{"Dv16to9",
                                 {.seconds = 1,
                                  .width = 720,
                                  .height = 576,
                                  .outputOptions = kDv + QStringList{"-aspect", "16:9"}},
                                 QRect(0, 30, 320, 180)},
                      ShapedClip{"Mpeg2Dvd4to3",
                                 {.seconds = 1,
                                  .width = 720,
                                  .height = 480,
                                  .outputOptions = kDvd + QStringList{"-aspect", "4:3"}},
                                 QRect(0, 0, 320, 240)},
                      ShapedClip{"Mpeg2Dvd16to9",
                                 {.seconds = 1,
                                  .width = 720,
                                  .height = 480,
                                  .outputOptions = kDvd + QStringList{"-aspect", "16:9"}},
                                 QRect(0, 30, 320, 180)},
                      ShapedClip{"VcdSize",
                                 {.seconds = 1,
                                  .width = 352,
                                  .height = 240,
                                  .outputOptions = kMpeg1 + QStringList{"-aspect", "4:3"}},
                                 // MPEG-1 stores the pixel shape as one of the codes of its table,
                                 // a hair off 4:3: 352 x 262 as shown.
                                 QRect(0, 1, 320, 238)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerOnMpv, PanelShowsThePictureInsideTheRectangleAndBlackAround) {
  platform::VideoView panel;
  panel.resize(320, 240);
  auto player = SilentPlayer();
  player->SetDisplay(&panel);
  player->SetFileName(Clip(kClips[3]));  // 120 x 160
  player->Open();
  // The 120 x 160 picture scaled to the 240 panel height is 120 * 240 / 160 = 180 wide, centred at
  // x = (320 - 180) / 2 = 70.
  const QRect picture(70, 0, 180, 240);
  player->SetDisplayRect(picture);
  QImage shot;
  // Grabs again until more than 30% of the inset area is coloured; the 4 pixel inset keeps edge
  // blending out of the count.
  ASSERT_TRUE(testing_support::WaitUntil([&] {
    shot = panel.grab().toImage();
    return ColouredShare(shot, picture.adjusted(4, 4, -4, -4)) > 0.3;
  })) << "coloured share "
      << ColouredShare(shot, picture);
  // The 70 pixel bands left and right of the picture must be black.
  EXPECT_TRUE(AllBlack(shot, QRect(0, 0, 70, 240)));
  EXPECT_TRUE(AllBlack(shot, QRect(250, 0, 70, 240)));
}

}  // namespace
