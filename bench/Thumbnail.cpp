// bench_thumbnail CLIP SECONDS WORKDIR [REFERENCE.jpg ...]: takes the frame of
// CLIP at SECONDS through the editor's TzoMovieUtility::GetThumbnail, exactly
// as the add button does (lib/ffmpeg beside this executable, the work file in
// WORKDIR), and prints the milliseconds it took, then for each reference
// picture "same" or "differs": whether it shows the very same pixels. Used by
// bench/thumbnail.sh.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstdio>

#include "cliploom/core/ZoMovieUtility.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s CLIP SECONDS WORKDIR [REFERENCE.jpg ...]\n", argv[0]);
    return 2;
  }
  cliploom::TzoMovieUtility utility(QStringLiteral("lib/ffmpeg"), QString::fromLocal8Bit(argv[3]));
  QImage frame;
  QElapsedTimer timer;
  timer.start();
  try {
    utility.GetThumbnail(QString::fromLocal8Bit(argv[1]), frame, QByteArray(argv[2]).toDouble());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  std::printf("%lld", static_cast<long long>(timer.elapsed()));
  const QImage shown = frame.convertToFormat(QImage::Format_RGB32);
  for (int i = 4; i < argc; ++i) {
    const QImage reference =
        QImage(QString::fromLocal8Bit(argv[i])).convertToFormat(QImage::Format_RGB32);
    std::printf(" %s", !frame.isNull() && reference == shown ? "same" : "differs");
  }
  std::printf("\n");
  return frame.isNull() ? 1 : 0;
}
