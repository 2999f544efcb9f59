#pragma once

#include <cstdint>
#include <string>

namespace converter {

// Whole microseconds as seconds in plain decimals, without trailing zeros;
// microseconds are the unit ffmpeg reads times in.
std::string FormatMicroseconds(std::int64_t microseconds);

// Seconds rounded to whole microseconds, written as FormatMicroseconds does.
std::string FormatSeconds(double seconds);

}  // namespace converter
