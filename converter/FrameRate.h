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

// ffmpeg fills the output's frame slots from a source at another rate by
// carrying a state from frame to frame: how far the next frame lies from the
// next free slot, which decides whether a frame is shown twice. A part run
// starts with no such state: it puts its first frame on the nearest slot and
// shows it once. Whether that is what the single run does for a frame that
// lies `seconds` into the single run's output clock, converting from
// `source` to `output` frames a second. The single run's state at a frame
// follows from where the frame lies alone: from a source no faster than the
// output and no slower than two thirds of it, every frame moves the state
// on by the same step and a doubled frame takes it back by a slot, so that
// it stays within one slot's width. False outside those rates and close to
// the edges where a time stamp's rounding could tip it.
bool PartStartsAsTheSingleRun(double seconds, const FrameRate& output, const FrameRate& source);

}  // namespace converter
