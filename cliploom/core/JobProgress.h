#pragma once

#include <QString>
#include <optional>

namespace cliploom {

// The position a save job's progress bar takes from a converter output line:
// the milliseconds of output the line reports (see common::ReadProgressTime),
// halves rounded to even, never more than the bar can count. Lines that
// report frame 0 ("frame=    0", any letter case) give nothing, nor do lines
// without a readable time.
std::optional<int> ReadProgressMilliseconds(const QString& line);

}  // namespace cliploom
