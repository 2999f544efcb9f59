// The save job on its own, against the scripted fake converter and a
// recorder of what it tells its window: both modes' steps and texts, cancel
// in the middle of a run, failures and their reasons, and what the save and
// working folders hold afterwards (never a half file under a final name).
#include "cliploom/core/ZoJointJob.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "cliploom/core/ZoJointMovInfo.h"
#include "tests/cliploom/core/JointJobRecorder.h"
#include "tests/support/Converters.h"
#include "tests/support/TempFolder.h"

namespace {

using cliploom::TMovType;
using cliploom::TSaveMode;
using cliploom::TZoJointJob;
using cliploom::TZoJointMovInfo;
using cliploom::TZoJointMovInfoManager;
using testing_support::ScopedEnvironment;
using testing_support::TempFolder;

class ZoJointJob : public ::testing::Test {
 protected:
  void SetUp() override {
    // The converter is installed into the programs folder before the job is pointed at that
    // folder, while ConverterPath is kept as a relative name.
    testing_support::InstallFakeConverter(programs.Path());
    job.SetConverterFolder(programs.Path());
    settings().ConverterPath = "lib/ffmpeg";
    // Both folders end in "/" because the tests build paths by appending a name directly, as in
    // WorkDir + "7.mpg" or WorkDir + "old".
    settings().WorkDir = work.Path() + "/tmp/";
    settings().SaveDir = out.Path() + "/";
    settings().SaveFileName = "movie.mp4";
    settings().MovWidth = 320;
    settings().MovHeight = 240;
    settings().MovType = TMovType::mtMP4;
  }

  cliploom::JobSettings& settings() { return candidates.Settings; }

  // Touch creates the source file with the text "source", so the candidate's source exists unless
  // a test removes it afterwards; the thumbnail is left empty.
  void Add(const QString& name, int start, int end) {
    candidates.AddJointMovInfo(
        std::make_unique<TZoJointMovInfo>(sources.Touch(name, "source"), start, end, QImage()));
  }

  // QStringList::filter keeps every recorded line that contains "status ", in the order the window
  // was told them.
  QStringList Statuses() const { return view.log.filter("status "); }

  TempFolder programs, sources, out, work;
  TZoJointMovInfoManager candidates;
  TZoJointJob job;
  // What the progress window would be told.
  testing_support::JointJobRecorder view{job};
};

TEST_F(ZoJointJob, JointJobCutsJoinsWritesAndEmptiesTheWorkingFolder) {
  // Each only: line ties the steps after it to the run whose output name holds that text: the two
  // cuts write under .0 and .1 partial names, and only the final encode prints a progress line
  // before writing.
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT",
                           "only:.0.partial.mpg\nwrite:first\nonly:.1.partial.mpg\nwrite:second\n"
                           "only:.movie.partial.mp4\n"
                           "out:frame=   40 time=00:00:01.50 bitrate=1\\r\nwrite");
  Add("a.mpg", 1000, 3000);
  Add("b.wmv", 0, 1500);
  // A stale file and a folder of an earlier job go first.
  QDir().mkpath(settings().WorkDir + "old");
  QFile(settings().WorkDir + "7.mpg").open(QIODevice::WriteOnly);
  settings().SaveMode = TSaveMode::smJoint;

  job.RunJob(candidates);

  EXPECT_EQ(
      Statuses(),
      QStringList({"status 動画の抜き出し処理を行っています", "status a.mpgを処理しています(1/2)",
                   "status b.wmvを処理しています(2/2)", "status 動画の結合を行っています",
                   "status 結合した動画のエンコードを行っています",
                   "status 全ての処理が完了しました"}));
  // a.mpg is cut from 1000 to 3000, so its run's range is 0 to 2000; b.mpg from 0 to 1500 gives 0
  // to 1500.
  EXPECT_TRUE(view.log.contains("range 0-2000"));
  EXPECT_TRUE(view.log.contains("range 0-1"));
  // The joint run's range of 3500 is the two cut lengths added, 2000 + 1500.
  EXPECT_TRUE(view.log.contains("range 0-3500"));  // the whole length for the joint run
  // The converter's time=00:00:01.50 is reported as position 1500, in milliseconds.
  EXPECT_TRUE(view.log.contains("at 1500"));
  EXPECT_EQ(view.log.last(), "finished");
  EXPECT_TRUE(view.openDir);
  EXPECT_TRUE(QFile::exists(out("movie.mp4")));
  EXPECT_TRUE(QDir(settings().WorkDir).exists());
  EXPECT_TRUE(QDir(settings().WorkDir).isEmpty());
}

