/*
 * Turns a video frame into a thumbnail. FittedThumbnailSize picks a size that keeps the frame's
 * proportions, MakeThumbnail area-averages the frame to that size, and ThumbnailOnWhite paints the
 * result onto a white box. ComposeThumbnail fetches the frame from the movie utility and runs that
 * chain into the caller's image.
 */
#include "cliploom/core/Thumbnail.h"

#include <QPainter>

#include "cliploom/core/AreaResample.h"
#include "cliploom/core/Rounding.h"
#include "cliploom/core/ZoMovieUtility.h"

namespace cliploom {

QSize FittedThumbnailSize(QSize frame, QSize box) {
  const double w = frame.width();
  const double h = frame.height();
  if (w < h) {
    // A frame taller than wide fits the height first: 300x400 in a 160x120 box gives 90 wide,
    // which fits, so 90x120.
    const int fitted = NearestEven((w / h) * box.height());
    if (fitted > box.width()) return {box.width(), NearestEven((h / w) * box.width())};
    return {fitted, box.height()};
  }
  // A wider or square frame fits the width first: 640x360 in a 160x120 box gives 90 high, so
  // 160x90.
  const int fitted = NearestEven((h / w) * box.width());
  if (fitted > box.height()) return {NearestEven((w / h) * box.height()), box.height()};
  return {box.width(), fitted};
}

QImage MakeThumbnail(const QImage& frame, int boxWidth, int boxHeight) {
  if (frame.isNull()) throw ResampleError("no frame to make a thumbnail of");
  return AreaAverageResample(frame, FittedThumbnailSize(frame.size(), {boxWidth, boxHeight}));
}

QImage ThumbnailOnWhite(const QImage& frame, QSize box) {
  const QImage fitted = MakeThumbnail(frame, box.width(), box.height());
  QImage target(box, QImage::Format_BGR888);
  target.fill(Qt::white);
  // The placement depends on the fitted image's own shape. For example, a 160x90 thumbnail in a
  // 160x120 box is drawn at (0, 15).
  const QPoint at = fitted.width() > fitted.height()
                        ? QPoint(0, box.height() / 2 - fitted.height() / 2)
                        : QPoint(box.width() / 2 - fitted.width() / 2, 0);
  QPainter painter(&target);
  painter.drawImage(at, fitted);
  painter.end();
  return target;
}

void ComposeThumbnail(TzoMovieUtility& utility, QImage& target, const QString& source,
                      double seconds) {
  QImage frame;
  utility.GetThumbnail(source, frame, seconds);
  // The box is target's current size, so the caller must size target before calling.
  target = ThumbnailOnWhite(frame, target.size());
}

}  // namespace cliploom
