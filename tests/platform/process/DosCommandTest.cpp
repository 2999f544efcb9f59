/*
 * Runs TDosCommand against a fake converter installed in a temporary folder, whose behaviour each
 * test sets through the FAKE_CONVERTER_SCRIPT environment variable. The fixture routes OnNewLine
 * and OnTerminated through replaceable functions that record events, so tests check the order of
 * lines and the end, exit codes, stopping, nested runs and throwing handlers. Process groups and
 * liveness are read from /proc, so the tests need Linux.
 */
#include "platform/process/DosCommand.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>

#include "platform/process/CommandLineText.h"
#include "platform/process/LineSplitter.h"
#include "tests/support/Converters.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::kWholeLine;
using platform::TDosCommand;
using testing_support::ScopedEnvironment;

// Fields of /proc/PID/stat after the command name: state, ppid, pgrp, ...
QList<QByteArray> StatFields(const QString& pid) {
  // The command name sits in parentheses and may itself hold spaces or ')', so the fields start
  // two characters after the last ')'; a process that is gone gives an empty list.
  QFile stat("/proc/" + pid + "/stat");
  if (!stat.open(QIODevice::ReadOnly)) return {};
  const QByteArray text = stat.readAll();
  return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

int ProcessGroupOf(qint64 pid) {
  const auto fields = StatFields(QString::number(pid));
  // Field 2 after the name is the process group; -1 when the process cannot be read.
  return fields.size() > 2 ? fields[2].toInt() : -1;
}

// Processes of the group that have not ended (zombies count as ended).
int LiveProcessesInGroup(int group) {
  int live = 0;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const auto fields = StatFields(entry);
    if (fields.size() > 2 && fields[2].toInt() == group && fields[0] != "Z") ++live;
  }
  return live;
}

class DosCommandTest : public ::testing::Test {
 protected:
  DosCommandTest() {
    testing_support::InstallFakeConverter(folder.Path());
    // "lib/ffmpeg" in command lines resolves against this folder, where the fake converter was
    // installed.
    runner.SetProgramFolder(folder.Path());
    // The runner's events go to onLine and onEnd, which a test may replace.
    onLine = [this](const QString& line, int outputType) {
      if (outputType == kWholeLine) events.push_back("line " + line);
    };
    onEnd = [this](int exitCode) { events.push_back("end " + QString::number(exitCode)); };
    QObject::connect(&runner, &TDosCommand::OnNewLine, &runner,
                     [this](const QString& line, int outputType) { onLine(line, outputType); });
    QObject::connect(&runner, &TDosCommand::OnTerminated, &runner,
                     [this](int exitCode) { onEnd(exitCode); });
  }

  int Run(const QByteArray& script) {
    // The script is set only for the length of this run; a command line the test set is kept,
    // otherwise the default converts in.mpg to out.mpg in the folder.
    const ScopedEnvironment environment("FAKE_CONVERTER_SCRIPT", script);
    if (runner.CommandLine.isEmpty())
      runner.CommandLine = "lib/ffmpeg -y -i " + platform::QuotePath(folder("in.mpg")) + " " +
                           platform::QuotePath(folder("out.mpg"));
    return runner.RunAndWait();
  }

  testing_support::TempFolder folder;
  TDosCommand runner;
  QStringList events;
  std::function<void(const QString& line, int outputType)> onLine;
  std::function<void(int exitCode)> onEnd;
};

TEST_F(DosCommandTest, DeliversLinesInOrderThenTheEnd) {
  bool runningDuringLine = false;
  onLine = [&](const QString& line, int outputType) {
    runningDuringLine = runner.IsRunning();
    if (outputType == kWholeLine) events.push_back("line " + line);
  };
  // The fake ends lines with \n, \r and \r\n, and all three must split into whole lines; a stderr
  // line arrives among the stdout lines, and the run returns the child's exit code, 3.
  EXPECT_EQ(Run("out:banner\\n\n"
                "out:frame=    1 time=0.50 bitrate=1\\r\n"
                "sleep:20\n"
                "out:frame=    2 time=1.00 bitrate=1\\r\\n\n"
                "err:warning on stderr\\n\n"
                "write\n"
                "exit:3"),
            3);
  EXPECT_EQ(events, QStringList({"line banner", "line frame=    1 time=0.50 bitrate=1",
                                 "line frame=    2 time=1.00 bitrate=1", "line warning on stderr",
                                 "end 3"}));
  // Lines are delivered while the child still runs, not gathered until it ends.
  EXPECT_TRUE(runningDuringLine);
  EXPECT_FALSE(runner.IsRunning());
  QFile output(folder("out.mpg"));
  ASSERT_TRUE(output.open(QIODevice::ReadOnly));
  EXPECT_EQ(output.readAll(), "fake output");
}

