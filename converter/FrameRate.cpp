#include "converter/FrameRate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace converter {

std::optional<FrameRate> ReadFrameRate(const std::string& text) {
  FrameRate rate;
  const char* end = text.data() + text.size();
  const std::size_t slash = text.find('/');
  const std::size_t point = text.find('.');
  const char* numberEnd = text.data() + std::min(text.size(), std::min(slash, point));
  auto [afterFrames, error] = std::from_chars(text.data(), numberEnd, rate.frames);
  if (error != std::errc() || afterFrames != numberEnd) return std::nullopt;
  if (slash != std::string::npos) {
    const auto [afterSeconds, failure] = std::from_chars(numberEnd + 1, end, rate.seconds);
    if (failure != std::errc() || afterSeconds != end) return std::nullopt;
  } else if (point != std::string::npos) {
    for (const char* digit = numberEnd + 1; digit != end; ++digit) {
      if (*digit < '0' || *digit > '9' || rate.seconds > 1'000'000) return std::nullopt;
      rate.frames = rate.frames * 10 + (*digit - '0');
      rate.seconds *= 10;
    }
  }
  if (rate.frames <= 0 || rate.seconds <= 0) return std::nullopt;
  return rate;
}

double WholeFramesBefore(double seconds, const FrameRate& rate) {
  // Frames in a step of whole microseconds.
  const std::int64_t step = rate.frames / std::gcd(rate.frames, rate.seconds * 1'000'000);
  const auto steps = static_cast<std::int64_t>(std::floor(seconds * rate.PerSecond() / step));
  if (steps <= 0) return 0;
  return static_cast<double>(steps * step * rate.seconds) / static_cast<double>(rate.frames);
}

}  // namespace converter
