// The preview's transport, track bar, keys and cut marks, and adding the
// marked range, over a fake device and the fake converter.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QMoveEvent>
#include <QTest>
#include <QTimer>

#include "platform/ui/PictureButton.h"
#include "platform/ui/TrackBar.h"
#include "tests/cliploom/windows/FakeEditor.h"
#include "tests/support/WaitUntil.h"

namespace {

using testing_support::FakeEditor;

// The message shown when no end mark is set: the NoEnd row expects it, it is the add's refusal in
// the EndAtTheStart row, and it is what a second add gets once an accepted add has reset both
// marks to 0.
const QString kNoEnd = QStringLiteral("切り取り終了位置が設定されていません");

// A fixture that sets marks the way a user does, by placing the fake device at a position and
// clicking the matching mark button.
class CutMarking : public FakeEditor {
 protected:
  // The device position is set first because the click takes the mark from the device's current
  // position. Each mark click shows exactly one message, a confirmation or a refusal, so one is
  // scripted before the click.
  void MarkStartAt(int ms) {
    device.position = ms;
    prompts.ExpectMessage();
    window->pngBtnMarkStartPos->click();
  }
  void MarkEndAt(int ms) {
    device.position = ms;
    prompts.ExpectMessage();
    window->pngBtnMarkEndPos->click();
  }
};

// With nothing loaded, each of the ten preview buttons stops at the same prompt and does no other
// work.
TEST_F(CutMarking, EveryButtonAsksForAVideoFirst) {
  auto& w = *window;
  for (platform::PictureButton* button :
       {w.pngBtnPlayCutZone, w.pngBtnPreviewPlay, w.pngBtnPreviewStop, w.pngBtnPreviewBack,
        w.pngBtnPreviewStep, w.pngBtnMarkStartPos, w.pngBtnMarkEndPos, w.pngBtnMoveStartPos,
        w.pngBtnMoveEndPos, w.pngBtnMovCut}) {
    // One message is scripted for each click. The button's words are streamed with the check so
    // that a failure names the button.
    prompts.ExpectMessage();
    button->click();
    EXPECT_EQ(prompts.Shown().back().text, "変換元動画リストから動画を読み込んでください")
        << button->Words().toStdString();
    EXPECT_EQ(prompts.Shown().back().caption, "ClipLoom");
  }
  // No button reached the device, not even Stop, and the cut-zone timer was never started.
  EXPECT_TRUE(device.calls.isEmpty());
  EXPECT_FALSE(w.TimerPlayCutZone->isActive());
}

// A table of mark sequences, each followed by one add. Each row checks the messages, whether a
// candidate was added, and that a refused add leaves the marks untouched.
TEST_F(CutMarking, MarksAndAddsAreRefusedOrAcceptedByTheirRules) {
  struct Row {
    const char* name;
    std::vector<std::pair<char, int>> marks;  // 's' start or 'e' end, at ms
    QStringList messages;                     // the last shown, up to the add's
    bool added;
  };
  // UnderOneSecond is 5999-5000 = 999 ms and is refused, while OneSecond is exactly 1000 ms and is
  // added, so one second itself passes. In EndAtTheStart the end mark at 4000 is refused, so the
  // end stays unset and the add then shows the no-end message as well.
  const Row rows[] = {
      {"UnderOneSecond", {{'s', 5000}, {'e', 5999}}, {"切り取り範囲が1秒未満です"}, false},
      {"OneSecond", {{'s', 5000}, {'e', 6000}}, {}, true},
      {"FromTheVeryStart", {{'s', 0}, {'e', 1000}}, {}, true},
      {"NoEnd", {{'s', 3000}}, {kNoEnd}, false},
      {"StartMovedAfterTheEnd",
       {{'s', 2000}, {'e', 5000}, {'s', 7000}},
       {"切り取り開始位置が切り取り終了位置よりも大きく設定されています"},
       false},
      {"EndAtTheStart",
       {{'s', 4000}, {'e', 4000}},
       {"切り取り終了位置を切り取り開始位置よりも小さく設定することはできません", kNoEnd},
       false},
  };
  Load("/d/a.mpg");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Load("/d/a.mpg");  // fresh marks
    // Clearing leaves only this row's messages, so the tail comparison below cannot pick up texts
    // from the previous row.
    prompts.Clear();
    for (const auto& [kind, ms] : row.marks) kind == 's' ? MarkStartAt(ms) : MarkEndAt(ms);
    // The marks are read back from the window rather than from the row, so refused marks are
    // passed to the add with whatever values they kept.
    const int start = window->CutStartPos;
    const int end = window->CutEndPos;
    const int before = window->JointMovInfoManager.Count();
    // Only a refused add shows a message, so only then is an extra one scripted.
    if (!row.added) prompts.ExpectMessage();  // the add's refusal
    // The player is set running, so the check below proves the add stops it even when the add is
    // refused.
    device.playing = true;
    device.position = 2500;
    AddCandidate(start, end);
    const QStringList shown = ShownTexts();
    // Only the last messages are compared, as many as the row lists. For the added rows that list
    // is empty, and the count check below does the work.
    EXPECT_EQ(shown.mid(shown.size() - row.messages.size()), row.messages);
    EXPECT_FALSE(device.playing) << "the player stops before any check";
    EXPECT_EQ(window->JointMovInfoManager.Count(), before + (row.added ? 1 : 0));
    EXPECT_TRUE(window->TrackBarPreview->isEnabled());
    // A refused add must neither clear nor alter either mark.
    if (!row.added) {
      EXPECT_EQ(window->CutStartPos, start);
      EXPECT_EQ(window->CutEndPos, end);
    }
  }
}

