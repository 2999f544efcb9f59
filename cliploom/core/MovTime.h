#pragma once

#include <QString>
#include <QtGlobal>

namespace cliploom {

// Milliseconds as "HH:MM:SS"; each field has at least two digits and the
// hours are not limited ("100:00:00").
QString FormatMovTime(qint64 ms);

// Whole milliseconds (not negative) as seconds for a command line: a full stop before the
// decimals, no grouping, and only the decimals needed ("0", "5", "1.5",
// "1.05", "61.234").
QString SecondsText(qint64 ms);

}  // namespace cliploom
