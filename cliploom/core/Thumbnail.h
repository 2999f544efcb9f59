#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace cliploom {

class TzoMovieUtility;

// The size a frame of `frame` pixels takes in a box of `box` pixels with its
// proportions kept: as wide as the box, or as high when that is too high (or,
// for a frame taller than wide, the other way round). Rounded to the nearest
// integer, halves to even.
QSize FittedThumbnailSize(QSize frame, QSize box);

// The frame resampled (area averaging) to its fitted size in the box.
// Throws ResampleError for an empty frame.
QImage MakeThumbnail(const QImage& frame, int boxWidth, int boxHeight);

// A white picture of `box` with the fitted frame drawn on it: a frame wider
// than high at left 0 and top H/2 - h/2, any other at left W/2 - w/2 and top
// 0 (whole divisions). 24 bits per pixel.
QImage ThumbnailOnWhite(const QImage& frame, QSize box);

// Fills `target` (whose size is the box) with the thumbnail of the frame of
// `source` at `seconds`. Throws when no frame could be had (see
// TzoMovieUtility::GetThumbnail) and leaves `target` as it was.
void ComposeThumbnail(TzoMovieUtility& utility, QImage& target, const QString& source,
                      double seconds);

}  // namespace cliploom
