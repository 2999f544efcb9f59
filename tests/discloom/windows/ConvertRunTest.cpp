// The conversion run of the main window against the scripted fake converter:
// names, outcomes, chaining, cancel and the end of a run.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

#include "common/PendingOutput.h"
#include "discloom/windows/UnitMain.h"
#include "platform/ui/PictureButton.h"
#include "tests/support/Converters.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempFolder.h"

namespace {

using discloom::TConvertState;
using discloom::TFormMain;
using testing_support::ScopedEnvironment;
using testing_support::ScriptedPrompts;
using testing_support::TempFolder;

// The end message of a run in which every item converted cleanly.
const QString kDone = QStringLiteral("変換が完了しました");

// Each test gets fresh program, source and output folders. The fake converter is driven by a
// FAKE_CONVERTER_SCRIPT set per test, and OpenFolder is replaced so that requests to open the save
// folder are recorded instead of carried out.
class ConvertRun : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::InstallFakeConverter(programs.Path());
    window.ConvertRun.SetConverterFolder(programs.Path());
    window.EditSaveDir->setText(out.Path() + "/");
    window.OpenFolder = [this](const QString& folder) { opened << folder; };
  }

  void Queue(const QStringList& names) {
    // Each source holds only the text "vob"; the fake converter needs no real video. The rows are
    // rebuilt once after the whole list is queued.
    for (const QString& name : names) window.AddConvertFile(sources.Touch(name, "vob"));
    window.RefreshFileList();
  }

  QStringList States() const {
    QStringList states;
    for (int i = 0; i < window.ListViewConvertFile->rowCount(); ++i) {
      states << window.ListViewConvertFile->item(i, 1)->text();
    }
    return states;
  }

  QStringList Texts() const {
    QStringList texts;
    for (const auto& shown : prompts.Shown()) texts << shown.text;
    return texts;
  }

  // Idle means the convert button is back on and cancel is off, as SetConverting(false) leaves
  // them.
  bool Idle() const {
    return window.PngBtnConvertMovie->isEnabled() && !window.PngBtnConvertCancel->isEnabled();
  }

  // Members are built in declaration order, so prompts exists before window, whose constructor
  // takes it.
  TempFolder programs, sources, out;
  ScriptedPrompts prompts;
  TFormMain window{prompts};
  QStringList opened;
};

// The same source is queued twice; the second output gets "(1)" before the extension, so
// VTS_01_1.mpg and VTS_01_1(1).mpg are both written and neither overwrites the other.
TEST_F(ConvertRun, TwoCopiesOfOneFileGetTheirOwnOutputsAndTheFolderOpensAfterwards) {
  Queue({"VTS_01_1.VOB"});
  window.AddConvertFile(sources("VTS_01_1.VOB"));
  window.RefreshFileList();
  window.CBOpenDir->setChecked(true);
  prompts.ExpectMessage();

  window.BtnConvertClick();

  EXPECT_EQ(Texts(), QStringList{kDone});
  EXPECT_EQ(States(), QStringList({"変換完了", "変換完了"}));
  EXPECT_EQ(window.ConvertList.GetConvertInfo(0).OutputFileName, out("VTS_01_1.mpg"));
  EXPECT_EQ(window.ConvertList.GetConvertInfo(1).OutputFileName, out("VTS_01_1(1).mpg"));
  EXPECT_TRUE(QFile::exists(out("VTS_01_1.mpg")));
  EXPECT_TRUE(QFile::exists(out("VTS_01_1(1).mpg")));
  // With CBOpenDir checked, the save folder is opened once, with the text exactly as the edit box
  // holds it, trailing slash included.
  EXPECT_EQ(opened, QStringList{out.Path() + "/"});
  EXPECT_TRUE(Idle());
  EXPECT_EQ(window.LblSituation->text(), "");
}

