// Both programs' progress readers on any line: they never crash, and a
// reading is a count that can be shown (DiscLoom's whole seconds as a text,
// the editor's milliseconds as a bar position).
#include <cstdlib>

#include "cliploom/core/JobProgress.h"
#include "discloom/core/ConvertProgress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString line =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (const std::optional<qint64> seconds = discloom::ReadProgressSeconds(line)) {
    if (*seconds < 0) std::abort();
    discloom::SituationTextFor(*seconds);
  }
  if (const std::optional<int> milliseconds = cliploom::ReadProgressMilliseconds(line)) {
    if (*milliseconds < 0) std::abort();
  }
  return 0;
}
