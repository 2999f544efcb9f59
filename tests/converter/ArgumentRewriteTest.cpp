/*
 * Checks RewriteArguments on whole command lines. "-b 2048kb" becomes "-b:v 2048k", libfaac
 * becomes aac, and "-async N" becomes an aresample audio filter. A deinterlacer and first-stream
 * maps are added where they apply. A start after the input is split into a seek before it and an
 * output start just before the frame. Lookups for start points and title spans steer the split and
 * trim.
 */
#include "converter/ArgumentRewrite.h"

#include "converter/DisplayFit.h"

#include <gtest/gtest.h>

#include "tests/converter/LineWords.h"

namespace {

using converter_tests::FrameOnEveryStart;
using converter_tests::Words;

TEST(ArgumentRewrite, RewritesEveryCommandLineOfBothPrograms) {
  // A sized picture is fitted into its size at its own shape; FLV without a
  // size gets square pixels.
  const std::string fit640 = converter::FitInto({640, 480});
  const std::string fit320 = converter::FitInto({320, 240});
  const std::string square = converter::SquarePixels();
  // Each case holds the line as the programs wrote it and the line RewriteArguments must make,
  // both split into words.
  const struct {
    std::string name;
    std::string from;
    std::string to;
  } cases[] = {
      {"joint cut",
       "-y  -t 65.5  -i /v/a.mpg -async 100 -r 30  -ss 65  -s 640x480  -vcodec mpeg1video -b "
       "2048kb "
       "-f mpeg -acodec mp2 -ac 2 -ar 48000 -ab 256kb /w/0.mpg",
       "-y -copyts -ss 62 -i /v/a.mpg -vf yadif=deint=interlaced," + fit640 +
           " -map 0:v:0? -map 0:a:0? -ss "
           "64.9995 -t 65.5 -af "
           "aresample=async=100:min_hard_comp=0.01 -r 30 -s 640x480 "
           "-vcodec "
           "mpeg1video -b:v "
           "2048k "
           "-f mpeg -acodec mp2 -ac 2 -ar 48000 -ab 256k /w/0.mpg"},
      {"individual cut, MPEG-1, no size",
       "-y  -t 1  -i /v/a.mpg -async 100 -r 30  -ss 0  -vcodec mpeg1video -b 2048kb -f mpeg "
       "-acodec mp2 -ac 2 -ar 48000 -ab 256kb /o/a.mpg",
       "-y -i /v/a.mpg -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? -ss 0 -t 1 -af "
       "aresample=async=100:min_hard_comp=0.01 -r 30 -vcodec "
       "mpeg1video -b:v 2048k -f "
       "mpeg "
       "-acodec mp2 -ac 2 -ar 48000 -ab 256k /o/a.mpg"},
      {"individual cut, FLV, no size",
       "-y  -t 65.5  -i /v/a.mpg -async 100 -r 30  -ss 65  -vcodec flv -b 2048kb -f flv "
       "-acodec libmp3lame -ac 2 -ar 44100 -ab 256kb /o/a.flv",
       "-y -copyts -ss 62 -i /v/a.mpg -vf yadif=deint=interlaced," + square +
           " -map 0:v:0? -map 0:a:0? -ss "
           "64.9995 -t 65.5 -af "
           "aresample=async=100:min_hard_comp=0.01 -r 30 -vcodec "
           "flv -b:v 2048k "
           "-f flv "
           "-acodec libmp3lame -ac 2 -ar 44100 -ab 256k /o/a.flv"},
      {"individual cut, MP4, sized",
       "-y  -t 1.05  -i /v/a.wmv -async 100 -r 30  -ss 61.234  -s 320x240  -vcodec mpeg4 -b 2048kb "
       "-f mp4 -acodec libfaac -ac 2 -ar 48000 -ab 256kb /o/a.mp4",
       "-y -copyts -ss 58.234 -i /v/a.wmv -vf yadif=deint=interlaced," + fit320 +
           " -map 0:v:0? -map 0:a:0? -ss "
           "61.2335 -t 1.05 -af "
           "aresample=async=100:min_hard_comp=0.01 -r 30 -s "
           "320x240 -vcodec "
           "mpeg4 -b:v "
           "2048k "
           "-f mp4 -acodec aac -ac 2 -ar 48000 -ab 256k /o/a.mp4"},
      {"joint run, MP4",
       "-y -i /w/joint.mpg -async 100 -r 30  -s 640x480  -vcodec mpeg4 -b 2048kb -f mp4 "
       "-acodec libfaac -ac 2 -ar 48000 -ab 256kb /o/movie.mp4",
       "-y -i /w/joint.mpg -vf yadif=deint=interlaced," + fit640 +
           " -map 0:v:0? -map 0:a:0? -af "
           "aresample=async=100:min_hard_comp=0.01 -r "
           "30 -s 640x480 "
           "-vcodec mpeg4 -b:v 2048k -f "
           "mp4 "
           "-acodec aac -ac 2 -ar 48000 -ab 256k /o/movie.mp4"},
      {"thumbnail, time after the input",
       "-y -i /v/a.mpg -ss 12.5 -vframes 1 -an -vcodec mjpeg -f mjpeg /w/thumb.jpg",
       "-y -copyts -ss 9.5 -i /v/a.mpg -map 0:v:0? -map 0:a:0? -ss 12.4995 -vframes 1 -an -vcodec "
       "mjpeg -f mjpeg -vf yadif=deint=interlaced,scale=round(iw*sar):ih,setsar=1 /w/thumb.jpg"},
      {"thumbnail, time before the input",
       "-y  -ss 12.5 -vframes 1 -i /v/a.mpg -an -vcodec mjpeg -f mjpeg /w/thumb.jpg",
       "-y -copyts -ss 9.5 -i /v/a.mpg -map 0:v:0? -map 0:a:0? -ss 12.4995 -vframes 1 -an -vcodec "
       "mjpeg -f mjpeg -vf yadif=deint=interlaced,scale=round(iw*sar):ih,setsar=1 /w/thumb.jpg"},
      {"DVD conversion",
       "-y -i /d/VTS_01_1.VOB -vcodec mpeg1video -async 1000  -r 30 -acodec mp2 -b 4096kb -ac 2 "
       "-ar 48000 -ab 256k -f mpeg /o/VTS_01_1.mpg",
       "-y -i /d/VTS_01_1.VOB -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? -vcodec "
       "mpeg1video -af "
       "aresample=async=1000:min_hard_comp=0.01 "
       "-r 30 -acodec mp2 -b:v "
       "4096k -ac 2 "
       "-ar 48000 -ab 256k -f mpeg /o/VTS_01_1.mpg"},
      {"unknown options pass in order", "-y -foo 1 -i /v/a.mpg -bar 2kb -ss 10 -baz /o/x.mpg",
       "-y -foo 1 -copyts -ss 7 -i /v/a.mpg -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? -ss "
       "9.9995 -bar 2kb -baz "
       "/o/x.mpg"},
      {"values that look like options stay values",
       "-y -i -ss -metadata title=2048kb -acodec libfaacx /o/-t.mpg",
       "-y -i -ss -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? -metadata title=2048kb "
       "-acodec libfaacx /o/-t.mpg"},
      {"options of a second output stay with it", "-i /v/a.mpg -ss 10 /o/1.mpg -ss 2 /o/2.mpg",
       "-copyts -ss 7 -i /v/a.mpg -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? -ss 9.9995 "
       "/o/1.mpg -ss 2 /o/2.mpg"},
      {"with several inputs, each keeps its own seek and the last one's stays after it",
       "-ss 8 -i /a.wav -ss 20 -i /v.mpg -t 4 /o.mpg",
       "-ss 8 -i /a.wav -i /v.mpg -vf yadif=deint=interlaced -ss 20 -t 4 /o.mpg"},
      {"the later start wins", "-ss 1 -i /v.mpg -ss 10 /o.mpg",
       "-copyts -ss 7 -i /v.mpg -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? -ss 9.9995 "
       "/o.mpg"},
      {"a start written as hours, minutes and seconds", "-i /v.mpg -ss 00:01:05.5 /o.mpg",
       "-copyts -ss 62.5 -i /v.mpg -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? -ss 65.4995 "
       "/o.mpg"},
      {"a start that is no time goes before the input as it is", "-i /v.mpg -ss 1:x /o.mpg",
       "-ss 1:x -i /v.mpg -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? /o.mpg"},
      {"a start beyond any clock stays after the input", "-i /v.mpg -ss 99999999999 /o.mpg",
       "-i /v.mpg -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? -ss 99999999999 /o.mpg"},
      {"a sized one-frame picture is fitted into its size", "-i /v.mpg -vframes 1 -s 64x48 /o.jpg",
       "-i /v.mpg -vf yadif=deint=interlaced," + converter::FitInto({64, 48}) +
           " -map 0:v:0? -map 0:a:0? -vframes 1 -s 64x48 /o.jpg"},
      {"a line that chooses its streams keeps its choice", "-i /v.mpg -map 0:a:1 /o.mpg",
       "-i /v.mpg -vf yadif=deint=interlaced -map 0:a:1 /o.mpg"},
      {"a line that deinterlaces by itself gets no second deinterlacer",
       "-i pipe:3 -map 0:v:0 -vf bwdif=mode=send_frame,scale=700:ih /o.mpg",
       "-i pipe:3 -map 0:v:0 -vf bwdif=mode=send_frame,scale=700:ih /o.mpg"},
      {"sound kept in sync joins the line's audio filters",
       "-i /v.mpg -af volume=2 -async 100 /o.mpg",
       "-i /v.mpg -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? -af "
       "volume=2,aresample=async=100:min_hard_comp=0.01 "
       "/o.mpg"},
      {"no input: only values change", "-b 10kb -ss 1", "-b:v 10k -ss 1"},
      {"a start or a length without its value stays where it is", "-i /v.mpg -t 2 -ss",
       "-i /v.mpg -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? -t 2 -ss"},
      {"found by fuzzing: a last start without its value", "-ss-i( ~ -i x -ss",
       "-ss-i( ~ -i x -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? -ss"},
      // Lines the programs never write, read by the model RewriteArguments
      // describes.
      {"an output named before the input stays there", "-y /o/first.mpg -ss 5 -i /v.mpg /o/x.mpg",
       "-y /o/first.mpg -copyts -ss 2 -i /v.mpg -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? "
       "-ss 4.9995 /o/x.mpg"},
      {"a global option after an input's option stays among them",
       "-ss 10 -re -y -i /v.mpg -vframes 1 /o.jpg",
       "-re -y -copyts -ss 7 -i /v.mpg -map 0:v:0? -map 0:a:0? -ss "
       "9.9995 -vframes 1 -vf "
       "yadif=deint=interlaced,scale=round(iw*sar):ih,setsar=1 /o.jpg"},
      {"a frame count of an earlier input moves to the first output",
       "-vframes 1 -i /a.wav -i /v.mpg /o.jpg",
       "-i /a.wav -i /v.mpg -vframes 1 -vf yadif=deint=interlaced,scale=round(iw*sar):ih,setsar=1 "
       "/o.jpg"},
      {"without an output the first streams' choice still comes", "-i /v.mpg",
       "-i /v.mpg -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0?"},
      {"what stands between two inputs belongs to the second",
       "-y -i /a.wav -ss 10 /o/a.mpg -i /v.mpg /o/b.mpg",
       "-y -i /a.wav /o/a.mpg -i /v.mpg -vf yadif=deint=interlaced -ss 10 /o/b.mpg"},
      {"the deinterlacer leads the line's own video filters", "-i /v.mpg -vf crop=8:8 /o.mpg",
       "-i /v.mpg -map 0:v:0? -map 0:a:0? -vf yadif=deint=interlaced,crop=8:8 /o.mpg"},
      {"no deinterlacer without a picture", "-i /v.mpg -vn /o.mp2",
       "-i /v.mpg -map 0:v:0? -map 0:a:0? -vn /o.mp2"},
      {"no deinterlacer on a copied picture", "-i /v.mpg -c:v copy /o.mpg",
       "-i /v.mpg -map 0:v:0? -map 0:a:0? -c:v copy /o.mpg"},
      {"no deinterlacer beside a filter graph", "-filter_complex null -i /v.mpg /o.mpg",
       "-filter_complex null -i /v.mpg -map 0:v:0? -map 0:a:0? /o.mpg"},
      {"nothing", "", ""},
  };
  // The case name is printed on failure, since all cases share one test.
  for (const auto& c : cases)
    EXPECT_EQ(converter::RewriteArguments(Words(c.from), FrameOnEveryStart), Words(c.to)) << c.name;
}

// Arguments are whole words, so quotes, newlines, backslashes and invalid UTF-8 bytes are never
// parsed or escaped.
TEST(ArgumentRewrite, ArgumentBytesPassUnchanged) {
  // Only the first streams' choice and the deinterlacer are added.
  const std::vector<std::string> arguments = {
      "-y",      "-i",         "/動画/a \"b\"\n\\c.mpg",
      "-vcodec", "mpeg1video", std::string("/o/\xff\xfe.mpg")};
  std::vector<std::string> expected = arguments;
  // Index 3 is just past the input path, where the filter and the maps go.
  expected.insert(expected.begin() + 3,
                  {"-vf", "yadif=deint=interlaced", "-map", "0:v:0?", "-map", "0:a:0?"});
  EXPECT_EQ(converter::RewriteArguments(arguments, FrameOnEveryStart), expected);
}

// The lookup returns a StartPoint. Its second field becomes the seek before the input. The output
// start is the third field plus the first, minus 0.0005. For example, {0.5, 54.033, 65.01} gives
// 65.5095, and times are rounded to whole microseconds.
TEST(ArgumentRewrite, SeeksBeforeTheInputAndStartsTheOutputJustBeforeTheFrame) {
  using converter::StartPoint;
  // A null `point` means the start point is unknown: no -copyts, and the start stays after the
  // input unchanged.
  const struct {
    const char* name;
    const char* start;
    std::optional<StartPoint> point;
    const char* to;
  } cases[] = {
      {"the clock starting late", "65", StartPoint{0.5, 54.033, 65.01},
       "-copyts -ss 54.033 -i /v/a.mpg -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? -ss "
       "65.5095 /o.mpg"},
      {"seek and output start in whole microseconds", "20.000001",
       StartPoint{0, 18.9999996, 20.0000014},
       "-copyts -ss 19 -i /v/a.mpg -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? -ss "
       "19.999501 /o.mpg"},
      {"decoding from the beginning: no seek before the input", "9.9", StartPoint{0, 0, 9.9},
       "-copyts -i /v/a.mpg -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? -ss 9.8995 /o.mpg"},
      {"start point unknown: the start stays after the input", "30", std::nullopt,
       "-i /v/a.mpg -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? -ss 30 /o.mpg"},
      {"a frame on the clock's very start: the start stays after the input", "0",
       StartPoint{0, 0, 0},
       "-i /v/a.mpg -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? -ss 0 /o.mpg"},
  };
  for (const auto& c : cases) {
    // Records every lookup call, to check that each line asks exactly once, with the input path
    // and the start as a number.
    std::vector<std::pair<std::string, double>> asked;
    const auto lookup = [&](const std::string& source, double start) {
      asked.emplace_back(source, start);
      return c.point;
    };
    EXPECT_EQ(converter::RewriteArguments(
                  Words(std::string("-i /v/a.mpg -ss ") + c.start + " /o.mpg"), lookup),
              Words(c.to))
        << c.name;
    ASSERT_EQ(asked.size(), 1u) << c.name;
    EXPECT_EQ(asked[0].first, "/v/a.mpg") << c.name;
    EXPECT_DOUBLE_EQ(asked[0].second, std::stod(c.start)) << c.name;
  }
}

// The title-span lookup may replace the input with its concat source and cut it to the span with
// trim and atrim. Each end is moved 0.0005 earlier: 10.01 becomes 10.0095 and 20.02 becomes
// 20.0195.
TEST(ArgumentRewrite, CutsAFileOfASplitTitleToItsSpan) {
  using converter::TitleSpan;
  const std::string dvdLine =
      "-y -i /d/VTS_01_2.VOB -vcodec mpeg1video -async 1000 -r 30 -acodec mp2 -f mpeg /o/2.mpg";
  // A span with no start adds only an end trim: no setpts shift and no -output_ts_offset. A null
  // span leaves the file as it stands.
  const struct {
    const char* name;
    std::string from;
    std::optional<TitleSpan> span;
    const char* to;
  } cases[] = {
      {"a middle file", dvdLine, TitleSpan{"concat:a|b|c", 10.01, 20.02},
       "-y -copyts -i concat:a|b|c -vf "
       "yadif=deint=interlaced,trim=start=10.0095:end=20.0195,setpts=PTS-round(10/TB) "
       "-map 0:v:0? -map 0:a:0? -vcodec mpeg1video -af "
       "atrim=start=10.0095:end=20.0195,asetpts=PTS-round(10/TB),aresample=async=1000:min_hard_"
       "comp=0.01 -r 30 -acodec mp2 -f mpeg -output_ts_offset 10 /o/2.mpg"},
      {"the title's first file", dvdLine, TitleSpan{"concat:b|c", std::nullopt, 20.02},
       "-y -copyts -i concat:b|c -vf yadif=deint=interlaced,trim=end=20.0195 -map 0:v:0? -map "
       "0:a:0? -vcodec mpeg1video -af atrim=end=20.0195,aresample=async=1000:min_hard_comp=0.01 "
       "-r 30 -acodec mp2 -f mpeg /o/2.mpg"},
      {"the title's last file, no sound filter of its own", "-i /d/VTS_01_2.VOB /o/2.mpg",
       TitleSpan{"concat:a|b", 10.01, std::nullopt},
       "-copyts -i concat:a|b -af atrim=start=10.0095 -vf "
       "yadif=deint=interlaced,trim=start=10.0095 -map 0:v:0? -map 0:a:0? /o/2.mpg"},
      {"a file that stands alone", "-i /d/VTS_01_2.VOB /o/2.mpg", std::nullopt,
       "-i /d/VTS_01_2.VOB -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? /o/2.mpg"},
      {"a cut keeps its own start", "-t 2 -i /d/VTS_01_2.VOB -ss 5 /o/2.mpg",
       TitleSpan{"concat:a|b", 10.01, 20.02},
       "-copyts -ss 2 -i /d/VTS_01_2.VOB -vf yadif=deint=interlaced -map 0:v:0? -map 0:a:0? -ss "
       "4.9995 -t 2 /o/2.mpg"},
  };
  // A line that already has its own start (the last case) keeps it and its VOB input, so the span
  // is not applied.
  for (const auto& c : cases) {
    std::vector<std::string> asked;
    const auto lookup = [&](const std::string& source) {
      asked.push_back(source);
      return c.span;
    };
    EXPECT_EQ(converter::RewriteArguments(Words(c.from), FrameOnEveryStart, lookup), Words(c.to))
        << c.name;
    // The span lookup may be skipped, but never asked more than once per line.
    EXPECT_LE(asked.size(), 1u) << c.name;
  }
}

}  // namespace