// 3725400 ms is 3725.4 s, which is 1 h 2 min 5.4 s and is shown as 01:02:05, and 3730999 ms is
// shown as 01:02:10, so the seconds are cut off, not rounded. The track bar selection is also in
// whole seconds: 3725 and 3730.
TEST_F(CutMarking, MarkMessagesShowTheTimeAndTheSelection) {
  Load("/d/a.mpg");
  MarkStartAt(3725400);
  MarkEndAt(3730999);
  EXPECT_EQ(ShownTexts(), QStringList({"切り取り開始位置を[01:02:05]に設定しました",
                                       "切り取り終了位置を[01:02:10]に設定しました"}));
  EXPECT_EQ(window->CutStartPos, 3725400);
  EXPECT_EQ(window->CutEndPos, 3730999);
  EXPECT_EQ(window->TrackBarPreview->SelStart(), 3725);
  EXPECT_EQ(window->TrackBarPreview->SelEnd(), 3730);
}

TEST_F(CutMarking, AnAddResetsMarksPlayerAndThumbAndKeepsTheRangeMarkedAtTheClick) {
  Load("/d/a.mpg");
  // The selection and the thumb are made non-zero so that their reset to 0 after the add can be
  // seen.
  window->TrackBarPreview->SetSelStart(0);
  window->TrackBarPreview->SetSelEnd(1);
  window->TrackBarPreview->setValue(9);
  device.position = 9000;
  // While the converter runs, a second click does nothing and new marks do
  // not change the candidate being made.
  QTimer::singleShot(100, window.get(), [&] {
    // This runs 100 ms into the converter's 600 ms sleep, so the second click and the new marks
    // land while the first add is still waiting on the converter.
    window->pngBtnMovCut->click();
    window->CutStartPos = 7000;
    window->CutEndPos = 8000;
  });
  {
    // The script logs each run to runLog, sleeps 600 ms, then produces a 720x480 black picture as
    // the thumbnail source.
    const testing_support::ScopedEnvironment script(
        "FAKE_CONVERTER_SCRIPT", "log:" + runLog.toUtf8() + "\nsleep:600\n" +
                                     testing_support::FakeJpegStep({720, 480}, qRgb(0, 0, 0)));
    // The marks and the click sit inside the scope so that the script variable is still set while
    // the converter runs. The click returns only after the candidate is made, and the timer above
    // fires during that wait.
    window->CutStartPos = 0;
    window->CutEndPos = 1000;
    window->pngBtnMovCut->click();
  }
  ASSERT_EQ(window->JointMovInfoManager.Count(), 1);
  const cliploom::TZoJointMovInfo& added = window->JointMovInfoManager.GetJointMovInfo(0);
  EXPECT_EQ(added.FileName, "/d/a.mpg");
  // The range is the 0 to 1000 marked at the click, not the 7000 to 8000 set while the converter
  // ran.
  EXPECT_EQ(added.StartPos, 0);
  EXPECT_EQ(added.EndPos, 1000);
  EXPECT_EQ(window->ImageListTargetMov.size(), 1);
  EXPECT_EQ(window->ImageListTargetMov[0], added.Thumbnail);
  EXPECT_EQ(added.Thumbnail.size(), QSize(64, 64));
  // Scaling 720x480 to 64 wide gives a height of about 42.7, which leaves about 21 rows split
  // above and below, so rows 0 to 10 are white and the picture starts at row 11.
  EXPECT_EQ(added.Thumbnail.pixel(5, 10), qRgb(255, 255, 255)) << "720x480: 11 white rows";
  EXPECT_NE(added.Thumbnail.pixel(5, 11), qRgb(255, 255, 255));
  ASSERT_EQ(window->LVTargetMov->count(), 1);
  // The item shows the file name without its folder, then the range as hh:mm:ss on a second line.
  EXPECT_EQ(window->LVTargetMov->item(0)->text(), "a.mpg\n[00:00:00-00:00:01]");

  // One converter run, with the start written "-ss 0" after the input.
  QFile log(runLog);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QList<QByteArray> runs = log.readAll().split('\n');
  EXPECT_EQ(runs.size(), 2) << "one line a run, then the end";
  // Logged arguments are separated by NUL bytes. The literal is split after "-ss\0" because "\0"
  // directly followed by "0" would read as one escape. The 27 bytes are the 26 written plus the
  // literal's closing NUL, so "-vframes" must also end at a separator.
  EXPECT_TRUE(
      runs[0].contains(QByteArray("-i\0/d/a.mpg\0-ss\0"
                                  "0\0-vframes",
                                  27)));

  // After an accepted add, the marks, the selection and the thumb are all back at 0, and the
  // device is sought to 0.
  EXPECT_EQ(window->CutStartPos, 0);
  EXPECT_EQ(window->CutEndPos, 0);
  EXPECT_EQ(window->TrackBarPreview->SelStart(), 0);
  EXPECT_EQ(window->TrackBarPreview->SelEnd(), 0);
  EXPECT_EQ(window->TrackBarPreview->value(), 0);
  EXPECT_TRUE(window->TrackBarPreview->isEnabled());
  EXPECT_EQ(device.calls.last(), "Seek 0");
  EXPECT_EQ(device.position, 0);
  EXPECT_FALSE(QFile::exists(window->MovieUtility->WorkFile()));

  // With both marks reset to 0, another add is refused for lack of an end mark.
  prompts.ExpectMessage();
  window->pngBtnMovCut->click();
  EXPECT_EQ(prompts.Shown().back().text, kNoEnd);
}

