/*
 * Checks the converter command lines built from JobSettings, compared character for character,
 * blanks included. The cut command is built per candidate and the join command once. When each
 * candidate is saved as a file of its own, the output is named after the source, and only the last
 * extension is replaced. Quotes in names are escaped with backslashes. A "(1)" is added when the
 * name already exists in the save folder. Settings gives a fixed baseline that each case then
 * adjusts.
 */
#include "cliploom/core/JobSettings.h"

#include <gtest/gtest.h>

#include <QFile>

#include "cliploom/core/ZoJointMovInfo.h"
#include "tests/support/TempFolder.h"

namespace {

using cliploom::JobSettings;
using cliploom::TMovType;
using cliploom::TSaveMode;
using cliploom::TZoJointMovInfo;

// Start and end are in milliseconds; the thumbnail is left empty.
TZoJointMovInfo Candidate(const QString& file, int start, int end) {
  return TZoJointMovInfo(file, start, end, QImage());
}

JobSettings Settings(TSaveMode mode, TMovType type, const QString& saveDir = "/out/") {
  JobSettings settings;
  settings.ConverterPath = "lib/ffmpeg";
  settings.WorkDir = "/work/";
  settings.SaveDir = saveDir;
  settings.SaveFileName = "movie.mp4";
  settings.MovWidth = 640;
  settings.MovHeight = 480;
  settings.SaveMode = mode;
  settings.MovType = type;
  return settings;
}

TEST(JobSettings, TheThreeCommandLinesWithEveryBlank) {
  // 65000 to 130500 ms gives -ss 65 and -t 65.5, the range's length in seconds.
  const TZoJointMovInfo a = Candidate("/video/a.mpg", 65000, 130500);
  // In joint mode the part is written to the work folder as "<index>.mpg" with MPEG-1 video and
  // MP2 sound, though the chosen type is MP4.
  EXPECT_EQ(BuildCutCommand(Settings(TSaveMode::smJoint, TMovType::mtMP4), a, 0),
            "lib/ffmpeg -y  -t 65.5  -i \"/video/a.mpg\" -async 100 -r 30  -ss 65  -s 640x480  "
            "-vcodec mpeg1video -b 2048kb -f mpeg -acodec mp2 -ac 2 -ar 48000 -ab 256kb "
            "\"/work/0.mpg\"");
  // section keeps the text before the quoted output path, which lies in a temporary folder; FLV
  // uses libmp3lame sound at 44100 Hz.
  EXPECT_EQ(BuildCutCommand(Settings(TSaveMode::smIndividually, TMovType::mtFLV,
                                     testing_support::TempFolder().Path() + "/"),
                            a, 0)
                .section(" \"", 0, 1),
            "lib/ffmpeg -y  -t 65.5  -i \"/video/a.mpg\" -async 100 -r 30  -ss 65  -vcodec flv -b "
            "2048kb -f flv -acodec libmp3lame -ac 2 -ar 44100 -ab 256kb");
  // The join reads joint.mpg from the work folder and writes SaveDir plus SaveFileName in the
  // chosen type.
  EXPECT_EQ(BuildJointCommand(Settings(TSaveMode::smJoint, TMovType::mtMP4)),
            "lib/ffmpeg -y -i \"/work/joint.mpg\" -async 100 -r 30  -s 640x480  -vcodec mpeg4 -b "
            "2048kb -f mp4 -acodec libfaac -ac 2 -ar 48000 -ab 256kb \"/out/movie.mp4\"");
}

TEST(JobSettings, IndividualOutputsAreNamedFromTheSourceAndNeverTaken) {
  testing_support::TempFolder out;
  const QString saveDir = out.Path() + "/";
  JobSettings settings = Settings(TSaveMode::smIndividually, TMovType::mtMPG, saveDir);
  const struct {
    const char* name;
    TZoJointMovInfo candidate;
    TMovType type;
    bool changeSize;
    // Worked values: 1500 to 2550 ms gives -ss 1.5 and -t 1.05, and 1 to 1002 ms gives -ss 0.001
    // and -t 1.001.
    QString ending;
  } cases[] = {
      {"from the very beginning, shortest", Candidate("/v/a.mpg", 0, 1000), TMovType::mtMPG, false,
       "-t 1  -i \"/v/a.mpg\" -async 100 -r 30  -ss 0  -vcodec mpeg1video -b 2048kb -f mpeg "
       "-acodec mp2 -ac 2 -ar 48000 -ab 256kb \"" +
           saveDir + "a.mpg\""},
      {"only the last extension is replaced", Candidate("/v/clip.part.avi", 1500, 2550),
       TMovType::mtMP4, true,
       "-t 1.05  -i \"/v/clip.part.avi\" -async 100 -r 30  -ss 1.5  -s 640x480  -vcodec mpeg4 -b "
       "2048kb -f mp4 -acodec libfaac -ac 2 -ar 48000 -ab 256kb \"" +
           saveDir + "clip.part.mp4\""},
      {"blanks, Japanese, quotes and a leading dash", Candidate("/v/-旅 \"夏\".wmv", 1, 1002),
       TMovType::mtMPG, false,
       "-t 1.001  -i \"/v/-旅 \\\"夏\\\".wmv\" -async 100 -r 30  -ss 0.001  -vcodec mpeg1video -b "
       "2048kb -f mpeg -acodec mp2 -ac 2 -ar 48000 -ab 256kb \"" +
           saveDir + "-旅 \\\"夏\\\".mpg\""},
  };
  for (const auto& c : cases) {
    settings.MovType = c.type;
    settings.ChangeSize = c.changeSize;
    // The index 3 appears nowhere in the output; the name comes from the source file alone.
    EXPECT_EQ(BuildCutCommand(settings, c.candidate, 3), "lib/ffmpeg -y  " + c.ending) << c.name;
  }

  // The second name is chosen after the first run wrote its file.
  settings.MovType = TMovType::mtMPG;
  const TZoJointMovInfo a = Candidate("/v/a.mpg", 0, 1000);
  EXPECT_TRUE(BuildCutCommand(settings, a, 0).endsWith("/a.mpg\""));
  // A different index alone does not change the name; only an existing file does.
  EXPECT_TRUE(BuildCutCommand(settings, a, 1).endsWith("/a.mpg\""));
  QFile(saveDir + "a.mpg").open(QIODevice::WriteOnly);
  // With a.mpg now present, the same call picks a(1).mpg.
  EXPECT_TRUE(BuildCutCommand(settings, a, 1).endsWith("/a(1).mpg\""));
}

}  // namespace
