#include "cliploom/core/Thumbnail.h"

#include <cmath>
#include <cstring>

#include "cliploom/core/AreaResample.h"
#include "cliploom/core/ZoMovieUtility.h"

namespace cliploom {
namespace {

// nearbyint rounds halves to even under the default rounding mode.
int NearestEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

QSize FittedThumbnailSize(QSize frame, QSize box) {
  const double w = frame.width();
  const double h = frame.height();
  if (w < h) {
    const int fitted = NearestEven((w / h) * box.height());
    if (fitted > box.width()) return {box.width(), NearestEven((h / w) * box.width())};
    return {fitted, box.height()};
  }
  const int fitted = NearestEven((h / w) * box.width());
  if (fitted > box.height()) return {NearestEven((w / h) * box.height()), box.height()};
  return {box.width(), fitted};
}

QImage MakeThumbnail(const QImage& frame, int boxWidth, int boxHeight) {
  if (frame.isNull()) throw EResampleError("no frame to make a thumbnail of");
  return AreaAverageResample(frame, FittedThumbnailSize(frame.size(), {boxWidth, boxHeight}));
}

QImage ThumbnailOnWhite(const QImage& frame, QSize box) {
  const QImage fitted = MakeThumbnail(frame, box.width(), box.height());
  QImage target(box, QImage::Format_BGR888);
  target.fill(Qt::white);
  const QPoint at = fitted.width() > fitted.height()
                        ? QPoint(0, box.height() / 2 - fitted.height() / 2)
                        : QPoint(box.width() / 2 - fitted.width() / 2, 0);
  // Both pictures have 3 bytes a pixel; the fitted one never leaves the box.
  for (int y = 0; y < fitted.height(); ++y) {
    std::memcpy(target.scanLine(at.y() + y) + at.x() * 3, fitted.constScanLine(y),
                std::size_t(fitted.width()) * 3);
  }
  return target;
}

void ComposeThumbnail(TzoMovieUtility& utility, QImage& target, const QString& source,
                      double seconds) {
  QImage frame;
  utility.GetThumbnail(source, frame, seconds);
  target = ThumbnailOnWhite(frame, target.size());
}

}  // namespace cliploom