TEST_F(CutMarking, AFailedThumbnailAddsNothingAndKeepsTheMarks) {
  Load("/d/a.mpg");
  // The three scripts fail in three ways: a non-zero exit, output that is not a picture, and empty
  // output.
  const QByteArray scripts[] = {"exit:1", "write:this is no picture", "write:"};
  for (const QByteArray& script : scripts) {
    SCOPED_TRACE(script.toStdString());
    const testing_support::ScopedEnvironment environment("FAKE_CONVERTER_SCRIPT", script);
    window->CutStartPos = 2000;
    window->CutEndPos = 4000;
    window->pngBtnMovCut->click();
    EXPECT_EQ(window->JointMovInfoManager.Count(), 0);
    EXPECT_EQ(window->ImageListTargetMov.size(), 0);
    EXPECT_EQ(window->CutStartPos, 2000);
    EXPECT_EQ(window->CutEndPos, 4000);
    EXPECT_TRUE(window->TrackBarPreview->isEnabled());
    EXPECT_FALSE(QFile::exists(window->MovieUtility->WorkFile()));
  }
  // No message was scripted in the loop, and none was shown.
  EXPECT_TRUE(prompts.Shown().empty()) << "a failed thumbnail says nothing";

  // Without lib/ffmpeg the runner's report is shown, and nothing is added.
  QFile::remove(programs("lib/ffmpeg"));
  prompts.ExpectMessage();
  window->pngBtnMovCut->click();
  ASSERT_EQ(prompts.Shown().size(), 1u);
  EXPECT_TRUE(prompts.Shown()[0].text.endsWith(" doesn't exist."));
  EXPECT_EQ(prompts.Shown()[0].icon, platform::PromptIcon::Error);
  EXPECT_EQ(window->JointMovInfoManager.Count(), 0);
  EXPECT_TRUE(window->TrackBarPreview->isEnabled());
}

