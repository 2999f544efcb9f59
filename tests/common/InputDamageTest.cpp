/*
 * Feeds converter log lines one at a time into an InputDamageWatch and checks whether it reports
 * damaged input. Cases mix harmless warnings, progress lines and decode errors.
 */
#include "common/InputDamage.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A progress line. Where it stands among the other lines marks when the conversion has begun.
const QString kProgress = QStringLiteral(
    "frame=  120 fps=0.0 q=2.0 size=    1024kB time=00:00:04.00 bitrate=2097.2kbits/s speed=8x");

// Lines as ffmpeg 5.1 wrote them converting VOB files that were cut short
// or had garbage in the middle, and lines of clean conversions.
TEST(InputDamageWatch, SeesDecodeErrorsAfterTheConversionStarted) {
  // In the "partial first packet after a seek" case, the decode error comes before kProgress and
  // must not count. In "garbage inside", a decode error after it must count.
  const struct {
    const char* name;
    QStringList lines;
    bool damaged;
  } cases[] = {
      {"clean",
       {"[mpeg @ 0x1] VBV buffer size not set, using default size of 230KB",
        "[mpeg1video @ 0x2] warning, clipping 1 dct coefficients to -255..255",
        "[mpeg @ 0x1] start time for stream 0 is not set in estimate_timings_from_pts", kProgress,
        "video:2319kB audio:626kB subtitle:0kB other streams:0kB global headers:0kB"},
       false},
      {"partial first packet after a seek",
       {"Error while decoding stream #0:2: Invalid data found when processing input", kProgress},
       false},
      {"truncated",
       {kProgress, "[mpeg2video @ 0x3] concealing 225 DC, 225 AC, 225 MV errors in P frame",
        "[ac3 @ 0x4] incomplete frame", "trunc.vob: corrupt decoded frame in stream 2"},
       true},
      {"garbage inside",
       {kProgress, "Error while decoding stream #0:2: Error number -16976906 occurred"},
       true},
      {"corrupt frame only", {kProgress, "garbage.vob: corrupt decoded frame in stream 1"}, true},
  };
  for (const auto& c : cases) {
    // A fresh watch for each case, so nothing seen in one case carries into the next.
    common::InputDamageWatch watch;
    for (const QString& line : c.lines) watch.Feed(line);
    EXPECT_EQ(watch.Seen(), c.damaged) << c.name;
  }
}

}  // namespace
