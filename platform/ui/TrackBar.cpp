/*
 * Paints a QSlider as usual and then draws the SelStart..SelEnd band over its groove; each setter
 * stores its value and asks for a repaint.
 */
#include "platform/ui/TrackBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace platform {

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void TrackBar::SetSelStart(int value) {
  selStart_ = value;
  update();
}

void TrackBar::SetSelEnd(int value) {
  selEnd_ = value;
  update();
}

void TrackBar::paintEvent(QPaintEvent* event) {
  QSlider::paintEvent(event);
  // An empty or reversed range, or a slider without a span, draws no band.
  if (selEnd_ <= selStart_ || maximum() <= minimum()) return;
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect groove =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  const QRect handle =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  // Values are mapped across the groove less one handle width and shifted by half a handle, so a
  // band end sits under the handle's centre: groove from 0, 200 wide, handle 20, range 0..100,
  // value 50 gives 10 + 90 = 100.
  const int span = groove.width() - handle.width();
  const auto x = [&](int value) {
    return groove.left() + handle.width() / 2 +
           QStyle::sliderPositionFromValue(minimum(), maximum(), value, span);
  };
  QPainter painter(this);
  // The rectangle runs from two pixels above the groove's centre to two below, a band five pixels
  // high.
  painter.fillRect(QRect(QPoint(x(selStart_), groove.center().y() - 2),
                         QPoint(x(selEnd_), groove.center().y() + 2)),
                   palette().color(QPalette::Highlight));
}

}  // namespace platform
