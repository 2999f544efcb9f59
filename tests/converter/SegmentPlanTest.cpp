// Which lines, as the front rewrites them, may be split over the cores: only
// an MPEG-1 conversion of one whole file or of a cut with a start and a
// length, whose options all mean the same for a part of the picture as for
// the whole.
#include "converter/SegmentPlan.h"

#include <gtest/gtest.h>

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

TEST(SegmentPlan, SplitsOnlyAnMpeg1ConversionOfAWholeFileOrACut) {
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
       false},
      {"editor's joint line, MPEG-1",
       "-y -i /w/joint.mpg -async 100 -r 30  -s 640x480  -vcodec "
       "mpeg1video -b 2048kb -f mpeg -acodec mp2 -ac 2 -ar 48000 -ab 256kb /o/movie.mpg",
       true},
      {"editor's joint line, MPEG-4",
       "-y -i /w/joint.mpg -async 100 -r 30  -s 640x480  -vcodec "
       "mpeg4 -b 2048kb -f mp4 -acodec libfaac -ac 2 -ar 48000 -ab 256kb /o/movie.mp4",
       false},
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
       false},
      {"editor's cut, FLV",
       "-y  -t 65.5  -i /v/a.mpg -async 100 -r 30  -ss 65  -vcodec flv "
       "-b 2048kb -f flv -acodec libmp3lame -ac 2 -ar 44100 -ab 256kb /o/a.flv",
       false},
      {"a length without a start",
       "-y  -t 65.5  -i /v/a.mpg -r 30 -vcodec mpeg1video -f mpeg /o/a.mpg", false},
      {"thumbnail", "-y -ss 5 -vframes 1 -i /v/a.mpg -f image2 /w/thumb.jpg", false},
      {"an option the parts may not share",
       "-y -i /d/VTS_01_1.VOB -vcodec mpeg1video -r 30 "
       "-g 300 -f mpeg /o/VTS_01_1.mpg",
       false},
      {"no fixed frame rate", "-y -i /d/VTS_01_1.VOB -vcodec mpeg1video -f mpeg /o/a.mpg", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<converter::SegmentableLine> line =
        converter::ReadSegmentableLine(converter::RewriteArguments(
            converter::RewriteJointJob(Words(c.line), {}), FrameOnEveryStart, SplitTitle));
    EXPECT_EQ(line.has_value(), c.splits);
  }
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
  const std::vector<std::string> sound = converter::SoundArguments(*line, 10, "pipe:3");
  EXPECT_EQ(Words("-copyts -ss 62 -i /v/a.mpg -map 0:a:0 -vn -ss 64.9995 -t 65.5"),
            std::vector<std::string>(sound.begin() + 6, sound.begin() + 18));
}

}  // namespace