TEST_F(ConvertRun, ExitCodesDecideTheStateAndTheRunGoesOn) {
  // With this script bad.VOB ends with exit code 1, while a.VOB and c.VOB print progress and a
  // warning on the error stream and still count as converted.
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT",
                           "out:frame= 1 time=00:00:01.00 bitrate=1\\r\nonly:bad\nexit:1\nall\n"
                           "err:warning: something odd\\n\nwrite");
  Queue({"a.VOB", "bad.VOB", "c.VOB"});
  prompts.ExpectMessage();

  window.BtnConvertClick();

  EXPECT_EQ(
      States(),
      QStringList({"変換完了", "変換失敗（変換プログラムがエラーで終了しました（終了コード 1））",
                   "変換完了"}));
  EXPECT_EQ(Texts(), QStringList{"変換が終わりました。1 件の動画を変換できませんでした。\n"
                                 "bad.VOB：変換プログラムがエラーで終了しました（終了コード 1）"});
  // CBOpenDir is left unchecked here, so no folder is opened.
  EXPECT_TRUE(opened.isEmpty());
  // Nothing ever touches a source.
  QFile source(sources("bad.VOB"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  EXPECT_EQ(source.readAll(), "vob");

  // A failed item waits again at the next run; the converted ones leave first.
  ScopedEnvironment succeed("FAKE_CONVERTER_SCRIPT", "write");
  // The second run shows two messages: first the notice that converted rows are removed, then the
  // end message.
  prompts.ExpectMessage();
  prompts.ExpectMessage();
  window.BtnConvertClick();
  // The first message, from the earlier run, is skipped.
  EXPECT_EQ(Texts().mid(1), QStringList({"変換完了した動画はリストから削除されます", kDone}));
  EXPECT_EQ(States(), QStringList({"変換完了"}));
}

// With no converter in the folder, each of the two items shows its own "doesn't exist" message,
// and then the run's summary follows, so three messages are scripted.
TEST_F(ConvertRun, AMissingConverterFailsEveryItemAndTheRunStillEnds) {
  TempFolder empty;
  window.ConvertRun.SetConverterFolder(empty.Path());
  Queue({"a.VOB", "b.VOB"});
  prompts.ExpectMessage();
  prompts.ExpectMessage();
  prompts.ExpectMessage();

  window.BtnConvertClick();

  const QStringList texts = Texts();
  ASSERT_EQ(texts.size(), 3);
  // The expected command line must match character for character, spacing included. It shows that
  // the converter writes to the temporary name of the output, not to a.mpg itself.
  EXPECT_EQ(texts[0], "lib/ffmpeg -y -i \"" + sources("a.VOB") +
                          "\" -vcodec mpeg1video -async 1000  -r 30 -acodec mp2 -b 4096kb -ac 2 "
                          "-ar 48000 -ab 256k -f mpeg \"" +
                          common::TemporaryOutputName(out("a.mpg")) + "\" doesn't exist.");
  EXPECT_TRUE(texts[1].endsWith(" doesn't exist."));
  EXPECT_EQ(texts[2],
            "変換が終わりました。2 件の動画を変換できませんでした。\n"
            "a.VOB：変換プログラムを起動できませんでした\n"
            "b.VOB：変換プログラムを起動できませんでした");
  EXPECT_EQ(States(), QStringList(2, "変換失敗（変換プログラムを起動できませんでした）"));
  EXPECT_TRUE(Idle());
}

TEST_F(ConvertRun, AnEmptyQueueAsksForFilesAndStaysIdle) {
  prompts.ExpectMessage();
  window.BtnConvertClick();
  EXPECT_EQ(Texts(), QStringList{"変換する動画をリストに追加してください"});
  EXPECT_TRUE(Idle());
}

TEST_F(ConvertRun, CancelDuringTheSecondOfThreeLeavesItWaitingWithoutItsPartialFile) {
  // Only the VTS_02 item writes a partial file, reports progress and then hangs; the other items
  // just write their output.
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT",
                           "only:VTS_02\nwrite:partial\nout:time=12.5 bitrate=1\\n\nhang\nall\n"
                           "write");
  Queue({"VTS_01_1.VOB", "VTS_02_1.VOB", "VTS_03_1.VOB"});
  // The converter writes under the output's temporary name.
  const QString partial = common::TemporaryOutputName(out("VTS_02_1.mpg"));

  // Answered No first (the run goes on), then Yes.
  prompts.ExpectYesNo(false);
  prompts.ExpectYesNo(true);
  // Every 5 ms the timer checks whether the second item is converting, its partial file exists and
  // progress text is shown; only then does it press cancel. It presses at most twice: the first
  // question is answered No and the run carries on, the second Yes.
  int cancels = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &window, [&] {
    const auto* second =
        window.ConvertList.Count() > 1 ? &window.ConvertList.GetConvertInfo(1) : nullptr;
    if (cancels < 2 && second && second->State == TConvertState::csConverting &&
        QFile::exists(partial) && !window.LblSituation->text().isEmpty()) {
      ++cancels;
      window.PngBtnConvertCancelClick();
    }
  });
  poll.start(5);

  // The timer fires during this call, which returns only once the cancel has taken effect.
  window.BtnConvertClick();
  poll.stop();

  EXPECT_EQ(cancels, 2);
  // The first item stays converted, the cancelled one goes back to waiting, and the third never
  // started.
  EXPECT_EQ(States(), QStringList({"変換完了", "変換待ち", "変換待ち"}));
  EXPECT_FALSE(QFile::exists(partial));
  EXPECT_FALSE(QFile::exists(out("VTS_02_1.mpg")));
  EXPECT_FALSE(window.ConvertRun.IsConverterRunning());
  EXPECT_EQ(window.LblSituation->text(), "");
  EXPECT_EQ(window.ConvertRun.State(), discloom::RunState::Idle);
  EXPECT_TRUE(Idle());
  // Only the two yes/no questions were shown.
  EXPECT_EQ(prompts.Shown().size(), 2u);  // no end-of-run message after a cancel

  ScopedEnvironment finish("FAKE_CONVERTER_SCRIPT", "write");
  prompts.ExpectMessage();
  prompts.ExpectMessage();
  window.BtnConvertClick();
  // After the converted row is removed, VTS_02_1 is at row 0; its output takes the plain name,
  // since the cancelled partial file was deleted.
  EXPECT_EQ(Texts().mid(2), QStringList({"変換完了した動画はリストから削除されます", kDone}));
  EXPECT_EQ(States(), QStringList({"変換完了", "変換完了"}));
  EXPECT_EQ(window.ConvertList.GetConvertInfo(0).OutputFileName, out("VTS_02_1.mpg"));
}