TEST_F(DosCommandTest, EndsWithTheChildsExitCode) {
  const struct {
    const char* script;
    int exitCode;
  } cases[] = {
      {"exit:0", 0}, {"exit:1", 1}, {"exit:255", 255}, {"signal:9", 137}, {"signal:15", 143}};
  for (const auto& c : cases) {
    events.clear();
    EXPECT_EQ(Run(c.script), c.exitCode) << c.script;
    EXPECT_EQ(events, QStringList{"end " + QString::number(c.exitCode)}) << c.script;
  }
}

TEST_F(DosCommandTest, StopKillsTheWholeGroupAndEndsWith259) {
  qint64 grandchild = 0;
  int group = -1;
  int liveBeforeStop = 0;
  bool runningAfterStop = true;
  onLine = [&](const QString& line, int outputType) {
    if (outputType != kWholeLine) return;
    events.push_back("line " + line);
    // The fake reports a grandchild's pid; at the progress line the handler reads its group,
    // counts the live members, child and grandchild, and stops the run from inside the handler.
    if (line.startsWith("spawned=")) grandchild = line.mid(8).toLongLong();
    if (line.startsWith("frame=")) {
      group = ProcessGroupOf(grandchild);
      liveBeforeStop = LiveProcessesInGroup(group);
      runner.Stop();
      runningAfterStop = runner.IsRunning();
    }
  };
  EXPECT_EQ(Run("spawn\nout:frame=1 time=1.00 bitrate=1\\r\\nnot delivered after stop\\n\nhang"),
            TDosCommand::kStopped);
  // Stop takes effect at once: IsRunning is false right after it, the line after the progress line
  // is never delivered, so only three events appear, and the run ends with kStopped, 259; every
  // process of the group must be gone within ten seconds.
  EXPECT_FALSE(runningAfterStop);
  EXPECT_EQ(events.size(), 3);
  EXPECT_EQ(events.last(), "end 259");
  EXPECT_NE(group, getpgrp());  // the child leads a group of its own
  EXPECT_EQ(liveBeforeStop, 2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return LiveProcessesInGroup(group) == 0; }, 10000));
}

TEST_F(DosCommandTest, ThrowingHandlersLoseOnlyTheirLine) {
  onLine = [&](const QString& line, int outputType) {
    if (outputType != kWholeLine) return;
    // A throwing line handler loses only line b, and a throwing end handler still lets RunAndWait
    // return 0 with the runner stopped.
    if (line == "b") throw std::runtime_error("handler failed");
    events.push_back("line " + line);
  };
  onEnd = [](int) { throw std::runtime_error("end handler failed"); };
  EXPECT_EQ(Run("out:a\\nb\\nc\\n"), 0);
  EXPECT_EQ(events, QStringList({"line a", "line c"}));
  EXPECT_FALSE(runner.IsRunning());
}

TEST_F(DosCommandTest, EmptyCommandLineStartsNothing) {
  // An empty or blank command line returns 0 without any event, not even an end.
  for (const QString commandLine : {"", " \t "}) {
    runner.CommandLine = commandLine;
    EXPECT_EQ(runner.RunAndWait(), 0);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(runner.IsRunning());
  }
}

TEST_F(DosCommandTest, MissingProgramIsReportedAndEndsTheRun) {
  QObject::connect(&runner, &TDosCommand::OnStartFailed, &runner,
                   [this](const QString& message) { events.push_back("failed " + message); });
  runner.CommandLine = "lib/missing -y -i \"/in.mpg\" \"/out.mpg\"";
  const int exitCode = runner.RunAndWait();
  EXPECT_NE(exitCode, 0);
  // The start failure is reported with the whole command line, followed by an end carrying the
  // same non-zero code RunAndWait returned.
  EXPECT_EQ(events, (QStringList{"failed lib/missing -y -i \"/in.mpg\" \"/out.mpg\" doesn't exist.",
                                 "end " + QString::number(exitCode)}));
  EXPECT_FALSE(runner.IsRunning());
}

