/*
 * Turns a converter progress line into whole seconds, and whole seconds into the hours, minutes
 * and seconds text shown under the queue.
 */
#include "discloom/core/ConvertProgress.h"

#include <cmath>

#include "common/ConverterProgress.h"

namespace discloom {

std::optional<qint64> ReadProgressSeconds(const QString& line) {
  const std::optional<double> seconds = common::ReadProgressTime(line);
  if (!seconds) return std::nullopt;
  // The default floating-point rounding mode rounds halves to even.
  return static_cast<qint64>(std::nearbyint(*seconds));
}

QString FormatTime(qint64 seconds) {
  const auto twoDigits = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); };
  // 3725 seconds gives 3725 / 3600 = 1, 125 / 60 = 2 and 125 % 60 = 5, so "01時間02分05秒".
  return twoDigits(seconds / 3600) + QStringLiteral("時間") + twoDigits(seconds % 3600 / 60) +
         QStringLiteral("分") + twoDigits(seconds % 3600 % 60) + QStringLiteral("秒");
}

QString SituationTextFor(qint64 seconds) {
  return FormatTime(seconds) + QStringLiteral("までの動画を変換完了");
}

}  // namespace discloom
