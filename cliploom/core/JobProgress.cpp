/*
 * Turns one converter output line into the save job's progress bar position in milliseconds,
 * skipping lines at frame 0 and lines with no readable time.
 */
#include "cliploom/core/JobProgress.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/ConverterProgress.h"

namespace cliploom {

std::optional<int> ReadProgressMilliseconds(const QString& line) {
  if (line.contains(QStringLiteral("frame=    0"), Qt::CaseInsensitive)) return std::nullopt;
  const std::optional<double> seconds = common::ReadProgressTime(line);
  if (!seconds) return std::nullopt;
  // The default floating-point rounding mode rounds halves to even.
  const double milliseconds = std::nearbyint(*seconds * 1000);
  // Clamps before the cast so a huge time cannot overflow int: 3,000,000 seconds gives 3e9 ms,
  // which becomes INT_MAX.
  return static_cast<int>(std::min(milliseconds, double{std::numeric_limits<int>::max()}));
}

}  // namespace cliploom
