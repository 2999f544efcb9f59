// A long conversion through the built lib/ffmpeg, spread over the cores, of
// a whole file (DiscLoom) or of the editor's cut (MPEG-1, MPEG-4 or FLV): its
// output must be the single run's in frames, order, bit rate and sync, its
// sound must have no seam, its progress must rise as one position, and a cancel or a failed
// part must end every run it started and leave no file behind. Short clips
// are split here by lowering the length from which the front splits.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>

#include "cliploom/core/JobProgress.h"
#include "cliploom/core/JobSettings.h"
#include "cliploom/core/MovType.h"
#include "cliploom/core/ZoJointMovInfo.h"
#include "common/ConvertFailure.h"
#include "discloom/core/ZoConvertInfo.h"
#include "platform/process/CommandLineText.h"
#include "platform/process/DosCommand.h"
#include "tests/support/Converters.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/SoundSync.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

using testing_support::ScopedEnvironment;

// A beep heard this far from its flash is still heard with it.
constexpr double kInSync = 0.040;
// Three parts on any machine: two seams to cross.
constexpr const char* kParts = "3";

// DiscLoom's arguments for a file, as the program hands them to lib/ffmpeg.
QStringList DvdArguments(const QString& source, const QString& output) {
  return platform::SplitCommandLine(
      discloom::ZoConvertInfoObjectList::BuildCommandLine(source, output));
}

// A program's command line that converts a source, and the name of its
// output (the editor's joint job writes its parts into its work folder).
struct ProgramLine {
  std::function<QString(const QString& source, const QString& output)> write;
  QString outputName = "out.mpg";
};

const ProgramLine kDiscLoom = {[](const QString& source, const QString& output) {
  return "lib/ffmpeg" + discloom::ZoConvertInfoObjectList::BuildCommandLine(source, output);
}};

// The editor's cut from `startMs` to `endMs` of the output `type`: written
// alone at the source's size, or as a part of a joint job at `size`.
ProgramLine EditorCut(int startMs, int endMs, QSize size = {},
                      cliploom::TMovType type = cliploom::TMovType::mtMPG) {
  const bool joint = size.isValid();
  return {[=](const QString& source, const QString& output) {
            cliploom::JobSettings settings;
            settings.ConverterPath = "lib/ffmpeg";
            settings.SaveMode =
                joint ? cliploom::TSaveMode::smJoint : cliploom::TSaveMode::smIndividually;
            settings.MovWidth = size.width();
            settings.MovHeight = size.height();
            settings.MovType = type;
            return cliploom::CutCommandWriting(
                settings, cliploom::TZoJointMovInfo(source, startMs, endMs, QImage()), output);
          },
          joint ? "Vorneth/ClipLoom/tmp/0.mpg" : "out" + cliploom::MovTypeExtension(type)};
}

// The bytes of the picture's packets of `path`.
qint64 PictureBytes(const QString& path) {
  qint64 bytes = 0;
  for (const QString& size : testing_support::Probe(path, "packet=size", "v:0").split('\n'))
    bytes += size.toLongLong();
  return bytes;
}

class SegmentedConversion : public ::testing::Test {
 protected:
  SegmentedConversion() { testing_support::RunBuiltFrontLogging(runner, log); }

  // Converts `source` with the program's line, the front told to split from
  // `shortest` seconds on (by default: from none or never), and expects it
  // to have run in segments or in one run.
  QString Convert(const QString& source, bool segmented, const ProgramLine& program = kDiscLoom,
                  const QByteArray& shortest = {}, const QByteArray& partCount = kParts) {
    const QString output =
        folder(QString(segmented ? "segmented/" : "single/") + program.outputName);
    QDir().mkpath(QFileInfo(output).path());
    const QByteArray splitFrom = !shortest.isEmpty() ? shortest
                                 : segmented         ? QByteArray("0")
                                                     : QByteArray("1e9");
    const ScopedEnvironment shortestSplit("LOOM_SEGMENT_MIN_SECONDS", splitFrom);
    const ScopedEnvironment parts("LOOM_SEGMENT_COUNT", partCount);
    log.clear();
    runner.CommandLine = program.write(source, output);
    EXPECT_EQ(runner.RunAndWait(), 0) << log.toStdString();
    // ffmpeg's own report of its streams shows only where it ran alone.
    EXPECT_EQ(log.contains("Stream mapping:"), !segmented) << log.toStdString();
    if (segmented) ExpectOneRisingPosition(output);
    return output;
  }

