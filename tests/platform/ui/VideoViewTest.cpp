/*
 * Tests VideoView, a widget that paints a picture scaled into a destination rectangle and black
 * everywhere else. Pixels are read back from grabbed images to check the black start, the
 * placement of the scaled picture and the effect of a null picture. The view also serves as its
 * own MediaDisplay object.
 */
#include "platform/ui/VideoView.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

namespace {

using platform::VideoView;

// Reads one pixel from a fresh rendering of the view.
QRgb At(VideoView& view, int x, int y) { return view.grab().toImage().pixel(x, y); }

TEST(VideoView, BlackUntilAPictureIsHandedOver) {
  VideoView view;
  view.resize(32, 24);
  for (const QPoint point : {QPoint(0, 0), QPoint(16, 12), QPoint(31, 23)}) {
    EXPECT_EQ(At(view, point.x(), point.y()), qRgb(0, 0, 0));
  }
}

TEST(VideoView, DrawsThePictureScaledIntoItsDestinationAndBlackAround) {
  VideoView view;
  view.resize(32, 24);
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(qRgb(255, 0, 0));
  // A 4 by 4 red picture is stretched over x 8 to 23 and the full height 0 to 23.
  view.ShowPicture(picture, QRect(8, 0, 16, 24));
  // x 7 and x 24 lie just outside the destination on either side and must stay black.
  EXPECT_EQ(At(view, 7, 12), qRgb(0, 0, 0));
  EXPECT_EQ(At(view, 8, 0), qRgb(255, 0, 0));
  EXPECT_EQ(At(view, 23, 23), qRgb(255, 0, 0));
  EXPECT_EQ(At(view, 24, 12), qRgb(0, 0, 0));

  // A null picture clears the view rather than keeping the previous picture.
  view.ShowPicture(QImage(), QRect(8, 0, 16, 24));
  EXPECT_EQ(At(view, 16, 12), qRgb(0, 0, 0)) << "a null picture leaves it black";
}

TEST(VideoView, IsItsOwnDisplayObject) {
  VideoView view;
  platform::MediaDisplay& display = view;
  EXPECT_EQ(display.DisplayObject(), &view);
}

}  // namespace
