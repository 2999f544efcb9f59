/*
 * Computes the centred preview rectangle for a picture in a panel, and the seconds-based range of
 * the preview track bar.
 */
#include "cliploom/core/PreviewFit.h"

#include "cliploom/core/Rounding.h"

namespace cliploom {

QRect FittedPreviewRect(const QRect& picture, QSize panel) {
  if (picture.height() == 0 || picture.width() == 0) throw StreamError("不正なストリーム");
  const long double ratio = static_cast<long double>(picture.height()) / picture.width();
  int w = panel.width();
  // Fits the width first: a 4:3 picture in a 640x400 panel gives h = 480, too high, so h = 400 and
  // w = 400 / 0.75 ≈ 533.3, rounded to 533, at left 53.
  int h = NearestEven(panel.width() * ratio);
  if (h > panel.height()) {
    h = panel.height();
    w = NearestEven(panel.height() / ratio);
  }
  return QRect((panel.width() - w) / 2, (panel.height() - h) / 2, w, h);
}

TrackBarRange TrackBarRangeFor(int lengthMs) {
  TrackBarRange range;
  // Counts whole seconds, truncated. Marks and page are a tenth of that, so videos under 10
  // seconds get 0 for both.
  range.max = lengthMs / 1000;
  range.frequency = range.max / 10;
  range.pageSize = range.max / 10;
  return range;
}

}  // namespace cliploom
