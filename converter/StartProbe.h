#pragma once

#include <optional>
#include <string>

#include "converter/StartPoint.h"

namespace converter {

// Learns the start point of `source` for `start` from its packets, without
// decoding a picture: reads from a little before the start to a little after
// it, and from further back until a keyframe turns up. nullopt when the
// source cannot be read or has no video.
std::optional<StartPoint> ProbeStart(const std::string& source, double start);

}  // namespace converter
