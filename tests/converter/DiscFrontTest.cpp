// The built lib/ffmpeg reading titles of DVD-Video folders made at test time,
// reached through the process runner as DiscLoom reaches it.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "platform/process/CommandLineText.h"
#include "platform/process/DosCommand.h"
#include "tests/support/Converters.h"
#include "tests/support/DvdMaker.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::QuotePath;
using testing_support::ScopedEnvironment;
using testing_support::TempFolder;

const QString kConversion =
    " -map 0:v:0 -map 0:i:0x80 -vcodec mpeg1video -b 4096kb -async 1000 -acodec mp2 -ac 2 "
    "-ar 48000 -ab 256k -f mpeg ";

// Fields of /proc/PID/stat after the command name: state, ppid, ...
QList<QByteArray> StatFields(const QString& pid) {
  QFile stat("/proc/" + pid + "/stat");
  if (!stat.open(QIODevice::ReadOnly)) return {};
  const QByteArray text = stat.readAll();
  return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

bool IsLive(const QString& pid) {
  const auto fields = StatFields(pid);
  return !fields.isEmpty() && fields[0] != "Z";
}

// The processes whose parent is `pid`.
QStringList ChildrenOf(const QString& pid) {
  QStringList children;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const auto fields = StatFields(entry);
    if (fields.size() > 1 && fields[1] == pid.toUtf8() && fields[0] != "Z") children << entry;
  }
  return children;
}

bool EndsSoon(const QString& pid) {
  QElapsedTimer waited;
  waited.start();
  while (IsLive(pid) && waited.elapsed() < 2000) QTest::qWait(10);
  return !IsLive(pid);
}

// A disc with a short title whose frames carry barcodes from 0, and a long
// noisy one (several MiB) whose reading outlasts a full pipe.
class DiscFront : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    QString log;
    ASSERT_TRUE(testing_support::MakeDvdClip((*folder_)("short.mpg"), {.seconds = 3}, &log))
        << log.toStdString();
    ASSERT_TRUE(
        testing_support::MakeDvdClip((*folder_)("long.mpg"), {.seconds = 4, .noise = true}, &log))
        << log.toStdString();
    ASSERT_EQ(testing_support::AuthorDvd(
                  (*folder_)("ディスク 1"),
                  {.audioLanguages = {"ja"},
                   .titles = {{{(*folder_)("short.mpg")}}, {{(*folder_)("long.mpg")}}}}),
              "");
  }
  static void TearDownTestSuite() { delete folder_; }

  DiscFront() {
    runner.SetProgramFolder(testing_support::BuiltProgramFolder());
    QObject::connect(&runner, &platform::TDosCommand::OnNewLine,
                     [this](const QString& line, int outputType) {
                       if (outputType == platform::kWholeLine) lines << line;
                     });
  }

  int Run(const QString& commandLine) {
    lines.clear();
    runner.CommandLine = commandLine;
    return runner.RunAndWait();
  }
  static QString TitleLine(const QString& disc, int title, const QString& output) {
    return "lib/ffmpeg -y -dvd_title " + QString::number(title) + " -i " + QuotePath(disc) +
           kConversion + QuotePath(output);
  }
  // A copy of the disc to spoil.
  QString CopyOfDisc() {
    const QString videoTs = copy.MakeFolder("disc/VIDEO_TS");
    const QString from = (*folder_)("ディスク 1/VIDEO_TS");
    for (const QString& name : QDir(from).entryList(QDir::Files))
      EXPECT_TRUE(QFile::copy(from + "/" + name, videoTs + "/" + name));
    return copy("disc");
  }

  static TempFolder* folder_;
  TempFolder out;
  TempFolder copy;
  platform::TDosCommand runner;
  QStringList lines;
};
TempFolder* DiscFront::folder_ = nullptr;

TEST_F(DiscFront, ATitleConvertsWithExactlyItsFrames) {
  const QString output = out("タイトル 1.mpg");
  ASSERT_EQ(Run(TitleLine((*folder_)("ディスク 1"), 1, output)), 0)
      << lines.join('\n').toStdString();
  EXPECT_EQ(testing_support::Probe(output, "stream=codec_name", "v:0"), "mpeg1video");
  EXPECT_EQ(testing_support::Probe(output, "stream=codec_name", "a:0"), "mp2");
  std::vector<int> expected;
  for (int frame = 0; frame < 75; ++frame) expected.push_back(frame);
  EXPECT_EQ(testing_support::ReadFrameBarcodes(output), expected);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const QString& line) { return line.contains("time="); }));
}

TEST_F(DiscFront, WhatCannotBeReadFailsWithItsReasonAndStartsNoConverter) {
  struct Case {
    QString disc;
    int title;
    QString said;
  };
  const QString disc = CopyOfDisc();
  ASSERT_TRUE(QFile::remove(disc + "/VIDEO_TS/VTS_01_1.VOB"));
  const Case cases[] = {
      {(*folder_)("ディスク 1"), 3, "the disc has no title 3"},
      {(*folder_)("none"), 1, "no such file or folder"},
      {disc, 1, "a VOB file is missing"},
  };
  for (const Case& c : cases) {
    const QString output = out("x.mpg");
    EXPECT_EQ(Run(TitleLine(c.disc, c.title, output)), 1);
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("lib/ffmpeg: " + c.said)) << lines[0].toStdString();
    EXPECT_FALSE(QFile::exists(output));
  }
}

