// The conversion run on its own, without a window, against the scripted fake
// converter: what it tells its window and when, cancel, start failures and
// the shape of its waiting.

#include "discloom/core/ZoConvertRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "common/PendingOutput.h"
#include "discloom/core/ZoConvertInfo.h"
#include "tests/support/Converters.h"
#include "tests/support/TempFolder.h"

namespace {

using discloom::RunState;
using discloom::TConvertState;
using discloom::TZoConvertRun;
using discloom::ZoConvertInfoObject;
using discloom::ZoConvertInfoObjectList;
using testing_support::ScopedEnvironment;
using testing_support::TempFolder;

class ZoConvertRun : public ::testing::Test {
 protected:
  // InstallFakeConverter puts the fake converter into programs, and each test sets
  // FAKE_CONVERTER_SCRIPT before it calls Run.
  void SetUp() override {
    testing_support::InstallFakeConverter(programs.Path());
    run.SetConverterFolder(programs.Path());
    // Every signal as one line, in the order the window would see them.
    QObject::connect(&run, &TZoConvertRun::ConvertingChanged, &run, [this](bool converting) {
      events << (converting ? "converting on" : "converting off");
    });
    QObject::connect(&run, &TZoConvertRun::QueueChanged, &run,
                     [this] { events << "rows " + States().join(','); });
    QObject::connect(&run, &TZoConvertRun::SituationChanged, &run,
                     [this](const QString& text) { events << "text " + text; });
    QObject::connect(&run, &TZoConvertRun::StartFailed, &run,
                     [this](const QString& message) { events << "start failed " + message; });
    // IsConverting is read inside the handler to show that Finished arrives while the run still
    // counts as converting, before converting off.
    QObject::connect(&run, &TZoConvertRun::Finished, &run, [this](bool openSaveDir, int failed) {
      events << QString("finished open=%1 failed=%2 converting=%3")
                    .arg(openSaveDir ? "yes" : "no")
                    .arg(failed)
                    .arg(run.IsConverting() ? "yes" : "no");
    });
    QObject::connect(&run, &TZoConvertRun::SaveFolderRefused, &run,
                     [this](const QString& folder) { events << "refused " + folder; });
  }

  void Queue(const QStringList& names) {
    for (const QString& name : names) {
      // Touch writes a small file and returns its path, so each queued source exists.
      queue.AddConvertInfo(std::make_unique<ZoConvertInfoObject>(sources.Touch(name, "vob")));
    }
  }

  QStringList States() const {
    QStringList states;
    for (int i = 0; i < queue.Count(); ++i) states << queue.GetConvertInfo(i).GetStateText();
    return states;
  }

  QString SaveDir() const { return out.Path() + "/"; }

  TempFolder programs, sources, out;
  ZoConvertInfoObjectList queue;
  // run works on queue and is declared after it, so run is built after the queue and destroyed
  // before it.
  TZoConvertRun run{queue};
  QStringList events;
};

TEST_F(ZoConvertRun, TellsItsWindowEveryStepInOrderAndEndsIdle) {
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT",
                           "only:a.VOB\nout:frame= 1 time=83.40 bitrate=1\\r\nwrite\n"
                           "only:b.VOB\nexit:1");
  Queue({"a.VOB", "b.VOB"});

  run.Run(SaveDir(), true);

  // For each item, the text is cleared and its row shows converting; progress 83.40 then shows as
  // 00:01:23, followed by the item's end state. The failed row carries the reason with exit code
  // 1. Finished comes while still converting, then converting off, and open=yes echoes Run's
  // second argument.
  EXPECT_EQ(events,
            QStringList({
                "converting on",
                "text ",
                "rows 変換中,変換待ち",
                "text 00時間01分23秒までの動画を変換完了",
                "rows 変換完了,変換待ち",
                "text ",
                "rows 変換完了,変換中",
                "rows 変換完了,変換失敗（変換プログラムがエラーで終了しました（終了コード 1））",
                "text ",
                "finished open=yes failed=1 converting=yes",
                "converting off",
            }));
  EXPECT_EQ(run.State(), RunState::Idle);
  EXPECT_TRUE(run.SituationText().isEmpty());
  EXPECT_FALSE(run.IsConverterRunning());
  // Run stores the save folder and open flag on the queue and names each output after its source,
  // with .mpg.
  EXPECT_EQ(queue.SaveDir, SaveDir());
  EXPECT_TRUE(queue.OpenSaveDir);
  EXPECT_EQ(queue.GetConvertInfo(0).OutputFileName, out("a.mpg"));
  EXPECT_EQ(queue.GetConvertInfo(1).OutputFileName, out("b.mpg"));
  EXPECT_TRUE(QFile::exists(out("a.mpg")));
}

