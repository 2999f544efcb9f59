// loom_bench_run "COMMAND LINE": runs one command line through the process
// runner exactly as the programs do (a relative program is found beside this
// executable, so "lib/ffmpeg" is the built front) and prints the milliseconds
// that RunAndWait took and the exit code. Used by the scripts in bench/.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "platform/process/DosCommand.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s \"command line\"\n", argv[0]);
    return 2;
  }
  platform::TDosCommand runner;
  // A start failure goes to standard error; nothing is ever asked.
  runner.OnStartFailed = [](const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
  };
  runner.CommandLine = QString::fromLocal8Bit(argv[1]);
  QElapsedTimer timer;
  timer.start();
  const int exitCode = runner.RunAndWait();
  std::printf("%lld %d\n", static_cast<long long>(timer.elapsed()), exitCode);
  return exitCode == 0 ? 0 : 1;
}
