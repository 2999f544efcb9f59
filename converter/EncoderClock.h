#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "converter/FrameRate.h"

namespace converter {

// ffmpeg's MPEG video encoders spend bits by a frame's time stamp as though
// their stream began at zero: a run that keeps its source's raw time stamps
// far from zero (a DVD title's later file, whose clock runs on from the files
// before it) would spend its bit rate for all the time before its first
// frame, twice or more what it is told. Such a run hands its frames and sound
// to the encoders earlier by `seconds`, a whole number of output frames
// (which keeps the frame rate conversion's slots), and its multiplexer puts
// them back on the raw clock.
struct EncoderClock {
  double seconds = 0;

  // The filters that end the picture's and begin the sound's chains.
  std::string VideoFilter() const;
  std::string AudioFilter() const;
  // The output option that puts the time stamps back.
  static constexpr std::string_view kOutputOption = "-output_ts_offset";
};

// The move for a run whose first frame lies `firstFrame` seconds into its
// raw clock, at the output frame rate `rate`; none where no whole frame fits.
std::optional<EncoderClock> EncoderClockBefore(double firstFrame, const FrameRate& rate);

}  // namespace converter
