#include "converter/SecondsText.h"

#include <cmath>
#include <cstdio>

namespace converter {

std::string FormatMicroseconds(std::int64_t microseconds) {
  const char* sign = microseconds < 0 ? "-" : "";
  const auto magnitude = static_cast<unsigned long long>(std::llabs(microseconds));
  char text[64];
  std::snprintf(text, sizeof text, "%s%llu.%06llu", sign, magnitude / 1000000, magnitude % 1000000);
  std::string result = text;
  result.erase(result.find_last_not_of('0') + 1);
  if (result.back() == '.') result.pop_back();
  return result;
}

std::string FormatSeconds(double seconds) {
  return FormatMicroseconds(std::llround(seconds * 1e6));
}

}  // namespace converter
