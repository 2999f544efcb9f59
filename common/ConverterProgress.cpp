/*
 * Pulls the seconds out of a converter progress line. ReadProgressTime cuts the text between
 * "time=" and the next "bitrate", tries plain seconds first and then the clock form. It drops
 * results that are not finite or are too large.
 */
#include "common/ConverterProgress.h"

#include <QRegularExpression>
#include <cmath>

namespace common {
namespace {

// More seconds than this do not fit in a signed 64-bit count of milliseconds.
constexpr double kLongestTime = 9.0e15;

std::optional<double> ReadPlainSeconds(const QString& text) {
  // Accepts "83", "83.", "83.40" and ".5"; a sign, an exponent or "N/A" fails.
  static const QRegularExpression plain(QStringLiteral(R"(^\d+(\.\d*)?$|^\.\d+$)"));
  if (!plain.match(text).hasMatch()) return std::nullopt;
  return text.toDouble();
}

std::optional<double> ReadClockSeconds(const QString& text) {
  // Hours have no bound; minutes and seconds run 00 to 59. "01:02:03.50" gives 3600 + 120 + 3.5 =
  // 3723.5.
  static const QRegularExpression clock(QStringLiteral(R"(^(\d+):([0-5]\d):([0-5]\d(\.\d*)?)$)"));
  const QRegularExpressionMatch match = clock.match(text);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1).toDouble() * 3600 + match.captured(2).toDouble() * 60 +
         match.captured(3).toDouble();
}

}  // namespace

std::optional<double> ReadProgressTime(const QString& line) {
  const qsizetype mark = line.indexOf(QStringLiteral("time="), 0, Qt::CaseInsensitive);
  if (mark < 0) return std::nullopt;
  // 5 is the length of "time="; unlike that search, the search for "bitrate" is case-sensitive.
  QString rest = line.mid(mark + 5);
  const qsizetype end = rest.indexOf(QStringLiteral("bitrate"));
  if (end < 0) return std::nullopt;
  rest = rest.left(end).trimmed();

  std::optional<double> value = ReadPlainSeconds(rest);
  if (!value) value = ReadClockSeconds(rest);
  if (!value || !std::isfinite(*value) || *value > kLongestTime / 1000) return std::nullopt;
  return value;
}

}  // namespace common