TEST_F(ZoConvertRun, CancelPutsTheItemBackWithoutItsPartialOutputAndDoesNotFinish) {
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT",
                           "only:VTS_02\nwrite:partial\nout:time=12.5 bitrate=1\\n\nhang\nall\n"
                           "write");
  Queue({"VTS_01_1.VOB", "VTS_02_1.VOB", "VTS_03_1.VOB"});
  // The converter writes under the output's temporary name.
  const QString partial = common::TemporaryOutputName(out("VTS_02_1.mpg"));
  // With nothing running, Cancel returns false and emits nothing.
  EXPECT_FALSE(run.Cancel());  // nothing runs yet
  EXPECT_TRUE(events.isEmpty());

  // As a cancel button would: from the event loop, once the second item has
  // written part of its output and reported progress.
  std::optional<bool> cancelled;
  // Empty texts are the clears between items, so only the first progress text triggers, and
  // cancelled keeps it to one cancel. The zero-delay timer makes Cancel run from the event loop,
  // not from inside the signal.
  QObject::connect(&run, &TZoConvertRun::SituationChanged, &run, [&](const QString& text) {
    if (text.isEmpty() || cancelled) return;
    QTimer::singleShot(0, &run, [&] {
      EXPECT_TRUE(QFile::exists(partial));
      cancelled = run.Cancel();
    });
  });

  run.Run(SaveDir(), true);

  ASSERT_EQ(cancelled, std::optional<bool>(true));
  // From the progress on: 12.5 seconds shows as 12, the text is cleared, the second item is back
  // to waiting, and converting off ends the run with no Finished.
  EXPECT_EQ(events.mid(events.indexOf("text 00時間00分12秒までの動画を変換完了")),
            QStringList({
                "text 00時間00分12秒までの動画を変換完了",
                "text ",
                "rows 変換完了,変換待ち,変換待ち",
                "converting off",
            }));
  // The partial file under the temporary name is removed and no final file appears; the first
  // item's output stays, and the third item never starts.
  EXPECT_FALSE(QFile::exists(partial));
  EXPECT_FALSE(QFile::exists(out("VTS_02_1.mpg")));
  EXPECT_TRUE(QFile::exists(out("VTS_01_1.mpg")));
  EXPECT_FALSE(QFile::exists(out("VTS_03_1.mpg")));
  EXPECT_EQ(run.State(), RunState::Idle);
  EXPECT_FALSE(run.IsConverterRunning());
  EXPECT_FALSE(run.Cancel());
}

TEST_F(ZoConvertRun, APartialOutputThatCannotBeRemovedIsGivenUpAndTheCancelStillEnds) {
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT", "write:partial\nout:time=1 bitrate=1\\n\nhang");
  Queue({"VTS_01_1.VOB"});
  // A folder with content replaces the final output name, so deleting it fails; the cancel must
  // still return true and leave the item waiting and the run idle.
  const QString partial = out("VTS_01_1.mpg");
  bool cancelled = false;
  QObject::connect(&run, &TZoConvertRun::SituationChanged, &run, [&](const QString& text) {
    if (text.isEmpty()) return;
    QTimer::singleShot(0, &run, [&] {
      // A folder in the output's place: every attempt to delete it fails.
      QFile::remove(partial);
      QDir().mkpath(partial + "/inside");
      cancelled = run.Cancel();
    });
  });

  run.Run(SaveDir(), false);

  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(QFileInfo(partial).isDir());
  EXPECT_EQ(States(), QStringList{"変換待ち"});
  EXPECT_EQ(run.State(), RunState::Idle);
  EXPECT_EQ(events.last(), "converting off");
}

TEST_F(ZoConvertRun, AConverterThatCannotStartIsReportedAndItsItemFails) {
  TempFolder empty;
  run.SetConverterFolder(empty.Path());
  Queue({"a.VOB"});

  run.Run(SaveDir(), false);

  // Exactly one start failure, whose message is the whole command line with the temporary output
  // name, followed by doesn't exist.
  ASSERT_EQ(events.filter("start failed ").size(), 1);
  EXPECT_EQ(events.filter("start failed ")[0],
            "start failed lib/ffmpeg -y -i \"" + sources("a.VOB") +
                "\" -vcodec mpeg1video -async 1000  -r 30 -acodec mp2 -b 4096kb -ac 2 -ar 48000 "
                "-ab 256k -f mpeg \"" +
                common::TemporaryOutputName(out("a.mpg")) + "\" doesn't exist.");
  // The item fails with its own reason, and the run still finishes with failed=1 before converting
  // off.
  EXPECT_EQ(States(), QStringList{"変換失敗（変換プログラムを起動できませんでした）"});
  EXPECT_EQ(events.mid(events.size() - 2),
            QStringList({"finished open=no failed=1 converting=yes", "converting off"}));
}

