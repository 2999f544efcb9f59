// bench_joint_job: the editor's joint save job, headless, for
// bench/joint_job.sh.
//
//   bench_joint_job run WORKDIR SAVEDIR NAME WIDTH HEIGHT (SOURCE START_MS END_MS)...
//     runs TZoJointJob over the candidates, joined as NAME (MPG) in SAVEDIR,
//     its intermediates in WORKDIR, through lib/ffmpeg beside this
//     executable; quiet; exit code 0 when every step succeeded.
//   bench_joint_job commands WORKDIR SAVEDIR NAME WIDTH HEIGHT (SOURCE START_MS END_MS)...
//     prints the job's command lines, the cuts first and the joint last, one
//     a line, each as the arguments the runner starts, single-quoted for the
//     shell.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <memory>

#include "cliploom/core/ZoJointJob.h"
#include "cliploom/core/ZoJointMovInfo.h"
#include "platform/process/CommandLineText.h"

namespace {

QString ShellQuoted(const QString& argument) {
  QString quoted = argument;
  quoted.replace(u'\'', QStringLiteral("'\\''"));
  return u'\'' + quoted + u'\'';
}

void PrintArguments(const QString& commandLine) {
  QStringList words;
  for (const QString& argument : platform::SplitCommandLine(commandLine))
    words << ShellQuoted(argument);
  std::printf("%s\n", words.join(u' ').toLocal8Bit().constData());
}

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s run|commands WORKDIR SAVEDIR NAME WIDTH HEIGHT "
               "(SOURCE START_MS END_MS)...\n",
               program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = application.arguments().mid(1);
  const bool run = arguments.value(0) == QStringLiteral("run");
  if ((!run && arguments.value(0) != QStringLiteral("commands")) || arguments.size() < 9 ||
      (arguments.size() - 6) % 3 != 0)
    return Usage(argv[0]);

  cliploom::TZoJointMovInfoManager candidates;
  cliploom::JobSettings& settings = candidates.Settings;
  settings.SaveMode = cliploom::TSaveMode::smJoint;
  settings.MovType = cliploom::TMovType::mtMPG;
  settings.ConverterPath = QStringLiteral("lib/ffmpeg");
  settings.WorkDir = arguments[1] + u'/';
  settings.SaveDir = arguments[2] + u'/';
  settings.SaveFileName = arguments[3];
  settings.MovWidth = arguments[4].toInt();
  settings.MovHeight = arguments[5].toInt();
  for (int i = 6; i < arguments.size(); i += 3)
    candidates.AddJointMovInfo(std::make_unique<cliploom::TZoJointMovInfo>(
        arguments[i], arguments[i + 1].toInt(), arguments[i + 2].toInt(), QImage()));

  if (!run) {
    for (int i = 0; i < candidates.Count(); ++i) PrintArguments(candidates.BuildCutCommand(i));
    PrintArguments(candidates.BuildJointCommand());
    return 0;
  }

  cliploom::TZoJointJob job;
  job.SetConverterFolder(QCoreApplication::applicationDirPath());
  bool startFailed = false;
  QObject::connect(&job, &cliploom::TZoJointJob::StartFailed, &job, [&](const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    startFailed = true;
  });
  QStringList statuses;
  QObject::connect(&job, &cliploom::TZoJointJob::StatusChanged, &job,
                   [&statuses](const QString& text) { statuses << text; });
  job.RunJob(candidates);
  const QString last = statuses.value(statuses.size() - 1);
  if (statuses.contains(QStringLiteral("処理が失敗しました")) || startFailed ||
      last != QStringLiteral("全ての処理が完了しました")) {
    std::fprintf(stderr, "the job ended with: %s\n", qPrintable(last));
    return 1;
  }
  return 0;
}
