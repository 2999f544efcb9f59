#pragma once

#include <cmath>

namespace cliploom {

// `value` rounded to the nearest integer, halves to even: nearbyint rounds
// so under the default rounding mode. Used for the sizes of the preview and
// of the thumbnails.
inline int NearestEven(long double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace cliploom