TEST_F(ZoConvertRun, EveryItemStartsAtTheSameStackDepth) {
  // The next item starts once the previous converter's wait has returned;
  // starting it from inside that converter's end would go one wait deeper
  // per file.
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT", "exit:0");
  Queue({"1.VOB", "2.VOB", "3.VOB", "4.VOB", "5.VOB"});
  std::vector<const void*> depths;
  QObject::connect(&run, &TZoConvertRun::QueueChanged, &run, [&] {
    // Takes the handler's frame address each time an item starts converting; all five must match,
    // because each start comes from the same call depth.
    if (queue.FindConverting()) depths.push_back(__builtin_frame_address(0));
  });

  run.Run(SaveDir(), false);

  ASSERT_EQ(depths.size(), 5u);
  for (const void* depth : depths) EXPECT_EQ(depth, depths.front());
  EXPECT_EQ(States(), QStringList(5, "変換完了"));
}

TEST_F(ZoConvertRun, ARunAskedForDuringARunChangesNothing) {
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT", "write");
  Queue({"a.VOB", "b.VOB"});
  TempFolder elsewhere;
  // Each queue change asks for a new run into elsewhere while the first run is going, and every
  // one of those calls must be ignored.
  QObject::connect(&run, &TZoConvertRun::QueueChanged, &run,
                   [&] { run.Run(elsewhere.Path() + "/", false); });

  run.Run(SaveDir(), true);

  // One start and one finish, the first save folder is kept, and nothing is written to elsewhere.
  EXPECT_EQ(events.filter("converting on").size(), 1);
  EXPECT_EQ(events.filter("finished").size(), 1);
  EXPECT_EQ(queue.SaveDir, SaveDir());
  EXPECT_EQ(States(), QStringList({"変換完了", "変換完了"}));
  EXPECT_TRUE(QDir(elsewhere.Path()).isEmpty());
}

TEST_F(ZoConvertRun, AFailedItemLeavesNoOutputAndSaysWhy) {
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT",
                           "only:full\nwrite:partial\nerr:av_interleaved_write_frame(): No space "
                           "left on device\\n\nerr:Conversion failed!\\n\nexit:1\nall\nwrite");
  Queue({"full.VOB", "b.VOB"});

  run.Run(SaveDir(), false);

  // The disk-full error lines give the free-space reason, the failed item's partial output is
  // gone, and the next item still converts.
  EXPECT_EQ(States(), QStringList({"変換失敗（保存先の空き容量が足りません）", "変換完了"}));
  EXPECT_FALSE(QFile::exists(out("full.mpg")));
  EXPECT_TRUE(QFile::exists(out("b.mpg")));
  EXPECT_EQ(events.filter("finished"), QStringList{"finished open=no failed=1 converting=yes"});
}

TEST_F(ZoConvertRun, YesToCancelAfterTheItemEndedStopsTheRunBeforeTheNext) {
  // As the window does when the converter ends while its question is open:
  // the answer arrives after the item's end, before the next item starts.
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT", "write");
  Queue({"a.VOB", "b.VOB"});
  std::optional<bool> cancelled;
  // Cancels from the row change that marks a.VOB converted, as an answer arriving between items;
  // it returns true, b.VOB stays waiting, and Finished is never sent.
  QObject::connect(&run, &TZoConvertRun::QueueChanged, &run, [&] {
    if (!cancelled && queue.GetConvertInfo(0).State == TConvertState::csConverted)
      cancelled = run.Cancel();
  });

  run.Run(SaveDir(), true);

  EXPECT_EQ(cancelled, std::optional<bool>(true));
  EXPECT_EQ(States(), QStringList({"変換完了", "変換待ち"}));
  EXPECT_TRUE(QFile::exists(out("a.mpg")));
  EXPECT_FALSE(QFile::exists(out("b.mpg")));
  EXPECT_TRUE(events.filter("finished").isEmpty());
  EXPECT_EQ(run.State(), RunState::Idle);
}

TEST_F(ZoConvertRun, AMissingSaveFolderIsMadeWhereItsParentExistsElseNothingStarts) {
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT", "write");
  Queue({"a.VOB"});

  // out exists, so its missing Desktop folder is made and used.
  run.Run(out("Desktop") + "/", false);
  EXPECT_TRUE(QFile::exists(out("Desktop/a.mpg")));

  events.clear();
  Queue({"b.VOB"});
  // With the parent missing, nothing is created: only SaveFolderRefused comes, naming the folder
  // without its trailing slash, and b.VOB stays waiting.
  run.Run(out("no parent/Desktop") + "/", false);
  EXPECT_EQ(events, QStringList{"refused " + out("no parent/Desktop")});
  EXPECT_EQ(States(), QStringList({"変換完了", "変換待ち"}));
  EXPECT_FALSE(QDir(out("no parent")).exists());
  EXPECT_EQ(run.State(), RunState::Idle);
}

}  // namespace
