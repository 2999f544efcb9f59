/*
 * Formats millisecond times, as HH:MM:SS for display and as decimal seconds for converter command
 * lines.
 */
#include "cliploom/core/MovTime.h"

namespace cliploom {

QString FormatMovTime(qint64 ms) {
  const qint64 s = ms / 1000;
  return QString::asprintf("%.2lld:%.2lld:%.2lld", s / 3600, (s % 3600) / 60, s % 60);
}

QString SecondsText(qint64 ms) {
  QString text = QString::number(ms / 1000);
  if (ms % 1000 == 0) return text;
  // The remainder is padded to three digits before trailing zeros go, so 1050 ms gives "050", then
  // "05", then "1.05".
  QString decimals = QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
  while (decimals.endsWith(u'0')) decimals.chop(1);
  return text + u'.' + decimals;
}

}  // namespace cliploom
