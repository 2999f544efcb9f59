#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace converter {

// Whole microseconds as seconds in plain decimals, without trailing zeros;
// microseconds are the unit ffmpeg reads times in.
std::string FormatMicroseconds(std::int64_t microseconds);

// Seconds rounded to whole microseconds, written as FormatMicroseconds does.
std::string FormatSeconds(double seconds);

// Seconds written "S", "M:S" or "H:M:S", each with optional decimals, as
// ffmpeg takes a time; nullopt for anything else.
std::optional<double> ParseSeconds(std::string_view text);

}  // namespace converter
