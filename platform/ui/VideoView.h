#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include "platform/media/MediaDisplay.h"

namespace platform {

// The widget a media device's picture is shown in: black, with the latest
// picture it was handed drawn into its destination rectangle. It paints in
// its own paint event; the device only hands pictures over (MediaDisplay).
class VideoView : public QWidget, public MediaDisplay {
  Q_OBJECT

 public:
  explicit VideoView(QWidget* parent = nullptr);

  void ShowPicture(const QImage& picture, const QRect& destination) override;
  QObject* DisplayObject() override { return this; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
  QRect destination_;
};

}  // namespace platform