  // The progress the editor reads from the log never falls and ends at the
  // output's length.
  void ExpectOneRisingPosition(const QString& output) {
    std::vector<int> positions;
    for (const QString& line : log.split('\n'))
      if (const std::optional<int> position = cliploom::ReadProgressMilliseconds(line))
        positions.push_back(*position);
    ASSERT_FALSE(positions.empty()) << log.toStdString();
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << log.toStdString();
    EXPECT_NEAR(positions.back(), testing_support::CountVideoFrames(output) * 1000 / 30, 100);
  }

  testing_support::TempFolder folder;
  platform::TDosCommand runner;
  QString log;
};

TEST_F(SegmentedConversion, GivesTheSingleRunsFramesInOrder) {
  // A DVD stream at 29.97 frames a second converted to 30 (a frame added now
  // and then), and 25 frames a second MPEG-2 (one in five doubled); whole,
  // and cut from starts between keyframes. The 29.97 cut is long enough to
  // take an added frame, so that its last frame would take a slot beyond its
  // length, which the single run leaves out; its FLV meets the rate by
  // dropping frames only, and its MP4 doubles them as MPEG-1 does, every
  // frame at the single run's time stamp. Each part's encoder spends bits at
  // the line's rate, not as if it owed the time before its first frame
  // (which the grain of the cuts' clip, kept at a high quality, shows); a
  // part's first frames cost a little more, which parts this short show.
  const testing_support::ClipOptions ntscDvd = {.seconds = 8,
                                                .width = 720,
                                                .height = 480,
                                                .fps = 29.97,
                                                .frameBarcode = true,
                                                .outputOptions = {"-target", "ntsc-dvd"}};
  const QStringList mpeg2 = {"-c:v", "mpeg2video", "-g",  "15", "-bf",
                             "2",    "-c:a",       "mp2", "-f", "mpeg"};
  const QStringList kHighQuality = {"-q:v", "2"};
  const testing_support::ClipOptions mpeg2At25 = {
      .seconds = 8, .width = 320, .height = 240, .frameBarcode = true, .outputOptions = mpeg2};
  const testing_support::ClipOptions mpeg2At2997 = {.seconds = 20,
                                                    .width = 320,
                                                    .height = 240,
                                                    .fps = 29.97,
                                                    .frameBarcode = true,
                                                    .grain = true,
                                                    .outputOptions = mpeg2 + kHighQuality};
  const struct {
    const char* name;
    testing_support::ClipOptions clip;
    ProgramLine program;
    std::size_t frames;
  } rows[] = {
      {"ntsc-dvd", ntscDvd, kDiscLoom, 200},
      {"mpeg2 25 fps", mpeg2At25, kDiscLoom, 200},
      {"mpeg2 29.97 fps, editor's cut", mpeg2At2997, EditorCut(1234, 17934), 501},
      {"mpeg2 25 fps, joint job's part", mpeg2At25, EditorCut(2010, 7510, {320, 240}), 165},
      {"mpeg2 29.97 fps, editor's MP4 cut", mpeg2At2997,
       EditorCut(1234, 17934, {}, cliploom::TMovType::mtMP4), 501},
      {"mpeg2 29.97 fps, editor's FLV cut", mpeg2At2997,
       EditorCut(1234, 17934, {}, cliploom::TMovType::mtFLV), 500},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QString source = folder(QString(row.name) + ".VOB");
    QString makerLog;
    ASSERT_TRUE(testing_support::MakeClip(source, row.clip, &makerLog)) << makerLog.toStdString();
    const QString single = Convert(source, false, row.program);
    const std::vector<int> singleFrames = testing_support::ReadFrameBarcodes(single);
    ASSERT_GE(singleFrames.size(), row.frames);
    const QString segmented = Convert(source, true, row.program);
    EXPECT_EQ(testing_support::ReadFrameBarcodes(segmented), singleFrames);
    // A program stream stamps only some packets, as they fall.
    if (!segmented.endsWith(".mpg"))
      EXPECT_EQ(testing_support::Probe(segmented, "packet=pts", "v:0"),
                testing_support::Probe(single, "packet=pts", "v:0"));
    EXPECT_NEAR(double(PictureBytes(segmented)) / double(PictureBytes(single)), 1.0, 0.15);
  }
}