TEST_F(CutMarking, ArrowKeysStopThenStepAndTheTrackBarStillTakesThem) {
  Load("/d/a.mpg");
  device.position = 5000;
  // One tick syncs the thumb to the device's 5000 ms, which is 5 on the bar, before the calls are
  // cleared.
  window->TimerUpdatePreviewTimeTimer();
  device.calls.clear();
  // Each arrow key stops, then seeks 100 ms from the current position: Left goes 5000 to 4900, Up
  // goes on to 4800, and Right and Down go back to 4900 and then 5000. So Up steps back like Left,
  // and Down steps forward like Right. Home reaches the device not at all.
  const std::pair<Qt::Key, QStringList> keys[] = {
      {Qt::Key_Left, {"Stop", "Seek 4900"}},
      {Qt::Key_Up, {"Stop", "Seek 4800"}},
      {Qt::Key_Right, {"Stop", "Seek 4900"}},
      {Qt::Key_Down, {"Stop", "Seek 5000"}},
      {Qt::Key_Home, {}},
  };
  for (const auto& [key, calls] : keys) {
    device.playing = true;
    const int thumb = window->TrackBarPreview->value();
    QTest::keyClick(window->TrackBarPreview, key);
    EXPECT_EQ(device.calls, calls) << key;
    if (!calls.isEmpty()) {
      EXPECT_FALSE(device.playing);
    }
    // The track bar's own key handling still runs, so the thumb moves as well as the device.
    EXPECT_NE(window->TrackBarPreview->value(), thumb) << "the key moved the thumb, " << key;
    device.calls.clear();
    // The thumb is put back at 5 so that the next key has room to move it either way.
    window->TrackBarPreview->setValue(5);
  }
}

