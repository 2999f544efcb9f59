/*
 * Table test of ReadProgressMilliseconds over converter status lines. The "time=" value is read as
 * seconds or as hours:minutes:seconds and rounded to whole milliseconds, with halves going to the
 * even neighbour and values past int clamped. A line gives nothing when "bitrate" in small letters
 * does not follow, when the time is unreadable, or when the frame count starts with a zero digit
 * in either case.
 */
#include "cliploom/core/JobProgress.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using cliploom::ReadProgressMilliseconds;

TEST(JobProgress, ReadsMillisecondsAndSkipsFrameZero) {
  const struct {
    QString line;
    // For example, 00:01:05.52 is 65 s plus 0.52 s, which gives 65520. 9999 hours is
    // 35,996,400,000 ms, far past int's range, so it reads as int max.
    std::optional<int> milliseconds;
  } cases[] = {
      {"frame=  123 fps= 30 q=2.0 size=  1000kB time=4.10 bitrate=2000.0kbits/s", 4100},
      {"frame=  123 fps= 30 q=2.0 size=  1000kB time=00:01:05.52 bitrate=2000.0kbits/s", 65520},
      {"time= 1.0005 bitrate=1", 1000},  // a half goes to the even neighbour
      {"time=1.0015 bitrate=1", 1002},
      {"TIME=2 BITRATE=1", std::nullopt},  // "bitrate" must be written in small letters
      {"time=100:00:00.00 bitrate=1", 360'000'000},
      {"time=9999:00:00.00 bitrate=1", std::numeric_limits<int>::max()},
      {"frame=    0 fps=0.0 q=0.0 size=       0kB time=00:00:00.00 bitrate=N/A", std::nullopt},
      {"FRAME=    0 time=3.0 bitrate=1", std::nullopt},
      {"frame=    01 time=3.0 bitrate=1", std::nullopt},
      {"frame=   10 time=3.0 bitrate=1", 3000},
      {"time=4.10", std::nullopt},  // a partial line that ends before "bitrate"
      {"time=N/A bitrate=N/A", std::nullopt},
      {"Stream mapping:", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadProgressMilliseconds(c.line), c.milliseconds) << c.line.toStdString();
}

}  // namespace