// A title on disk, in a folder or an image, is read straight from its files
// by runs side by side: it comes out with the frames of the single run that
// reads it through the pipe, and at its bit rate.
TEST_F(DiscFront, ATitleOnDiskConvertsOverTheCoresAsInOneRun) {
  const QString image = out("disc.iso");
  ASSERT_EQ(testing_support::MakeDiscImage((*folder_)("ディスク 1"), image, "DISC"), "");
  const auto videoBytes = [](const QString& file) {
    return testing_support::Probe(file, "format=size").toLongLong() -
           testing_support::Probe(file, "stream=bit_rate", "a:0").toLongLong() * 4 / 8;
  };
  const ScopedEnvironment shortest("LOOM_SEGMENT_MIN_SECONDS", "0");
  for (const QString& disc : {(*folder_)("ディスク 1"), image}) {
    SCOPED_TRACE(disc.toStdString());
    const QString single = out("single.mpg");
    {
      const ScopedEnvironment oneCore("LOOM_SEGMENT_COUNT", "1");
      ASSERT_EQ(Run(TitleLine(disc, 2, single)), 0) << lines.join('\n').toStdString();
      EXPECT_TRUE(lines.join('\n').contains("Stream mapping:"));
    }
    const QString segmented = out("segmented.mpg");
    const ScopedEnvironment twoCores("LOOM_SEGMENT_COUNT", "2");
    ASSERT_EQ(Run(TitleLine(disc, 2, segmented)), 0) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.join('\n').contains("Stream mapping:"));
    const std::vector<int> frames = testing_support::ReadFrameBarcodes(single);
    ASSERT_EQ(frames.size(), 100u);
    EXPECT_EQ(testing_support::ReadFrameBarcodes(segmented), frames);
    // Each part's encoder spends bits at the line's rate, not as if it owed
    // the time before its first frame (half as much again). A part's first
    // frames cost a little more, which a part this short shows.
    EXPECT_LT(double(videoBytes(segmented)) / double(videoBytes(single)), 1.2);
  }
}

// Sectors that cannot be read halfway through a title fail the conversion:
// the converter never sees the stream end as if the title were shorter.
TEST_F(DiscFront, AReadErrorHalfwayFailsTheConversion) {
  const QString disc = CopyOfDisc();
  const QString vob = disc + "/VIDEO_TS/VTS_01_1.VOB";
  // The last 200 sectors, near the end of the long title: well after a full
  // pipe's worth, so that the converter has long been reading.
  ASSERT_GT(testing_support::ScrambleSectors(vob, int(QFileInfo(vob).size() / 2048) - 200), 0);
  // The converter ran until the reader came to the scrambled sectors, and
  // was killed there.
  EXPECT_EQ(Run(TitleLine(disc, 2, out("long.mpg"))), 128 + SIGKILL);
  ASSERT_GT(lines.size(), 1);
  EXPECT_TRUE(lines.last().startsWith("lib/ffmpeg: the DVD is encrypted (CSS)"))
      << lines.join('\n').toStdString();
}

// The reader ends with the converter, whether the run is cancelled or the
// program that ran it is killed.
TEST_F(DiscFront, TheReaderNeverOutlivesTheConverter) {
  const ScopedEnvironment converter("LOOM_FFMPEG",
                                    testing_support::FakeConverterPath().toLocal8Bit());
  const ScopedEnvironment script("FAKE_CONVERTER_SCRIPT", "pid\nhang");
  const QString line = TitleLine((*folder_)("ディスク 1"), 2, out("long.mpg"));

  // A cancel: the runner stops the converter and everything it started.
  QString converterPid;
  QObject::connect(&runner, &platform::TDosCommand::OnNewLine, [&](const QString& text, int) {
    if (text.startsWith("pid=")) {
      converterPid = text.mid(4);
      QTimer::singleShot(200, &runner, [&] { runner.Stop(); });
    }
  });
  QStringList readers;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &runner, [&] {
    if (!converterPid.isEmpty() && readers.isEmpty()) readers = ChildrenOf(converterPid);
  });
  watch.start(20);
  runner.CommandLine = line;
  runner.RunAndWait();
  watch.stop();
  ASSERT_EQ(readers.size(), 1);
  EXPECT_TRUE(EndsSoon(converterPid));
  EXPECT_TRUE(EndsSoon(readers[0]));

  // The program killed: the converter goes with it, and the reader with the
  // converter.
  QProcess program;
  program.start(testing_support::RunConverterPath(), {line});
  converterPid.clear();
  while (converterPid.isEmpty() && program.waitForReadyRead(10000)) {
    const QString text = QString::fromLocal8Bit(program.readLine()).trimmed();
    if (text.startsWith("pid=")) converterPid = text.mid(4);
  }
  ASSERT_FALSE(converterPid.isEmpty());
  readers.clear();
  QElapsedTimer waited;
  waited.start();
  while (readers.isEmpty() && waited.elapsed() < 5000) {
    readers = ChildrenOf(converterPid);
    QTest::qWait(10);
  }
  ASSERT_EQ(readers.size(), 1);
  ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
  program.waitForFinished();
  EXPECT_TRUE(EndsSoon(converterPid));
  EXPECT_TRUE(EndsSoon(readers[0]));
}

}  // namespace
