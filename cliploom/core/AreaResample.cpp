#include "cliploom/core/AreaResample.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace cliploom {
namespace {

// One source pixel's share of a target pixel along one axis.
struct Share {
  int index;
  std::int64_t length;
};

// Along an axis of `from` source pixels and `to` target pixels, measured in
// units of 1/`to` source pixel: source pixel i spans [i·to, (i+1)·to) and
// target pixel t spans [t·from, (t+1)·from), so every overlap is a whole
// number and the lengths of each target pixel add up to `from`.
std::vector<std::vector<Share>> SharesAlong(int from, int to) {
  std::vector<std::vector<Share>> shares(to);
  for (int t = 0; t < to; ++t) {
    const std::int64_t begin = std::int64_t(t) * from;
    const std::int64_t end = begin + from;
    for (int i = static_cast<int>(begin / to); i < from && std::int64_t(i) * to < end; ++i) {
      const std::int64_t overlap = std::min<std::int64_t>(end, std::int64_t(i + 1) * to) -
                                   std::max<std::int64_t>(begin, std::int64_t(i) * to);
      if (overlap > 0) shares[t].push_back({i, overlap});
    }
  }
  return shares;
}

}  // namespace

QImage AreaAverageResample(const QImage& source, QSize size) {
  if (source.width() < 1 || source.height() < 1) {
    throw ResampleError("area resample of an empty picture");
  }
  if (size.width() < 1 || size.height() < 1) {
    throw ResampleError("area resample to an empty size");
  }
  const QImage pixels = source.convertToFormat(QImage::Format_BGR888);
  const int w = pixels.width();
  const int h = pixels.height();
  const auto across = SharesAlong(w, size.width());
  const auto down = SharesAlong(h, size.height());
  // Every target pixel's weights add up to w·h.
  const std::int64_t area = std::int64_t(w) * h;

  QImage result(size, QImage::Format_BGR888);
  std::vector<std::int64_t> row(std::size_t(w) * 3);
  for (int y = 0; y < size.height(); ++y) {
    // The covered source rows, weighted by their share, summed per column.
    std::fill(row.begin(), row.end(), 0);
    for (const Share& r : down[y]) {
      const uchar* line = pixels.constScanLine(r.index);
      for (int i = 0; i < w * 3; ++i) row[i] += r.length * line[i];
    }
    uchar* out = result.scanLine(y);
    for (int x = 0; x < size.width(); ++x) {
      std::int64_t sum[3] = {0, 0, 0};
      for (const Share& c : across[x]) {
        for (int k = 0; k < 3; ++k) sum[k] += c.length * row[c.index * 3 + k];
      }
      for (int k = 0; k < 3; ++k)
        out[x * 3 + k] = static_cast<uchar>((2 * sum[k] + area) / (2 * area));
    }
  }
  return result;
}

}  // namespace cliploom
