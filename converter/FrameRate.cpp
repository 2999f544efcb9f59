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

bool PartStartsAsTheSingleRun(double seconds, const FrameRate& output, const FrameRate& source) {
  // How close to an edge of the state's range a frame may lie, in slots.
  constexpr double kMargin = 0.002;
  // Slots per source frame.
  const double step = output.PerSecond() / source.PerSecond();
  if (step < 1 - 1e-9 || step > 1.5 + 1e-9) return false;
  // The single run shows a frame twice when it lies half a slot or more
  // past the next free slot; the next frame then lies one slot less far.
  // The state therefore stays in [step - 1.5, step - 0.5).
  const double lowest = step - 1.5;
  const double slot = seconds * output.PerSecond();
  const double state = slot - std::floor(slot - lowest);
  // The part shows the frame once on the nearest slot: the single run's
  // state there must be below half a slot, where the frame is shown once.
  return state >= lowest + kMargin && state < 0.5 - kMargin && state >= -0.5 + kMargin;
}

}  // namespace converter
