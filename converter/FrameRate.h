#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace converter {

// A frame rate as a fraction: `frames` every `seconds`.
struct FrameRate {
  std::int64_t frames = 0;
  std::int64_t seconds = 1;
  double PerSecond() const { return static_cast<double>(frames) / static_cast<double>(seconds); }
};

// "30000/1001", "25" or "29.97" (2997/100) as ffmpeg reads "-r"; nullopt when
// it is no positive rate.
std::optional<FrameRate> ReadFrameRate(const std::string& text);

// The time of a whole number of frames at `rate`, as long as it can be
// without passing `seconds`, and exact in the microseconds a time is written
// in (0 where no such number of frames fits). Moving a picture's time stamps
// by it keeps every frame at the same distance from the slots of a frame
// rate conversion to `rate`.
double WholeFramesBefore(double seconds, const FrameRate& rate);

}  // namespace converter
