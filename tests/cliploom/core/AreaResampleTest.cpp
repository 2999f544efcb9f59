#include "cliploom/core/AreaResample.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <algorithm>

namespace {

using cliploom::AreaAverageResample;

// The result by the stated rule, pixel by pixel over every source pixel, in
// exact fractions: the overlap of target pixel (x, y) with source pixel
// (i, j) is measured in units of 1/w' across and 1/h' down.
QImage Reference(const QImage& source, QSize size) {
  const QImage pixels = source.convertToFormat(QImage::Format_RGB32);
  const qint64 w = pixels.width(), h = pixels.height();
  const qint64 tw = size.width(), th = size.height();
  const auto overlap = [](qint64 a0, qint64 a1, qint64 b0, qint64 b1) {
    return std::max<qint64>(0, std::min(a1, b1) - std::max(a0, b0));
  };
  QImage result(size, QImage::Format_RGB32);
  for (qint64 y = 0; y < th; ++y) {
    for (qint64 x = 0; x < tw; ++x) {
      qint64 sum[3] = {0, 0, 0};
      for (qint64 j = 0; j < h; ++j) {
        const qint64 down = overlap(y * h, (y + 1) * h, j * th, (j + 1) * th);
        for (qint64 i = 0; down && i < w; ++i) {
          const qint64 area = down * overlap(x * w, (x + 1) * w, i * tw, (i + 1) * tw);
          const QRgb p = pixels.pixel(int(i), int(j));
          sum[0] += area * qRed(p);
          sum[1] += area * qGreen(p);
          sum[2] += area * qBlue(p);
        }
      }
      // Divided by sx·sy = (w/w')(h/h'), i.e. by w·h in these units; halves up.
      const qint64 whole = w * h;
      const auto value = [&](qint64 s) { return int((2 * s + whole) / (2 * whole)); };
      result.setPixel(int(x), int(y), qRgb(value(sum[0]), value(sum[1]), value(sum[2])));
    }
  }
  return result;
}

QImage RandomPicture(QRandomGenerator& random, QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) picture.setPixel(x, y, random.generate() | 0xff000000u);
  return picture;
}

TEST(AreaAverageResample, GivesTheStatedAreaAverageExactly) {
  QRandomGenerator random(20240611);
  // Shrinks, enlargements, one axis each way, primes, and the thumbnail's own.
  std::vector<std::pair<QSize, QSize>> cases = {
      {{720, 480}, {64, 43}}, {{128, 99}, {64, 50}}, {{32, 24}, {64, 48}}, {{7, 5}, {3, 11}},
      {{1, 1}, {5, 4}},       {{13, 1}, {1, 1}},     {{97, 61}, {64, 64}}, {{64, 64}, {64, 64}},
  };
  for (int i = 0; i < 24; ++i) {
    cases.push_back({{1 + int(random.bounded(90)), 1 + int(random.bounded(90))},
                     {1 + int(random.bounded(70)), 1 + int(random.bounded(70))}});
  }
  for (const auto& [from, to] : cases) {
    const QImage source = RandomPicture(random, from);
    const QImage before = source.copy();
    const QImage result = AreaAverageResample(source, to);
    ASSERT_EQ(result.size(), to);
    EXPECT_EQ(result.depth(), 24);
    EXPECT_EQ(result.convertToFormat(QImage::Format_RGB32), Reference(source, to))
        << from.width() << "x" << from.height() << " -> " << to.width() << "x" << to.height();
    EXPECT_EQ(source, before) << "the source is left as it was";
  }
}

TEST(AreaAverageResample, AnEmptyPictureOrSizeIsAnError) {
  EXPECT_THROW(AreaAverageResample(QImage(), {64, 64}), cliploom::ResampleError);
  EXPECT_THROW(AreaAverageResample(QImage(QSize(4, 0), QImage::Format_RGB32), {64, 64}),
               cliploom::ResampleError);
  const QImage one(QSize(4, 4), QImage::Format_RGB32);
  EXPECT_THROW(AreaAverageResample(one, {0, 3}), cliploom::ResampleError);
}

}  // namespace