// Each run writes part of its output, prints one progress line and sleeps 200 ms before finishing,
// so the cancel raised at the third run's status lands while that run is still going.
TEST_F(ZoJointJob, CancelDuringTheThirdOfFiveIndividualRunsStopsItAtItsNextLine) {
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT",
                           "write:partial\nout:frame=   10 time=0.20 bitrate=1\\r\nsleep:200\n"
                           "write\nout:frame=   20 time=0.40 bitrate=1\\r\n");
  for (int i = 0; i < 5; ++i) Add("a.mpg", 0, 1000);
  settings().SaveMode = TSaveMode::smIndividually;
  // With mtMPG the outputs keep the .mpg extension, so the second output of the same source is
  // saved as a(1).mpg beside a.mpg.
  settings().MovType = TMovType::mtMPG;
  view.cancelWhen = [](const QString& text) { return text.contains("(3/5)"); };

  job.RunJob(candidates);

  EXPECT_EQ(view.status, "キャンセルしました");
  // After the cancel the position shown is put back to 0.
  EXPECT_EQ(view.position, 0);
  EXPECT_EQ(view.log.last(), "finished");
  EXPECT_TRUE(view.openDir);  // after the first two runs
  // A missing file reads as "(none)", so a failed check prints a readable value instead of an
  // empty one.
  const auto content = [&](const QString& name) {
    QFile file(out(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
  };
  // The two runs that finished before the cancel hold the text of the script's bare write line.
  EXPECT_EQ(content("a.mpg"), "fake output");
  EXPECT_EQ(content("a(1).mpg"), "fake output");
  // The stopped run's half file is gone, under either name.
  EXPECT_EQ(QDir(out.Path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"a(1).mpg", "a.mpg"}));
}

TEST_F(ZoJointJob, CancelDuringAJointCutLeavesTheIntermediatesForTheNextJob) {
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT",
                           "write\nout:frame=   10 time=0.20 bitrate=1\\r\nsleep:100\n");
  Add("a.mpg", 0, 1000);
  Add("b.mpg", 0, 1000);
  Add("c.mpg", 0, 1000);
  settings().SaveMode = TSaveMode::smJoint;
  view.cancelWhen = [](const QString& text) { return text.contains("(2/3)"); };

  job.RunJob(candidates);

  EXPECT_EQ(view.status, "キャンセルしました");
  EXPECT_FALSE(Statuses().contains("status 動画の結合を行っています"));
  // Only the first cut's intermediate is left in the working folder, and no join or final file is
  // made.
  EXPECT_EQ(QDir(settings().WorkDir).entryList(QDir::Files | QDir::Hidden), QStringList({"0.mpg"}));
  EXPECT_FALSE(QFile::exists(out("movie.mp4")));

  // The next joint job starts with a fresh working folder and a cleared flag.
  view.cancelWhen = nullptr;
  // This second scoped variable replaces the script for the rest of the test; every run now writes
  // "half" and exits with code 1.
  ScopedEnvironment fail("FAKE_CONVERTER_SCRIPT", "write:half\nexit:1");
  view.log.clear();
  job.RunJob(candidates);
  // The first cut fails, which ends the job before the join.
  EXPECT_EQ(
      Statuses(),
      QStringList({"status 動画の抜き出し処理を行っています", "status a.mpgを処理しています(1/3)",
                   "status a.mpg(1/3)：変換プログラムがエラーで終了しました（終了コード 1）",
                   "status 結合した動画を保存できませんでした"}));
  // The working folder is empty afterwards, so the 0.mpg left by the cancelled job was cleared
  // before or during this run.
  EXPECT_TRUE(QDir(settings().WorkDir).isEmpty());
  EXPECT_EQ(view.log.last(), "finished");
}

