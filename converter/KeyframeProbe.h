#pragma once

#include <optional>
#include <string>

namespace converter {

// Time of the last video keyframe of `source` whose presentation time is at
// or before `start`, both in seconds on the source's own clock (0 at the
// file's start time, as a seek counts). Reads packets only, no pictures:
// from a little before the start, then from further back until a keyframe
// turns up. nullopt when the source cannot be read, has no video, or shows
// no keyframe before the start: decoding must then begin at the beginning.
std::optional<double> LastKeyframeAtOrBefore(const std::string& source, double start);

}  // namespace converter
