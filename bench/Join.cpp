// bench_join TARGET FILE...: writes TARGET as the FILEs one after the other
// through JoinFiles, the step in which the editor's joint job joins its
// intermediate files, and nothing else: no application object, and linked
// to no more than that step needs, so that a whole process of it costs
// about what the step does. Used by bench/joint_job.sh.
#include <QString>
#include <QStringList>
#include <cstdio>
#include <exception>

#include "cliploom/core/FileJoin.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TARGET FILE...\n", argv[0]);
    return 2;
  }
  QStringList parts;
  for (int i = 2; i < argc; ++i) parts << QString::fromLocal8Bit(argv[i]);
  try {
    cliploom::JoinFiles(
        parts, QString::fromLocal8Bit(argv[1]), [](int) {}, [] { return false; });
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