// Each way an individual output can fail, with the second of two candidates
// failing and the first written.
TEST_F(ZoJointJob, AFailedIndividualOutputIsSaidByNameAndLeavesNoFile) {
  struct Case {
    const char* name;
    QByteArray script;
    // Spoils the job before it runs: its settings, the bad source's path.
    std::function<void(cliploom::JobSettings&, const QString&)> spoil;
    QString reason;
  };
  // In each scripted case the only:bad.mpg lines apply just to the bad source's run, and "all"
  // hands every other run the plain write, so good.mpg always succeeds.
  const Case cases[] = {
      {"vanished source", "write",
       [](cliploom::JobSettings&, const QString& bad) { QFile::remove(bad); },
       "変換元の動画が見つかりません"},
      {"disk full",
       "only:bad.mpg\nwrite:half\nerr:av_interleaved_write_frame(): No space left on device\\n\n"
       "exit:1\nall\nwrite",
       nullptr, "保存先の空き容量が足りません"},
      {"not a video",
       "only:bad.mpg\nerr:bad.mpg: Invalid data found when processing input\\n\nexit:1\nall\nwrite",
       nullptr, "動画として読み込めないファイルです"},
      {"nothing written", "only:bad.mpg\nwrite:\nexit:0\nall\nwrite", nullptr,
       "変換プログラムが何も書き出しませんでした"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own save folder, so the final listing sees only that case's files.
    TempFolder saveFolder;
    TZoJointMovInfoManager list;
    // The case copies the fixture's settings, so MovType stays mtMP4 and good.mpg is saved as
    // good.mp4.
    list.Settings = settings();
    list.Settings.SaveDir = saveFolder.Path() + "/";
    list.Settings.SaveMode = TSaveMode::smIndividually;
    for (const char* name : {"good.mpg", "bad.mpg"}) {
      list.AddJointMovInfo(
          std::make_unique<TZoJointMovInfo>(sources.Touch(name, "source"), 0, 1000, QImage()));
    }
    // The vanished-source case removes bad.mpg after it was added, so the candidate still points
    // at a file that no longer exists.
    if (c.spoil) c.spoil(list.Settings, sources("bad.mpg"));
    ScopedEnvironment script("FAKE_CONVERTER_SCRIPT", c.script);
    view.log.clear();
    QStringList problems;
    // The connection is kept so it can be cut at the end of each pass; the lambda captures this
    // pass's problems list by reference.
    const auto connection = QObject::connect(&job, &TZoJointJob::Problems,
                                             [&](const QStringList& lines) { problems = lines; });

    job.RunJob(list);
    QObject::disconnect(connection);

    // Each failure line is the source name, its place as (index/total), a full-width colon and the
    // reason.
    const QString line = "bad.mpg(2/2)：" + c.reason;
    EXPECT_TRUE(view.log.contains("status " + line)) << view.log.join("\n").toStdString();
    EXPECT_EQ(view.status, "2件中1件を保存できませんでした");
    EXPECT_EQ(problems, QStringList({line}));
    EXPECT_EQ(view.log.last(), "finished");
    // The good output, and nothing else under any name.
    EXPECT_EQ(QDir(saveFolder.Path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"good.mp4"}));
  }
}

TEST_F(ZoJointJob, AMissingSaveFolderIsSaidAndOpensNothing) {
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT", "write");
  Add("a.mpg", 0, 1000);
  settings().SaveMode = TSaveMode::smIndividually;
  // The save folder named here is never created, and the job does not create it, so out stays
  // empty.
  settings().SaveDir = out("gone/");

  job.RunJob(candidates);

  // mid(1) skips the first status and compares only what comes after it.
  EXPECT_EQ(Statuses().mid(1), QStringList({"status a.mpg(1/1)：保存先のフォルダが見つかりません",
                                            "status 1件中1件を保存できませんでした"}));
  EXPECT_FALSE(view.openDir);
  EXPECT_TRUE(QDir(out.Path()).isEmpty());
}

