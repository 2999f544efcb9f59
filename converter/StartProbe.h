#pragma once

#include <optional>
#include <string>

#include "converter/StartPoint.h"

namespace converter {

// Seconds before the keyframe that the second seek tries: enough for a seek
// by byte estimate, as in MPEG program streams, which have no index.
inline constexpr double kSeekMargin = 1.0;

// Learns the start point of `source` for `start` from its packets, without
// decoding a picture: reads from a little before the start to a little after
// it, and from further back until a keyframe turns up; then tries the seek
// that ffmpeg will make, first to that keyframe, then to kSeekMargin before
// it, and keeps the first that lands at or before it. nullopt when the
// source cannot be read or has no video.
std::optional<StartPoint> ProbeStart(const std::string& source, double start);

}  // namespace converter
