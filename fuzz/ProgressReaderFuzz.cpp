// DiscLoom's progress reader on any line: never crashes, and a reading is a
// whole number of seconds that can be shown.
#include <cstdlib>

#include "discloom/core/ConvertProgress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString line =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::optional<qint64> seconds = discloom::ReadProgressSeconds(line);
  if (seconds) {
    if (*seconds < 0) std::abort();
    discloom::SituationTextFor(*seconds);
  }
  return 0;
}
