/*
 * Drives the media player over a scripted device whose shared state records each device call as a
 * text line and holds the open error, error text, source size, end flag and position the device
 * reports. Each test makes a player call and then checks the recorded calls, the player's readings
 * or the message of the thrown EMCIDeviceError.
 */
#include "cliploom/core/ZoMediaPlayer.h"

#include <gtest/gtest.h>

#include <QObject>

#include "tests/support/FakeMediaDevice.h"

namespace {

using cliploom::EMCIDeviceError;
using cliploom::TZoMediaPlayer;
using testing_support::FakeDisplay;
using testing_support::FakeMediaDevice;

class ZoMediaPlayerLogic : public ::testing::Test {
 protected:
  // The device state is declared before the player, so it is built first and destroyed after the
  // player.
  FakeMediaDevice::State device;
  TZoMediaPlayer player{std::make_unique<FakeMediaDevice>(device)};

  // Clears the recorded calls after opening, so each test sees only the calls its own actions
  // make.
  void OpenFile(const QString& name = "/clips/a.mpg") {
    player.SetFileName(name);
    player.Open();
    device.calls.clear();
  }
};

// Returns the message of a thrown EMCIDeviceError, or an empty string when nothing is thrown, so
// checking for a message fails when no error is raised.
QString ThrownText(const std::function<void()>& action) {
  try {
    action();
  } catch (const EMCIDeviceError& error) {
    return error.Message();
  }
  return QString();
}

TEST_F(ZoMediaPlayerLogic, ClosedPlayerReadsZeroAndRefusesCommands) {
  EXPECT_EQ(player.Position(), 0);
  EXPECT_EQ(player.Mode(), cliploom::mpNotReady);
  EXPECT_TRUE(player.DisplayRect().isNull());
  const QString noDevice = QStringLiteral("MCI デバイスがありません");
  EXPECT_EQ(ThrownText([&] { player.Stop(); }), noDevice);
  EXPECT_EQ(ThrownText([&] { player.Play(); }), noDevice);
  EXPECT_EQ(ThrownText([&] { player.SetPosition(100); }), noDevice);
  EXPECT_EQ(ThrownText([&] { (void)player.Length(); }), noDevice);
  // Close and SetDisplayRect on a closed player must make no device calls at all.
  player.Close();
  player.SetDisplayRect(QRect(0, 0, 10, 10));
  EXPECT_TRUE(device.calls.isEmpty()) << device.calls.join(", ").toStdString();
}

TEST_F(ZoMediaPlayerLogic, FailedOpenThrowsDeviceTextAndStaysClosed) {
  OpenFile("/clips/first.mpg");
  device.openError = -17;
  device.errorText = "unrecognized file format";
  player.SetFileName("/clips/broken.avi");
  EXPECT_EQ(ThrownText([&] { player.Open(); }), "unrecognized file format");
  // Opening while a file is open closes the device first, and the failed open leaves the error
  // code set and the player not ready.
  EXPECT_EQ(device.calls, QStringList({"Close", "Open /clips/broken.avi"}));
  EXPECT_EQ(player.Error(), -17);
  EXPECT_EQ(player.Mode(), cliploom::mpNotReady);
  EXPECT_EQ(ThrownText([&] { player.Stop(); }), QStringLiteral("MCI デバイスがありません"));
}

TEST_F(ZoMediaPlayerLogic, ErrorWithoutTextReadsUnknown) {
  // An error code that comes with no text reads as the player's unknown-cause message.
  device.openError = 99;
  device.errorText.clear();
  player.SetFileName("/clips/x.wmv");
  EXPECT_EQ(ThrownText([&] { player.Open(); }), QStringLiteral("原因不明のエラー"));
}

TEST_F(ZoMediaPlayerLogic, OpenWritesDeviceAndElementDebugLines) {
  // The list is static because qInstallMessageHandler takes a plain function pointer, so the
  // lambda cannot capture anything.
  static QStringList lines;
  lines.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (QByteArray(context.category) == "cliploom.mediaplayer") lines << text;
      });
  player.SetDeviceType(cliploom::dtMpegVideo);
  OpenFile("/clips/a b.mpg");
  // The previous handler is put back before the checks, so a failed check does not leave the
  // capture installed.
  qInstallMessageHandler(previous);
  EXPECT_EQ(lines,
            QStringList({"DeviceName:MPEGVideo", "lpstrElementName:/clips/a b.mpg", "done"}));
}

TEST_F(ZoMediaPlayerLogic, PlayRewindsOnlyAtTheEndWithAutoRewind) {
  struct Row {
    bool autoRewind;
    bool atEnd;
    QStringList calls;
  };
  // The device seeks to 0 before playing only when auto rewind is on and the clip is at its end.
  const Row rows[] = {
      {true, true, {"Seek 0", "Play"}},
      {true, false, {"Play"}},
      {false, true, {"Play"}},
  };
  OpenFile();
  for (const Row& row : rows) {
    device.calls.clear();
    player.SetAutoRewind(row.autoRewind);
    device.atEnd = row.atEnd;
    player.Play();
    EXPECT_EQ(device.calls, row.calls) << row.autoRewind << row.atEnd;
    EXPECT_EQ(player.Mode(), cliploom::mpPlaying);
  }
}

TEST_F(ZoMediaPlayerLogic, DisplaySetBeforeOpenIsAttachedAtOpen) {
  FakeDisplay panel;
  player.SetDisplay(&panel);
  // Setting a display on a closed player makes no call; the device gets it at the next open.
  EXPECT_TRUE(device.calls.isEmpty());
  OpenFile();
  EXPECT_EQ(device.display, &panel);
  EXPECT_EQ(player.Display(), &panel);
}

TEST_F(ZoMediaPlayerLogic, DisplayDestroyedWhileOpenIsDetached) {
  auto panel = std::make_unique<FakeDisplay>();
  player.SetDisplay(panel.get());
  OpenFile();
  // Destroying the display while open makes the device detach it, and the player then reports no
  // display.
  panel.reset();
  EXPECT_EQ(device.calls, QStringList({"Detach"}));
  EXPECT_EQ(player.Display(), nullptr);
}

TEST_F(ZoMediaPlayerLogic, DisplayRectIsLeftTopWidthHeightAndZeroSizeKeepsSourceSize) {
  device.source = QSize(720, 480);
  OpenFile();
  EXPECT_EQ(player.DisplayRect(), QRect(0, 0, 720, 480));
  player.SetDisplayRect(QRect(0, 13, 320, 213));
  // A zero-size rectangle keeps its left and top but takes the source's 720x480 size.
  player.SetDisplayRect(QRect(5, 6, 0, 0));
  EXPECT_EQ(device.calls, QStringList({"Destination 0,13 320x213", "Destination 5,6 720x480"}));
}

TEST_F(ZoMediaPlayerLogic, ClipWithoutVideoHasNoDisplayRect) {
  // An empty source size stands for a clip with no picture, which leaves the display rectangle
  // null.
  device.source = QSize();
  OpenFile("/clips/sound.mpg");
  EXPECT_TRUE(player.DisplayRect().isNull());
}

}  // namespace