TEST_F(DosCommandTest, NextRunMayStartFromTheEndEvent) {
  bool runningDuringSecond = false;
  int nestedResult = -1;
  runner.CommandLine = "lib/ffmpeg -i \"first\"";
  onLine = [&](const QString& line, int outputType) {
    if (outputType != kWholeLine) return;
    events.push_back("line " + line);
    if (line == "one") {
      // Starting a run while one is going throws logic_error; inside the end handler, with
      // IsRunning already false, a nested RunAndWait is allowed and runs to its own end.
      EXPECT_THROW(runner.RunAndWait(), std::logic_error);
    }
    if (line == "two") runningDuringSecond = runner.IsRunning();
  };
  onEnd = [&](int exitCode) {
    events.push_back("end " + QString::number(exitCode));
    if (exitCode != 5) return;
    EXPECT_FALSE(runner.IsRunning());
    runner.CommandLine = "lib/ffmpeg -i \"second\"";
    nestedResult = runner.RunAndWait();
  };
  // The outer RunAndWait returns the first run's 5 even though the second run finished inside it
  // with 0.
  EXPECT_EQ(Run("only:first\nout:one\\n\nexit:5\nonly:second\nout:two\\n\nexit:0"), 5);
  EXPECT_EQ(nestedResult, 0);
  EXPECT_EQ(events, QStringList({"line one", "end 5", "line two", "end 0"}));
  EXPECT_TRUE(runningDuringSecond);
  EXPECT_FALSE(runner.IsRunning());
}

TEST_F(DosCommandTest, FloodingChildLeavesTheEventLoopLive) {
  // The child writes progress lines without pause for far longer than the
  // test runs; a timer started with the first line must still get its turn.
  qint64 bytes = 0;
  bool timerFired = false;
  onLine = [&](const QString& line, int) {
    if (bytes == 0) {
      // Queued at the first line only, this timer fires only if the runner gives the event loop a
      // turn between reads; the 256 MiB cap stops a runner that never does, so the test fails
      // instead of running on.
      QTimer::singleShot(0, &runner, [&] {
        timerFired = true;
        runner.Stop();
      });
    }
    bytes += line.size() + 1;
    if (bytes > (qint64(256) << 20)) runner.Stop();  // the timer never came
  };
  EXPECT_EQ(Run("repeat:2000000000:frame=    1 time=0.50 bitrate=1\\r"), TDosCommand::kStopped);
  EXPECT_TRUE(timerFired);
}

TEST_F(DosCommandTest, LineWithoutEndArrivesInBoundedPieces) {
  QString xs;
  qsizetype longest = 0;
  onLine = [&](const QString& line, int outputType) {
    longest = std::max(longest, line.size());
    if (outputType != kWholeLine) return;
    if (line.startsWith('x'))
      xs += line;
    else
      events.push_back("line " + line);
  };
  // A mebibyte of x without a line end must arrive as pieces no longer than kDefaultMaxLineBytes
  // that together make every x, followed by the rest as ordinary lines and the end.
  EXPECT_EQ(Run("repeat:1048576:x\nout:\\nend\\n"), 0);
  EXPECT_EQ(xs, QString(1 << 20, 'x'));
  EXPECT_LE(longest, platform::LineSplitter::kDefaultMaxLineBytes);
  EXPECT_EQ(events, QStringList({"line end", "end 0"}));
}

// A program killed by a signal while its converter runs takes the converter
// with it; the converter runs through the built front.
TEST(DosCommandLifetime, ConverterEndsWithTheProgramThatRanIt) {
  // The built front is pointed at the fake through LOOM_FFMPEG and started as a separate program;
  // the fake prints its pid and then hangs.
  const ScopedEnvironment converter("LOOM_FFMPEG",
                                    testing_support::FakeConverterPath().toLocal8Bit());
  const ScopedEnvironment script("FAKE_CONVERTER_SCRIPT", "pid\nhang");
  QProcess program;
  program.start(testing_support::RunConverterPath(), {"lib/ffmpeg -y -i in.mpg out.mpg"});
  QString converterPid;
  while (converterPid.isEmpty() && program.waitForReadyRead(10000)) {
    const QString line = QString::fromLocal8Bit(program.readLine()).trimmed();
    if (line.startsWith("pid=")) converterPid = line.mid(4);
  }
  ASSERT_FALSE(converterPid.isEmpty());
  const auto isLive = [&] {
    const auto fields = StatFields(converterPid);
    return !fields.isEmpty() && fields[0] != "Z";
  };
  ASSERT_TRUE(isLive());

  ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
  program.waitForFinished();
  QElapsedTimer waited;
  waited.start();
  while (isLive() && waited.elapsed() < 1000) QTest::qWait(10);
  EXPECT_FALSE(isLive());
  if (isLive()) ::kill(static_cast<pid_t>(converterPid.toLongLong()), SIGKILL);
}

}  // namespace
