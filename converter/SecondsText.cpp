/*
 * Converts between seconds as numbers and the decimal or colon-separated text that ffmpeg's time
 * options take.
 */
#include "converter/SecondsText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace converter {

std::string FormatMicroseconds(std::int64_t microseconds) {
  const char* sign = microseconds < 0 ? "-" : "";
  const auto magnitude = static_cast<unsigned long long>(std::llabs(microseconds));
  char text[64];
  std::snprintf(text, sizeof text, "%s%llu.%06llu", sign, magnitude / 1000000, magnitude % 1000000);
  std::string result = text;
  // Strips trailing zeros and then a bare point. For example, 1500000 becomes "1.500000" and then
  // "1.5", and 0 becomes "0." and then "0".
  result.erase(result.find_last_not_of('0') + 1);
  if (result.back() == '.') result.pop_back();
  return result;
}

std::string FormatSeconds(double seconds) {
  return FormatMicroseconds(std::llround(seconds * 1e6));
}

std::optional<double> ParseSeconds(std::string_view text) {
  double seconds = 0;
  // Each further field multiplies the total so far by 60, so "1:30:15.5" gives 1, then 90, then
  // 5415.5. Fields are not held below 60, so "1:75" gives 135. A fourth field, an empty field, a
  // negative value or trailing characters give nullopt.
  for (int part = 0; part < 3; ++part) {
    const std::size_t colon = text.find(':');
    const std::string_view field = text.substr(0, colon);
    double value = 0;
    const auto [end, error] =
        std::from_chars(field.data(), field.data() + field.size(), value, std::chars_format::fixed);
    if (field.empty() || error != std::errc() || end != field.data() + field.size() || value < 0)
      return std::nullopt;
    seconds = seconds * 60 + value;
    if (colon == std::string_view::npos) return seconds;
    text.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

}  // namespace converter