TEST_F(SegmentedConversion, EveryNumberOfPartsGivesTheSingleRunsFrames) {
  // At 25 frames a second to 30 the single run shows every fifth frame
  // twice; a part that began on such a frame would show it once and leave its
  // second slot empty. Where the parts begin depends on how many there are.
  const QString source = folder("25.VOB");
  QString makerLog;
  ASSERT_TRUE(testing_support::MakeClip(
      source,
      {.seconds = 8,
       .width = 320,
       .height = 240,
       .frameBarcode = true,
       .outputOptions = {"-c:v", "mpeg2video", "-g", "15", "-c:a", "mp2", "-f", "mpeg"}},
      &makerLog))
      << makerLog.toStdString();
  const std::vector<int> singleFrames =
      testing_support::ReadFrameBarcodes(Convert(source, false, kDiscLoom));
  ASSERT_EQ(singleFrames.size(), 240u);
  for (const QByteArray count : {"2", "3", "4", "5", "6", "7"}) {
    SCOPED_TRACE(count.toStdString() + " parts");
    EXPECT_EQ(testing_support::ReadFrameBarcodes(Convert(source, true, kDiscLoom, {}, count)),
              singleFrames);
  }
}

TEST_F(SegmentedConversion, KeepsFlashesWithBeepsAndTheToneWithoutSeams) {
  const QString source = folder("VTS_01_1.VOB");
  QString makerLog;
  ASSERT_TRUE(testing_support::MakeFlashClip(
      source, {.seconds = 12, .outputOptions = {"-target", "ntsc-dvd"}}, &makerLog))
      << makerLog.toStdString();
  // A clip with a steady tone: no step in the output's sound beyond the
  // tone's own as the single run writes it.
  const QString tone = folder("tone.VOB");
  ASSERT_TRUE(testing_support::MakeClip(
      tone, {.seconds = 9, .width = 320, .height = 240, .outputOptions = {"-target", "ntsc-dvd"}},
      &makerLog))
      << makerLog.toStdString();
  const struct {
    const char* name;
    ProgramLine program;
  } rows[] = {{"DiscLoom", kDiscLoom},
              {"editor's cut", EditorCut(1517, 8702)},
              {"editor's MP4 cut", EditorCut(1517, 8702, {}, cliploom::TMovType::mtMP4)},
              {"editor's FLV cut", EditorCut(1517, 8702, {}, cliploom::TMovType::mtFLV)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QString single = Convert(source, false, row.program);
    const QString segmented = Convert(source, true, row.program);
    EXPECT_LE(testing_support::LargestFlashToBeepDistance(segmented), kInSync);
    const auto expectClose = [](const std::vector<double>& ours,
                                const std::vector<double>& theirs) {
      ASSERT_EQ(ours.size(), theirs.size());
      for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], theirs[i], kInSync) << i;
    };
    expectClose(testing_support::FlashTimes(segmented), testing_support::FlashTimes(single));
    expectClose(testing_support::BeepTimes(segmented), testing_support::BeepTimes(single));

    const int ownStep = testing_support::LargestSampleStep(Convert(tone, false, row.program));
    ASSERT_GT(ownStep, 0);
    EXPECT_LE(testing_support::LargestSampleStep(Convert(tone, true, row.program)), ownStep);
  }
}

TEST_F(SegmentedConversion, LeavesASourceWhoseClockRestartsToOneRun) {
  // The editor's joint file: cuts put end to end, each with its own clock
  // from zero. A seek by time cannot find a part of it, so it stays whole.
  const QString cut = folder("cut.mpg");
  QString makerLog;
  ASSERT_TRUE(
      testing_support::MakeClip(cut, {.seconds = 4, .outputOptions = {"-f", "mpeg"}}, &makerLog))
      << makerLog.toStdString();
  QFile joint(folder("joint.mpg"));
  QFile part(cut);
  ASSERT_TRUE(joint.open(QIODevice::WriteOnly) && part.open(QIODevice::ReadOnly));
  const QByteArray bytes = part.readAll();
  joint.write(bytes + bytes + bytes);
  joint.close();
  const QString output = Convert(joint.fileName(), /*segmented=*/false, kDiscLoom, "0");
  EXPECT_NEAR(testing_support::CountVideoFrames(output), 3 * 4 * 30, 6);
}

// The processes whose parent is `parent`.
std::vector<qint64> ChildrenOf(qint64 parent) {
  std::vector<qint64> children;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    QFile stat("/proc/" + entry + "/stat");
    if (!entry.toLongLong() || !stat.open(QIODevice::ReadOnly)) continue;
    // pid (name) state ppid ...: the name may hold blanks, so read after ')'.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[1].toLongLong() == parent)
      children.push_back(entry.toLongLong());
  }
  return children;
}

