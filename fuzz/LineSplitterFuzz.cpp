// The line splitter on any output read in any pieces: the whole lines it
// gives do not depend on where the reads ended.
#include <cstdlib>

#include "platform/process/LineSplitter.h"

namespace {

std::vector<QString> WholeLines(const std::vector<platform::OutputLine>& lines) {
  std::vector<QString> whole;
  for (const platform::OutputLine& line : lines)
    if (line.outputType == platform::kWholeLine) whole.push_back(line.text);
  return whole;
}

void Append(std::vector<QString>& to, const std::vector<QString>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte sets the line limit, the second seeds the read sizes.
  const qsizetype limit = 4 + data[0] % 60;
  unsigned seed = data[1];
  const QByteArrayView output(reinterpret_cast<const char*>(data + 2),
                              static_cast<qsizetype>(size - 2));

  platform::LineSplitter once(limit);
  std::vector<QString> expected = WholeLines(once.Feed(output));
  Append(expected, WholeLines(once.Finish()));

  platform::LineSplitter pieces(limit);
  std::vector<QString> actual;
  for (qsizetype at = 0; at < output.size();) {
    seed = seed * 1103515245u + 12345u;
    const qsizetype length = std::min<qsizetype>(1 + (seed >> 16) % 7, output.size() - at);
    Append(actual, WholeLines(pieces.Feed(output.sliced(at, length))));
    at += length;
  }
  Append(actual, WholeLines(pieces.Finish()));
  if (actual != expected) std::abort();
  return 0;
}
