#pragma once

#include <QImage>
#include <QSize>
#include <stdexcept>

namespace cliploom {

// A picture that cannot be resampled: an empty source or target size.
class ResampleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Resamples `source` to `size` by area averaging, into a new picture of 24
// bits per pixel (Format_BGR888); the source is left as it is. Target pixel
// (x, y) covers the source rectangle from x·sx to (x+1)·sx across and y·sy to
// (y+1)·sy down (sx = w / w', sy = h / h'); each colour value is the sum of
// the covered source values weighted by the covered share of each pixel,
// divided by sx·sy and rounded to the nearest integer, halves up. So a
// shrink averages and an enlargement repeats pixels. The arithmetic is exact
// (integers), so equal inputs give equal results on every machine.
QImage AreaAverageResample(const QImage& source, QSize size);

}  // namespace cliploom
