#include "platform/ui/VideoView.h"

#include <QPainter>

namespace platform {

VideoView::VideoView(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted below: black, then the picture.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoView::ShowPicture(const QImage& picture, const QRect& destination) {
  picture_ = picture;
  destination_ = destination;
  update();
}

void VideoView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (!picture_.isNull()) painter.drawImage(destination_, picture_);
}

}  // namespace platform
