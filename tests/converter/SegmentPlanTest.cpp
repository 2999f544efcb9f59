// Which lines, as the front rewrites them, may be split over the cores: only
// a conversion to MPEG-1 in a program stream, MPEG-4 in MP4 or FLV of one
// whole file or of a cut with a start and a length, whose options all mean
// the same for a part of the picture as for the whole.
#include "converter/SegmentPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "converter/ArgumentRewrite.h"
#include "converter/JointParts.h"
#include "tests/converter/LineWords.h"

namespace {

using converter_tests::FrameOnEveryStart;
using converter_tests::Words;

std::optional<converter::TitleSpan> SplitTitle(const std::string& source) {
  if (source.find("VTS_01_2") == std::string::npos) return std::nullopt;
  return converter::TitleSpan{"concat:a|b", 1200.5, 2400.5};
}

TEST(SegmentPlan, SplitsOnlyAKnownOutputOfAWholeFileOrACut) {
  const struct {
    const char* name;
    const char* line;
    bool splits;
  } cases[] = {
      {"DiscLoom",
       "-y -i /d/VTS_01_1.VOB -vcodec mpeg1video -async 1000  -r 30 -acodec mp2 "
       "-b 4096kb -ac 2 -ar 48000 -ab 256k -f mpeg /o/VTS_01_1.mpg",
       true},
      {"DiscLoom, a file of a split title",
       "-y -i /d/VTS_01_2.VOB -vcodec mpeg1video -async 1000  -r 30 -acodec mp2 -b 4096kb -ac 2 "
       "-ar 48000 -ab 256k -f mpeg /o/VTS_01_2.mpg",
       true},
      {"a file of a split title whose picture is shaped after its trim",
       "-y -i /d/VTS_01_2.VOB -vcodec mpeg1video -r 30 -s 320x240 -f mpeg /o/VTS_01_2.mpg", false},
      {"editor's joint line, MPEG-1",
       "-y -i /w/joint.mpg -async 100 -r 30  -s 640x480  -vcodec "
       "mpeg1video -b 2048kb -f mpeg -acodec mp2 -ac 2 -ar 48000 -ab 256kb /o/movie.mpg",
       true},
      {"editor's joint line, MPEG-4",
       "-y -i /w/joint.mpg -async 100 -r 30  -s 640x480  -vcodec "
       "mpeg4 -b 2048kb -f mp4 -acodec libfaac -ac 2 -ar 48000 -ab 256kb /o/movie.mp4",
       true},
      {"editor's joint line, FLV",
       "-y -i /w/joint.mpg -async 100 -r 30  -s 640x480  -vcodec "
       "flv -b 2048kb -f flv -acodec libmp3lame -ac 2 -ar 44100 -ab 256kb /o/movie.flv",
       true},
      {"editor's cut, MPEG-1",
       "-y  -t 65.5  -i /v/a.mpg -async 100 -r 30  -ss 65  -vcodec mpeg1video "
       "-b 2048kb -f mpeg -acodec mp2 -ac 2 -ar 48000 -ab 256kb /o/a.mpg",
       true},
      {"editor's cut into the joint job's work folder",
       "-y  -t 65.5  -i /v/a.mpg -async 100 -r 30  -ss 65  -s 640x480  -vcodec mpeg1video "
       "-b 2048kb -f mpeg -acodec mp2 -ac 2 -ar 48000 -ab 256kb /h/Vorneth/ClipLoom/tmp/0.mpg",
       true},
      {"editor's cut, MPEG-4",
       "-y  -t 65.5  -i /v/a.mpg -async 100 -r 30  -ss 65  -vcodec mpeg4 "
       "-b 2048kb -f mp4 -acodec libfaac -ac 2 -ar 48000 -ab 256kb /o/a.mp4",
       true},
      {"editor's cut, FLV",
       "-y  -t 65.5  -i /v/a.mpg -async 100 -r 30  -ss 65  -vcodec flv "
       "-b 2048kb -f flv -acodec libmp3lame -ac 2 -ar 44100 -ab 256kb /o/a.flv",
       true},
      {"MPEG-4 in a container the parts are not kept for",
       "-y -i /v/a.mpg -r 30 -vcodec mpeg4 -f avi /o/a.avi", false},
      {"an encoder in another's container", "-y -i /v/a.mpg -r 30 -vcodec flv -f mp4 /o/a.mp4",
       false},
      {"a length without a start",
       "-y  -t 65.5  -i /v/a.mpg -r 30 -vcodec mpeg1video -f mpeg /o/a.mpg", false},
      {"thumbnail", "-y -ss 5 -vframes 1 -i /v/a.mpg -f image2 /w/thumb.jpg", false},
      {"an option the parts may not share",
       "-y -i /d/VTS_01_1.VOB -vcodec mpeg1video -r 30 "
       "-g 300 -f mpeg /o/VTS_01_1.mpg",
       false},
      {"the source's frame rate", "-y -i /d/VTS_01_1.VOB -vcodec mpeg1video -f mpeg /o/a.mpg",
       true},
      {"DiscLoom's title, read from the disc's files",
       "-y -f mpeg -i subfile,,start,2048,end,4096,,:file:/d/a.iso -map 0:v:0 -map 0:i:0x81 "
       "-vf bwdif=mode=send_frame:parity=auto:deint=interlaced -vcodec mpeg1video -b 4096kb "
       "-async 1000 -acodec mp2 -ac 2 -ar 48000 -ab 256k -f mpeg /o/t.mpg",
       true},
      {"a title without sound",
       "-y -f mpeg -i /d/a.VOB -map 0:v:0 -vcodec mpeg1video -b 4096kb -an -f mpeg /o/t.mpg", true},
      {"two sounds",
       "-y -i /d/a.VOB -map 0:v:0 -map 0:a:0 -map 0:a:1 -vcodec mpeg1video -f mpeg /o/t.mpg",
       false},
      {"a second picture", "-y -i /d/a.VOB -map 0:v:1 -vcodec mpeg1video -f mpeg /o/t.mpg", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<converter::SegmentableLine> line =
        converter::ReadSegmentableLine(converter::RewriteArguments(
            converter::RewriteJointJob(Words(c.line), {}), FrameOnEveryStart, SplitTitle));
    EXPECT_EQ(line.has_value(), c.splits);
  }
}

TEST(SegmentPlan, ReadsTheSoundItConvertsAndTheSourceItReads) {
  const std::optional<converter::SegmentableLine> title = converter::ReadSegmentableLine(
      Words("-y -f mpeg -i pipe:3 -map 0:v:0 -map 0:i:0x81 -vcodec mpeg1video -f mpeg /o/t.mpg"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->sourceFormat, "mpeg");
  EXPECT_EQ(title->soundMap, "0:i:0x81");
  EXPECT_EQ(title->frameRate, "");
  const std::optional<converter::SegmentableLine> silent = converter::ReadSegmentableLine(
      Words("-y -i a.VOB -map 0:v:0? -map 0:a:0? -vcodec mpeg1video -an -r 30 -f mpeg /o/t.mpg"));
  ASSERT_TRUE(silent);
  EXPECT_EQ(silent->soundMap, "");
  EXPECT_EQ(silent->frameRate, "30");
}

TEST(SegmentPlan, ReadsFrameRatesAsFfmpegDoes) {
  const struct {
    const char* text;
    std::int64_t frames;
    std::int64_t seconds;
  } rates[] = {{"30", 30, 1}, {"30000/1001", 30000, 1001}, {"29.97", 2997, 100}, {"25/1", 25, 1}};
  for (const auto& rate : rates) {
    const std::optional<converter::FrameRate> read = converter::ReadFrameRate(rate.text);
    ASSERT_TRUE(read) << rate.text;
    EXPECT_EQ(read->frames, rate.frames) << rate.text;
    EXPECT_EQ(read->seconds, rate.seconds) << rate.text;
  }
  for (const char* none : {"", "0", "-25", "30/0", "ntsc", "30/1001x", "2.x"})
    EXPECT_FALSE(converter::ReadFrameRate(none)) << none;
}

// A part late in the source is put on the single run's clock less whole
// frames: its first frame lands within a step of whole-microsecond frames
// of zero, where its encoder starts counting the bits it may spend.
TEST(SegmentPlan, APartStartsNearZeroOnWholeFramesOfTheSingleRunsClock) {
  const struct {
    const char* rate;
    double framesPerStep;
  } rates[] = {{"30000/1001", 3}, {"25", 1}, {"30", 3}};
  const converter::SourceClock clock{.fileStart = 0.2, .runStart = 0.18};
  for (const auto& row : rates) {
    SCOPED_TRACE(row.rate);
    converter::SegmentableLine line;
    line.kind = converter::FindOutputKind("mpeg1video", "mpeg");
    line.source = "a.VOB";
    line.frameRate = row.rate;
    const double perSecond = converter::ReadFrameRate(row.rate)->PerSecond();
    const converter::Segment segment{.seek = 599.5, .start = 600.0, .end = std::nullopt};
    const std::vector<std::string> arguments =
        converter::VideoSegmentArguments(line, segment, clock, "pipe:3");
    // The file's start comes off the time stamps in whole ticks, the whole
    // frames as the output's start.
    const std::string& filters = *(std::find(arguments.begin(), arguments.end(), "-vf") + 1);
    EXPECT_NE(filters.find("setpts=PTS-round(0.18/TB)"), std::string::npos) << filters;
    const auto input = std::find(arguments.begin(), arguments.end(), "-i");
    const auto outputStart = std::find(input, arguments.end(), "-ss");
    ASSERT_NE(outputStart, arguments.end());
    const double moved = clock.runStart + std::stod(*(outputStart + 1));
    const double frames = (clock.fileStart + *segment.start - moved) * perSecond;
    EXPECT_GE(frames, -1e-6);
    EXPECT_LT(frames, row.framesPerStep);
    // Whole frames of the single run's clock: the distance to the frame slots
    // stays as it is.
    const double wholeFrames = (moved - clock.runStart) * perSecond;
    EXPECT_NEAR(wholeFrames, std::round(wholeFrames), 1e-6);
  }

  // A cut's start comes off whole, as the single run's encoder takes its
  // output's start: a time stamp cut down to whole ticks would move the
  // frames up to a tick, and a 29.97 to 30 conversion doubles another frame
  // for a shift of a third of that.
  converter::SegmentableLine cut;
  cut.kind = converter::FindOutputKind("mpeg1video", "mpeg");
  cut.source = "a.mpg";
  cut.frameRate = "30";
  cut.cut = converter::SegmentableLine::Cut{.seek = 10, .start = 16.048367, .length = 75};
  const std::vector<std::string> arguments =
      converter::VideoSegmentArguments(cut, {.seek = 49.96, .start = 53.5525, .end = std::nullopt},
                                       {.fileStart = 0.5, .runStart = 16.048367}, "pipe:3");
  const std::string& filters = *(std::find(arguments.begin(), arguments.end(), "-vf") + 1);
  EXPECT_EQ(filters.find("setpts"), std::string::npos) << filters;
  const auto outputStart =
      std::find(std::find(arguments.begin(), arguments.end(), "-i"), arguments.end(), "-ss");
  ASSERT_NE(outputStart, arguments.end());
  // 16.048367 and 1140 frames at 30 a second.
  EXPECT_EQ(*(outputStart + 1), "54.048367");
}

TEST(SegmentPlan, ReadsACutOnTheSourcesRawClock) {
  // The front starts the cut half a millisecond before its first frame and
  // seeks 3 s before it (FrameOnEveryStart).
  const std::optional<converter::SegmentableLine> line =
      converter::ReadSegmentableLine(converter::RewriteArguments(
          Words("-y  -t 65.5  -i /v/a.mpg -async 100 -r 30  -ss 65  -vcodec mpeg1video "
                "-b 2048kb -f mpeg -acodec mp2 -ac 2 -ar 48000 -ab 256kb /o/a.mpg"),
          FrameOnEveryStart));
  ASSERT_TRUE(line && line->cut);
  EXPECT_EQ(line->cut->seek, 62);
  EXPECT_DOUBLE_EQ(line->cut->start, 65 - converter::kBeforeFirstFrame);
  EXPECT_EQ(line->cut->length, 65.5);
  EXPECT_EQ(line->source, "/v/a.mpg");
  // The sound is cut as the line cuts it.
  const std::vector<std::string> sound = converter::SoundArguments(*line, "pipe:3");
  EXPECT_EQ(Words("-copyts -ss 62 -i /v/a.mpg -map 0:a:0 -vn -ss 64.9995 -t 65.5"),
            std::vector<std::string>(sound.begin() + 6, sound.begin() + 18));
}

TEST(SegmentPlan, ReadsASplitTitlesTrimWithTheEncodersClockMovedBack) {
  const std::optional<converter::SegmentableLine> line =
      converter::ReadSegmentableLine(converter::RewriteArguments(
          Words("-y -i /d/VTS_01_2.VOB -vcodec mpeg1video -async 1000 -r 30 -acodec mp2 "
                "-f mpeg /o/VTS_01_2.mpg"),
          FrameOnEveryStart, SplitTitle));
  ASSERT_TRUE(line && line->trim && line->trim->encoderClock);
  EXPECT_EQ(line->trim->encoderClock->seconds, 1200.5);
  // The parts move their own clocks: the picture's filters keep neither the
  // trim nor the line's move.
  EXPECT_EQ(line->videoFilters, "yadif=deint=interlaced");
  // The sound's run moves its clock as the line does and puts it back with
  // its offset.
  const std::vector<std::string> sound = converter::SoundArguments(*line, "pipe:3");
  const auto offset = std::find(sound.begin(), sound.end(), "-output_ts_offset");
  ASSERT_NE(offset, sound.end());
  EXPECT_EQ(offset[1], "1210.5");
  EXPECT_NE(std::find_if(sound.begin(), sound.end(),
                         [](const std::string& word) {
                           return word.find("asetpts=PTS-round(1200.5/TB)") != std::string::npos;
                         }),
            sound.end());
}

TEST(SegmentPlan, StartsAPartOnlyWhereTheSingleRunShowsItsFirstFrameOnce) {
  const converter::FrameRate thirty{30, 1};
  const struct {
    const char* name;
    converter::FrameRate source;
    double slot;  // where the part's first frame lies, in slots of the output
    bool starts;
  } rows[] = {
      // From 25 a second each frame lies 1.2 slots on; the single run's state
      // stays in [-0.3, 0.7) and a frame from half a slot on is shown twice.
      {"25, on a slot", {25, 1}, 300.0, true},
      {"25, 0.2 past", {25, 1}, 300.2, true},
      {"25, 0.4 past", {25, 1}, 300.4, true},
      {"25, 0.56 past: shown twice", {25, 1}, 200.56, false},
      {"25, 0.2 before", {25, 1}, 299.8, true},
      {"25, 0.4 before: 0.6 past", {25, 1}, 299.6, false},
      // From 29.97 only the frame that reaches half a slot is doubled.
      {"29.97, 0.3 past", {30000, 1001}, 1000.3, true},
      {"29.97, 0.4 before", {30000, 1001}, 999.6, true},
      {"29.97, half a slot past", {30000, 1001}, 1000.4995, false},
      {"30", {30, 1}, 77.3, true},
      // Faster sources drop frames by a state that a part cannot know, and
      // much slower ones fill several slots at once.
      {"60", {60, 1}, 300.0, false},
      {"15", {15, 1}, 300.0, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(converter::PartStartsAsTheSingleRun(row.slot / 30, thirty, row.source), row.starts)
        << row.name;
}

}  // namespace