bool IsGone(qint64 pid) {
  QFile stat("/proc/" + QString::number(pid) + "/stat");
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray text = stat.readAll();
  return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";  // ended, not yet reaped
}

TEST_F(SegmentedConversion, EndsEveryRunWhenStoppedInTheMiddle) {
  const QString source = folder("source/VTS_01_1.VOB");
  QDir().mkpath(folder("source"));
  QString makerLog;
  ASSERT_TRUE(testing_support::MakeClip(source,
                                        {.seconds = 40,
                                         .width = 720,
                                         .height = 480,
                                         .fps = 29.97,
                                         .outputOptions = {"-target", "ntsc-dvd"}},
                                        &makerLog))
      << makerLog.toStdString();
  const QString saveFolder = folder.MakeFolder("save");
  const ScopedEnvironment shortest("LOOM_SEGMENT_MIN_SECONDS", "0");
  const ScopedEnvironment parts("LOOM_SEGMENT_COUNT", kParts);
  // The program's cancel kills the front's process group; a front killed
  // alone or told to end must take its runs with it all the same.
  const struct {
    const char* name;
    bool group;
    int signal;
  } ways[] = {{"group killed", true, SIGKILL},
              {"front killed alone", false, SIGKILL},
              {"front told to end", false, SIGTERM}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    QProcess front;
    front.setProcessChannelMode(QProcess::MergedChannels);
    front.setChildProcessModifier([] { ::setsid(); });
    front.start(testing_support::ConverterFrontPath(),
                DvdArguments(source, saveFolder + "/VTS_01_1.mpg"));
    ASSERT_TRUE(front.waitForStarted());
    // Mid-way: the first summed progress line has come.
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] {
          front.waitForReadyRead(100);
          return front.peek(1 << 20).contains("time=");
        },
        60000));
    const std::vector<qint64> runs = ChildrenOf(front.processId());
    // Three parts of the picture, and the sound unless its short run has
    // ended already.
    EXPECT_GE(runs.size(), 3u);
    EXPECT_LE(runs.size(), 4u);
    ::kill(way.group ? -front.processId() : front.processId(), way.signal);
    ASSERT_TRUE(front.waitForFinished(10000));
    for (const qint64 run : runs)
      EXPECT_TRUE(testing_support::WaitUntil([&] { return IsGone(run); })) << run;
    // The output's name stays only after a kill, which nothing can answer;
    // the programs remove it. Temporary files never have one.
    QStringList left = QDir(saveFolder).entryList(QDir::Files | QDir::Hidden);
    if (way.signal == SIGKILL) left.removeAll("VTS_01_1.mpg");
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
    if (way.signal == SIGTERM) {
      EXPECT_EQ(front.exitCode(), 255);
    }
  }
}

TEST_F(SegmentedConversion, AFailedPartFailsTheConversionWithItsReason) {
  const QString source = folder("VTS_01_1.VOB");
  QString makerLog;
  ASSERT_TRUE(
      testing_support::MakeClip(source, {.seconds = 4, .outputOptions = {"-f", "mpeg"}}, &makerLog))
      << makerLog.toStdString();
  const QString output = folder("VTS_01_1.mpg");
  // Every part but the first starts at a cut: the second part fails at once
  // with ffmpeg's words; the first part and the sound would never end.
  const ScopedEnvironment converter("LOOM_FFMPEG", testing_support::FakeConverterPath().toUtf8());
  const ScopedEnvironment script("FAKE_CONVERTER_SCRIPT",
                                 "only:trim=start\n"
                                 "err:pipe:3: No space left on device\\n\n"
                                 "exit:1\n"
                                 "all\n"
                                 "hang\n");
  const ScopedEnvironment shortest("LOOM_SEGMENT_MIN_SECONDS", "0");
  const ScopedEnvironment parts("LOOM_SEGMENT_COUNT", "2");
  QProcess front;
  front.start(testing_support::ConverterFrontPath(), DvdArguments(source, output));
  ASSERT_TRUE(front.waitForFinished(30000));
  const QString errors = QString::fromUtf8(front.readAllStandardError());
  EXPECT_EQ(front.exitStatus(), QProcess::NormalExit);
  EXPECT_NE(front.exitCode(), 0) << errors.toStdString();
  EXPECT_TRUE(errors.contains("part 2 of 2 of the picture failed")) << errors.toStdString();
  EXPECT_EQ(common::FailureReasonFor(errors.split('\n'), front.exitCode()),
            common::FailureReasonFor({"No space left on device"}, 1));
  EXPECT_FALSE(QFile::exists(output));
}

}  // namespace