TEST_F(ZoJointJob, AJoinedSaveWithAMissingSourceNamesItAndKeepsNothing) {
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT", "write");
  Add("a.mpg", 0, 1000);
  Add("b.mpg", 0, 1000);
  // b.mpg is removed after being added, so only the second source is missing, which the failure
  // line names as (2/2).
  QFile::remove(sources("b.mpg"));
  settings().SaveMode = TSaveMode::smJoint;

  job.RunJob(candidates);

  EXPECT_EQ(Statuses().mid(Statuses().size() - 2),
            QStringList({"status b.mpg(2/2)：変換元の動画が見つかりません",
                         "status 結合した動画を保存できませんでした"}));
  EXPECT_FALSE(view.openDir);
  EXPECT_TRUE(QDir(out.Path()).isEmpty());
  EXPECT_TRUE(QDir(settings().WorkDir).isEmpty());
}

TEST_F(ZoJointJob, AJointRunThatFailsLeavesNoHalfFileAndKeepsAnOlderOne) {
  // Only the final encode writes part of its output and then fails with a disk-full message; the
  // cut runs get the plain write.
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT",
                           "only:.movie.partial.mp4\nwrite:12.8 s of 45 s\n"
                           "err:av_interleaved_write_frame(): No space left on device\\n\n"
                           "exit:1\nall\nwrite");
  // An older file already stands under the final name; after the failed run it must still be the
  // only file in out and still hold "older".
  out.Touch("movie.mp4", "older");
  Add("a.mpg", 0, 1000);
  settings().SaveMode = TSaveMode::smJoint;

  job.RunJob(candidates);

  // The failure line names the output movie.mp4 here, not a source.
  EXPECT_EQ(Statuses().mid(Statuses().size() - 2),
            QStringList({"status movie.mp4：保存先の空き容量が足りません",
                         "status 結合した動画を保存できませんでした"}));
  EXPECT_FALSE(view.openDir);
  EXPECT_EQ(QDir(out.Path()).entryList(QDir::Files | QDir::Hidden), QStringList({"movie.mp4"}));
  QFile older(out("movie.mp4"));
  ASSERT_TRUE(older.open(QIODevice::ReadOnly));
  EXPECT_EQ(older.readAll(), "older");
}

TEST_F(ZoJointJob, DamagedInputIsWrittenButSaidAndLeftoversOfAKilledProgramGo) {
  // bad.mpg's run reports decoding errors on stderr but has no exit line, so its output is still
  // saved, and the job reports it as damaged input instead of a failure.
  ScopedEnvironment script(
      "FAKE_CONVERTER_SCRIPT",
      "only:bad.mpg\nout:frame=   10 time=0.30 bitrate=1\\r\n"
      "err:[mpeg2video @ 0x1] concealing 225 DC, 225 AC, 225 MV errors in P frame\\n\nall\nwrite");
  // A partial file left by an earlier run sits in the save folder; the job removes it.
  const QString leftover = out.Touch(".old.partial.mpg", "half of an earlier run");
  Add("good.mpg", 0, 1000);
  Add("bad.mpg", 0, 1000);
  settings().SaveMode = TSaveMode::smIndividually;
  QStringList problems;
  // The view is the connection's context, so this connection ends when the fixture's view is
  // destroyed.
  QObject::connect(&job, &TZoJointJob::Problems, &view,
                   [&](const QStringList& lines) { problems = lines; });

  job.RunJob(candidates);

  EXPECT_EQ(view.status, "保存しましたが、欠けがあるかもしれません");
  EXPECT_EQ(problems, QStringList({"bad.mpg(2/2)：" + common::DamagedInputReason()}));
  EXPECT_EQ(QDir(out.Path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"bad.mp4", "good.mp4"}));
  EXPECT_FALSE(QFile::exists(leftover));
}

TEST_F(ZoJointJob, ALinkInTheWorkingFolderKeepsWhatItPointsTo) {
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT", "write");
  TempFolder elsewhere;
  const QString precious = elsewhere.Touch("keep/precious.mpg", "keep");
  QDir().mkpath(settings().WorkDir);
  // The link in the working folder points at a folder outside it; emptying the working folder
  // removes the link but leaves the file it reaches.
  QFile::link(elsewhere("keep"), settings().WorkDir + "link");
  Add("a.mpg", 0, 1000);
  settings().SaveMode = TSaveMode::smJoint;

  job.RunJob(candidates);

  EXPECT_EQ(view.status, "全ての処理が完了しました");
  EXPECT_TRUE(QFile::exists(precious));
  EXPECT_TRUE(QDir(settings().WorkDir).isEmpty());
}

}  // namespace
