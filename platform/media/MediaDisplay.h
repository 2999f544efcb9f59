#pragma once

#include <QImage>
#include <QRect>

class QObject;

namespace platform {

// Where a media device's picture is shown. The device never paints: on the
// GUI thread it hands each new picture over, and the display keeps the latest
// one and paints it in its own paint event. platform::VideoView (platform/ui)
// is the widget that does so; this interface keeps the media library and the
// players above it free of widgets.
class MediaDisplay {
 public:
  // Shows `picture` scaled into `destination` (left, top, width, height
  // inside the display), black around it; a null picture leaves it all black.
  virtual void ShowPicture(const QImage& picture, const QRect& destination) = 0;
  // The object the display is: connections to it end when it is destroyed,
  // and its `destroyed` signal tells a player that the display has gone.
  virtual QObject* DisplayObject() = 0;

 protected:
  ~MediaDisplay() = default;
};

}  // namespace platform
