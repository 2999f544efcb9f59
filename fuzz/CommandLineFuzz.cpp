// Command-line text: splitting any text never crashes, and any list of paths
// written with QuotePath splits back into exactly those paths.
#include <cstdlib>

#include "fuzz/FuzzInput.h"
#include "platform/process/CommandLineText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::SplitCommandLine(
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

  QStringList paths;
  QString text = QStringLiteral("lib/ffmpeg");
  for (const std::string& part : fuzzing::SplitAtNul(data, size)) {
    const QString path = QString::fromStdString(part);
    paths << path;
    text += u' ' + platform::QuotePath(path);
  }
  if (platform::SplitCommandLine(text) != QStringList{QStringLiteral("lib/ffmpeg")} + paths)
    std::abort();
  return 0;
}
