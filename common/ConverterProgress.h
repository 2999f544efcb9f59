#pragma once

#include <QString>
#include <optional>

namespace common {

// The seconds of output a converter progress line reports: the number
// between the first "time=" (any letter case) and the first "bitrate" after
// it, blanks around it allowed, as plain seconds ("83.40", as older
// converters print it) or as "HH:MM:SS.ss" (as today's ffmpeg does). Lines
// without such a number ("N/A", a negative time, other text, no "bitrate")
// give nothing; so do values too large to count in milliseconds.
std::optional<double> ReadProgressTime(const QString& line);

}  // namespace common