TEST_F(CutMarking, TheTrackBarSeeksOnlyWhileDraggedAndItsReleaseEndsTheCutZoneStop) {
  Load("/d/a.mpg");
  window->show();
  device.calls.clear();
  window->TrackBarPreview->setValue(7);
  // Only a user drag seeks: a value set by code leaves the device alone.
  EXPECT_TRUE(device.calls.isEmpty()) << "a thumb moved by code seeks nothing";

  // An end mark is set so that the cut-zone button starts its timer.
  window->CutEndPos = 30000;
  window->pngBtnPlayCutZone->click();
  ASSERT_TRUE(window->TimerPlayCutZone->isActive());
  // The calls are cleared after the press, so only the seek caused by the value change is
  // compared.
  QTest::mousePress(window->TrackBarPreview, Qt::LeftButton, {}, QPoint(3, 12));
  device.calls.clear();
  window->TrackBarPreview->setValue(12);
  // A value of 12 on the bar is 12 seconds, so the device seeks to 12000 ms and the time label
  // follows.
  EXPECT_EQ(device.calls, QStringList({"Seek 12000"}));
  EXPECT_EQ(window->lblMovTime->text(), "00:00:12");
  QTest::mouseRelease(window->TrackBarPreview, Qt::LeftButton, {}, QPoint(3, 12));
  EXPECT_FALSE(window->TimerPlayCutZone->isActive());
}

TEST_F(CutMarking, TheCutZonePlaysFromTheStartAndStopsAtTheEnd) {
  Load("/d/a.mpg");
  window->CutStartPos = 2000;
  window->CutEndPos = 4000;
  device.calls.clear();
  window->pngBtnPlayCutZone->click();
  // The click seeks to the start mark before it plays.
  EXPECT_EQ(device.calls, QStringList({"Seek 2000", "Play"}));
  EXPECT_TRUE(window->TimerPlayCutZone->isActive());
  // 3960 is still before the 4000 end, so playing goes on, and the label shows 3.96 s as 00:00:03.
  device.position = 3960;
  window->TimerPlayCutZoneTimer();
  EXPECT_TRUE(device.playing);
  EXPECT_EQ(window->lblMovTime->text(), "00:00:03");
  // 4010 is past the end, so the tick stops both the player and the timer.
  device.position = 4010;
  window->TimerPlayCutZoneTimer();
  EXPECT_FALSE(device.playing);
  EXPECT_FALSE(window->TimerPlayCutZone->isActive());

  // With no end mark the first tick stops.
  window->CutEndPos = 0;
  window->pngBtnPlayCutZone->click();
  // After the click's seek to 2000, the position is already past an end of 0.
  window->TimerPlayCutZoneTimer();
  EXPECT_FALSE(device.playing);
  EXPECT_FALSE(window->TimerPlayCutZone->isActive());
}

TEST_F(CutMarking, TransportButtonsSeekWithoutRangeChecks) {
  Load("/d/a.mpg");
  window->CutStartPos = 1500;
  window->CutEndPos = 2500;
  device.position = 50;
  device.calls.clear();
  auto& w = *window;
  for (platform::PictureButton* button :
       {w.pngBtnPreviewStop, w.pngBtnPreviewBack, w.pngBtnPreviewStep, w.pngBtnMoveEndPos,
        w.pngBtnMoveStartPos, w.pngBtnPreviewPlay}) {
    button->click();
  }
  // Back steps 100 ms from 50 to -50 with no clamp at zero, and Step goes from -50 to 50. The move
  // buttons seek straight to the end and start marks, whatever order they are in.
  EXPECT_EQ(device.calls,
            QStringList({"Stop", "Seek -50", "Seek 50", "Seek 2500", "Seek 1500", "Play"}));
}

TEST_F(CutMarking, AMovedWindowDrawsAStillPictureAgain) {
  // Moving the window redraws a still picture by seeking to the current position, but only when a
  // video is loaded and the player is stopped.
  QMoveEvent move(QPoint(40, 30), QPoint(0, 0));
  QApplication::sendEvent(window.get(), &move);
  EXPECT_TRUE(device.calls.isEmpty()) << "no video: nothing";
  Load("/d/a.mpg");
  device.calls.clear();
  QApplication::sendEvent(window.get(), &move);
  EXPECT_TRUE(device.calls.isEmpty()) << "playing: nothing";
  device.playing = false;
  device.position = 1234;
  QApplication::sendEvent(window.get(), &move);
  EXPECT_EQ(device.calls, QStringList({"Seek 1234"}));
}

}  // namespace
