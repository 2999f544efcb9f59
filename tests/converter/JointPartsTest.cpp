// The front's reading of the editor's joint job: which cuts write
// intermediates, how a joint run over them is rewritten, and when a joined
// file is taken to be its numbered parts (real files made at test time).
#include "converter/JointParts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <algorithm>

#include "converter/JointPartsProbe.h"
#include "tests/converter/LineWords.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/TempFolder.h"

namespace {

using converter_tests::Words;

// The editor's cut line up to its output; it ends in a blank, so each case's path appended to it
// becomes the line's last word.
const std::string kCut =
    "-y -t 2 -i /v/a.mpg -async 100 -r 30 -ss 5 -s 640x480 -vcodec mpeg1video -b 2048kb -f "
    "mpeg -acodec mp2 -ac 2 -ar 48000 -ab 256kb ";
// A joint run that reads joint.mpg from the work folder and writes a partial FLV; the probe is
// asked about that input.
const std::string kJoint =
    "-y -i /c/Vorneth/ClipLoom/tmp/joint.mpg -async 100 -r 30 -s 640x480 -vcodec flv -b 2048kb "
    "-f flv -acodec libmp3lame -ac 2 -ar 44100 -ab 256kb /o/.movie.partial.flv";

// Only a numbered file, or a ".N.partial" one, lying directly in the ClipLoom tmp folder counts as
// an intermediate; a path elsewhere, a named file or one in a subfolder keeps its bit rate.
TEST(JointJobRewrite, OnlyTheEditorsIntermediateCutsAreWrittenAtHighQuality) {
  const struct {
    std::string output;
    bool intermediate;
  } cases[] = {
      {"/home/u/.cache/Vorneth/ClipLoom/tmp/0.mpg", true},
      {"/home/u/.cache/Vorneth/ClipLoom/tmp/.12.partial.mpg", true},
      {"/home/u/Videos/0.mpg", false},
      {"/home/u/.cache/Vorneth/ClipLoom/tmp/clip.mpg", false},
      {"/home/u/.cache/Vorneth/ClipLoom/tmp/sub/0.mpg", false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> expected = Words(kCut + c.output);
    if (c.intermediate) {
      // The match is exact, so "-ab" is never taken for the video rate; the rate word and its
      // value become "-q:v 2".
      const auto rate = std::find(expected.begin(), expected.end(), "-b");
      *rate = "-q:v";
      *(rate + 1) = "2";
    }
    // No probe is passed because a cut has no joint input to read.
    EXPECT_EQ(converter::RewriteJointJob(Words(kCut + c.output), {}), expected) << c.output;
  }
}

// The first part's clock starts at 10000 ticks of a 1 MHz clock, 0.01 s; the second part has no
// sound and must be filled with silence.
TEST(JointJobRewrite, AJointRunReadsItsPartsAndJoinsThemByTheirFrames) {
  const std::vector<converter::JointPart> parts = {
      {.path = "/c/0.mpg",
       .width = 640,
       .height = 480,
       .frames = 45,
       .firstFrameTicks = 10000,
       .clockRate = 1000000,
       .hasAudio = true},
      {.path = "/c/1.mpg", .width = 640, .height = 480, .frames = 30, .hasAudio = false}};
  std::string asked;
  // The probe records the input it is asked for and answers with the parts.
  const std::vector<std::string> rewritten =
      converter::RewriteJointJob(Words(kJoint), [&](const std::string& input) {
        asked = input;
        return parts;
      });
  EXPECT_EQ(asked, "/c/Vorneth/ClipLoom/tmp/joint.mpg");
  // Thirty words: five for "-y" and the two inputs, two for the filter graph, and twenty-three for
  // the output's options and path.
  ASSERT_EQ(rewritten.size(), 30u);
  EXPECT_EQ(std::vector(rewritten.begin(), rewritten.begin() + 5),
            Words("-y -i /c/0.mpg -i /c/1.mpg"));
  EXPECT_EQ(rewritten[5], "-filter_complex");
  // The output's options follow unchanged but for "-async", which the graph
  // does.
  EXPECT_EQ(std::vector(rewritten.begin() + 7, rewritten.end()),
            Words("-map [v] -map [a] -r 30 -s 640x480 -vcodec flv -b 2048kb -f flv -acodec "
                  "libmp3lame -ac 2 -ar 44100 -ab 256kb /o/.movie.partial.flv"));
  const std::string& graph = rewritten[6];
  // The sound lengths come from the frames: 45 frames at 30 a second is 1.5 s, or 72000 samples at
  // 48000 Hz, and 30 frames is 48000 samples.
  for (const char* piece :
       {"[0:v:0]setpts=N*1/30/TB,",                                        // frame n at n/30 s
        "[0:a:0]asetpts=PTS-10000/1000000/TB,aresample=48000:async=100:",  // from its frame
        "apad=whole_len=72000,atrim=end_sample=72000[a0]",                 // 45 frames long
        "anullsrc=r=48000:cl=stereo,atrim=end_sample=48000[a1]",           // silence for 30 frames
        "[v0][a0][v1][a1]concat=n=2:v=1:a=1[v][a]"})
    EXPECT_NE(graph.find(piece), std::string::npos) << piece << " in " << graph;

  // A probe that finds no parts leaves the joint line as it was.
  const std::optional<std::vector<converter::JointPart>> none;
  EXPECT_EQ(converter::RewriteJointJob(Words(kJoint), [&](const std::string&) { return none; }),
            Words(kJoint));
  // A joint line that cuts its own input is left whole even when its parts are known.
  const std::string cutsItself = kJoint + " -ss 3";
  EXPECT_EQ(
      converter::RewriteJointJob(Words(cutsItself), [&](const std::string&) { return parts; }),
      Words(cutsItself));
}

TEST(JointPartsProbe, AJoinedFileIsItsNumberedPartsOnlyWhenItsBytesAreTheirs) {
  testing_support::TempFolder folder;
  QString log;
  // Frames and whether there is sound, for parts 0 and 1.
  const std::pair<int, bool> made[] = {{45, true}, {30, false}};
  QByteArray joined;
  // Each part is made as a real file, and its bytes are appended in order to build the joined
  // file.
  for (int i = 0; i < 2; ++i) {
    const QString part = folder(QString::number(i) + ".mpg");
    ASSERT_TRUE(testing_support::MakeClip(
        part,
        {.seconds = made[i].first / 30.0,
         .fps = 30,
         .audio = made[i].second,
         .outputOptions = {"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg"}},
        &log))
        << log.toStdString();
    QFile file(part);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    joined += file.readAll();
  }
  // Writes the bytes under the name in the folder and returns that path for the probe.
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(folder(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return folder(name).toStdString();
  };

  const std::optional<std::vector<converter::JointPart>> parts =
      converter::ProbeJointParts(write("joint.mpg", joined));
  ASSERT_TRUE(parts.has_value());
  ASSERT_EQ(parts->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*parts)[i].path, folder(QString::number(i) + ".mpg").toStdString());
    EXPECT_EQ((*parts)[i].frames, made[i].first);
    EXPECT_EQ((*parts)[i].hasAudio, made[i].second);
    EXPECT_EQ((*parts)[i].width, 160);
    EXPECT_EQ((*parts)[i].rateNum * 1.0 / (*parts)[i].rateDen, 30.0);
  }

  QByteArray changed = joined;
  changed[changed.size() / 2 + 100] = char(~changed[changed.size() / 2 + 100]);
  // One byte too many, one too few, or the right bytes under another name: in each case the probe
  // must not take the file as its parts.
  for (const auto& [name, bytes] : {std::pair{QString("joint.mpg"), joined + "x"},
                                    {QString("joint.mpg"), joined.left(joined.size() - 1)},
                                    {QString("other.mpg"), joined}}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(converter::ProbeJointParts(write(name, bytes)).has_value());
  }
}

}  // namespace
