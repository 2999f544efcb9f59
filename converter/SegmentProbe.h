#pragma once

#include <optional>
#include <string>

namespace converter {

// What a segmented conversion must know of its source before it starts.
struct SourceLength {
  // Seconds from the file's start time to its end, as the container tells.
  double seconds = 0;
  // The raw start times of the first video and the first audio stream (none
  // without audio): ffmpeg counts a run's clock from the earliest of the
  // streams it uses.
  double videoStart = 0;
  std::optional<double> audioStart;
};

// nullopt when the source cannot be read or has no video.
std::optional<SourceLength> ProbeSourceLength(const std::string& source);

// Whether the video's decoding times run steadily from the start of `source`
// to its end: no step back and no leap forward, as where parts with clocks
// of their own were joined (cells of a disc, cuts put end to end). Only such
// a source can be cut by time stamps found by a seek. Reads every packet.
bool HasSteadyClock(const std::string& source);

// The time of the first packet of the first stream of `path`, in seconds;
// nullopt when it cannot be read.
std::optional<double> ProbeFirstPacketTime(const std::string& path);

}  // namespace converter