// 300 items, each ended at once with exit code 0, must chain from one to the next and close with a
// single end message.
TEST_F(ConvertRun, ALongQueueRunsThroughWithoutNestingOneWaitPerFile) {
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT", "exit:0");
  QStringList names;
  // The names run VTS_000_1.VOB to VTS_299_1.VOB; the width of 3 is padded with '0'.
  for (int i = 0; i < 300; ++i) names << QString("VTS_%1_1.VOB").arg(i, 3, 10, QChar('0'));
  Queue(names);
  prompts.ExpectMessage();

  window.BtnConvertClick();

  EXPECT_EQ(States(), QStringList(300, "変換完了"));
  EXPECT_EQ(Texts(), QStringList{kDone});
}

// time=83.40 is 1 min 23.4 s and shows as 01分23秒. A line with time=N/A and one that begins with
// size= keep the last text. 01:02:05.50 shows as 02分06秒, so the seconds are rounded to the
// nearest, 23.4 to 23 and 5.5 to 6.
TEST_F(ConvertRun, ProgressLinesWriteTheTextUnderTheList) {
  const struct {
    QString line;
    QString text;
  } steps[] = {
      {"frame= 2500 fps= 95 q=2.0 size= 21000kB time=83.40 bitrate=2062.9kbits/s",
       "00時間01分23秒までの動画を変換完了"},
      {"frame=  100 time=N/A bitrate=N/A", "00時間01分23秒までの動画を変換完了"},
      {"size= 1kB time=00:00:02.00", "00時間01分23秒までの動画を変換完了"},
      {"frame= 9 time=01:02:05.50 bitrate=1", "01時間02分06秒までの動画を変換完了"},
  };
  for (const auto& step : steps) {
    window.ConvertRun.DosCommandConvertNewLine(step.line, 0);
    EXPECT_EQ(window.LblSituation->text(), step.text) << step.line.toStdString();
  }
}

}  // namespace
