// The save job on its own, against the scripted fake converter and a
// recorder of what it tells its window: both modes' steps and texts, cancel
// in the middle of a run, failures, and what the working folder holds
// afterwards.
#include "cliploom/core/ZoJointJob.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "cliploom/core/ZoJointMovInfo.h"
#include "tests/support/Converters.h"
#include "tests/cliploom/core/JointJobRecorder.h"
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
    testing_support::InstallFakeConverter(programs.Path());
    job.SetConverterFolder(programs.Path());
    settings().ConverterPath = "lib/ffmpeg";
    settings().WorkDir = work.Path() + "/tmp/";
    settings().SaveDir = out.Path() + "/";
    settings().SaveFileName = "movie.mp4";
    settings().MovWidth = 320;
    settings().MovHeight = 240;
    settings().MovType = TMovType::mtMP4;
  }

  cliploom::JobSettings& settings() { return candidates.Settings; }

  void Add(const QString& name, int start, int end) {
    candidates.AddJointMovInfo(
        std::make_unique<TZoJointMovInfo>(sources.Touch(name, "source"), start, end, QImage()));
  }

  QStringList Statuses() const { return view.log.filter("status "); }

  TempFolder programs, sources, out, work;
  TZoJointMovInfoManager candidates;
  TZoJointJob job;
  // What the progress window would be told.
  testing_support::JointJobRecorder view{job};
};

TEST_F(ZoJointJob, JointJobCutsJoinsWritesAndEmptiesTheWorkingFolder) {
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT",
                           "only:0.mpg\nwrite:first\nonly:1.mpg\nwrite:second\n"
                           "only:joint.mpg\nout:frame=   40 time=00:00:01.50 bitrate=1\\r\nwrite");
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
  EXPECT_TRUE(view.log.contains("range 0-2000"));
  EXPECT_TRUE(view.log.contains("range 0-1"));
  EXPECT_TRUE(view.log.contains("range 0-3500"));  // the whole length for the joint run
  EXPECT_TRUE(view.log.contains("at 1500"));
  EXPECT_EQ(view.log.last(), "finished");
  EXPECT_TRUE(view.openDir);
  EXPECT_TRUE(QFile::exists(out("movie.mp4")));
  EXPECT_TRUE(QDir(settings().WorkDir).exists());
  EXPECT_TRUE(QDir(settings().WorkDir).isEmpty());
}

TEST_F(ZoJointJob, CancelDuringTheThirdOfFiveIndividualRunsStopsItAtItsNextLine) {
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT",
                           "write:partial\nout:frame=   10 time=0.20 bitrate=1\\r\nsleep:200\n"
                           "write\nout:frame=   20 time=0.40 bitrate=1\\r\n");
  for (int i = 0; i < 5; ++i) Add("a.mpg", 0, 1000);
  settings().SaveMode = TSaveMode::smIndividually;
  settings().MovType = TMovType::mtMPG;
  view.cancelWhen = [](const QString& text) { return text.contains("(3/5)"); };

  job.RunJob(candidates);

  EXPECT_EQ(view.status, "キャンセルしました");
  EXPECT_EQ(view.position, 0);
  EXPECT_EQ(view.log.last(), "finished");
  EXPECT_TRUE(view.openDir);  // after the first two runs
  const auto content = [&](const QString& name) {
    QFile file(out(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
  };
  EXPECT_EQ(content("a.mpg"), "fake output");
  EXPECT_EQ(content("a(1).mpg"), "fake output");
  EXPECT_EQ(content("a(2).mpg"), "partial");
  EXPECT_FALSE(QFile::exists(out("a(3).mpg")));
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
  EXPECT_TRUE(QFile::exists(settings().WorkDir + "0.mpg"));
  EXPECT_TRUE(QFile::exists(settings().WorkDir + "1.mpg"));
  EXPECT_FALSE(QFile::exists(settings().WorkDir + "joint.mpg"));
  EXPECT_FALSE(QFile::exists(out("movie.mp4")));

  // The next joint job starts with a fresh working folder and a cleared flag.
  view.cancelWhen = nullptr;
  ScopedEnvironment fail("FAKE_CONVERTER_SCRIPT", "only:joint.mpg\nwrite\nall\nexit:1");
  view.log.clear();
  job.RunJob(candidates);
  // No cut wrote its file, so the join cannot find the first one.
  EXPECT_EQ(Statuses().mid(Statuses().size() - 2),
            QStringList({"status 動画の結合を行っています", "status エラーが発生しました。"}));
  EXPECT_TRUE(view.log.contains("status 処理が失敗しました"));
  EXPECT_FALSE(QFile::exists(settings().WorkDir + "1.mpg"));
  EXPECT_EQ(view.log.last(), "finished");
}

TEST_F(ZoJointJob, AFailedIndividualRunIsSaidAndTheJobGoesOn) {
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT", "only:bad\nexit:1\nall\nwrite");
  Add("bad.mpg", 0, 1000);
  Add("good.mpg", 0, 1000);
  settings().SaveMode = TSaveMode::smIndividually;

  job.RunJob(candidates);

  EXPECT_EQ(
      Statuses(),
      QStringList({"status bad.mpgを処理しています(1/2)", "status 処理が失敗しました",
                   "status good.mpgを処理しています(2/2)", "status 全ての処理が完了しました"}));
  EXPECT_TRUE(QFile::exists(out("good.mp4")));
}

TEST_F(ZoJointJob, ALinkInTheWorkingFolderKeepsWhatItPointsTo) {
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT", "write");
  TempFolder elsewhere;
  const QString precious = elsewhere.Touch("keep/precious.mpg", "keep");
  QDir().mkpath(settings().WorkDir);
  QFile::link(elsewhere("keep"), settings().WorkDir + "link");
  Add("a.mpg", 0, 1000);
  settings().SaveMode = TSaveMode::smJoint;

  job.RunJob(candidates);

  EXPECT_EQ(view.status, "全ての処理が完了しました");
  EXPECT_TRUE(QFile::exists(precious));
  EXPECT_TRUE(QDir(settings().WorkDir).isEmpty());
}

}  // namespace
