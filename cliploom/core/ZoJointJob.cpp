#include "cliploom/core/ZoJointJob.h"

#include <QDir>
#include <algorithm>
#include <limits>
#include <stdexcept>

#include "cliploom/core/FileJoin.h"
#include "cliploom/core/FolderTree.h"
#include "cliploom/core/JobProgress.h"
#include "cliploom/core/JobSettings.h"
#include "cliploom/core/ZoJointMovInfo.h"
#include "common/PathNames.h"
#include "platform/process/EventWait.h"

namespace cliploom {
namespace {

int ClampedToBar(qint64 value) {
  return static_cast<int>(std::min<qint64>(value, std::numeric_limits<int>::max()));
}

// Empties the working folder and makes it anew.
void RenewWorkFolder(const QString& workDir) {
  DeleteFolderTree(workDir, workDir);
  QDir().mkpath(workDir);
}

QString ProcessingText(const TZoJointMovInfo& candidate, int index, int count) {
  return common::FileNamePart(candidate.FileName) + QStringLiteral("を処理しています(") +
         QString::number(index + 1) + u'/' + QString::number(count) + u')';
}

}  // namespace

TZoJointJob::TZoJointJob(QObject* parent) : ConverterJob(parent) {
  connect(&DosCommand(), &platform::TDosCommand::OnNewLine, this, &TZoJointJob::DosCommandNewLine);
  connect(&DosCommand(), &platform::TDosCommand::OnTerminated, this,
          &TZoJointJob::DosCommandTerminated);
}

void TZoJointJob::RunJob(const TZoJointMovInfoManager& candidates) {
  const JobSettings& settings = candidates.Settings;
  running_ = true;
  cancelled_ = false;
  emit Started(settings.SaveDir);
  try {
    RunSteps(settings, candidates);
  } catch (const std::exception&) {
    emit StatusChanged(QStringLiteral("エラーが発生しました。"));
    emit Finished();
  }
  running_ = false;
}

void TZoJointJob::Cancel() { cancelled_ = true; }

void TZoJointJob::RunSteps(const JobSettings& settings, const TZoJointMovInfoManager& candidates) {
  if (settings.SaveMode == TSaveMode::smJoint) {
    RenewWorkFolder(settings.WorkDir);
    emit StatusChanged(QStringLiteral("動画の抜き出し処理を行っています"));
    qint64 total = 0;
    if (!CutAll(settings, candidates, total)) return ReportCancelled();
    emit StatusChanged(QStringLiteral("動画の結合を行っています"));
    if (!JoinIntermediates(settings, candidates.Count())) return ReportCancelled();
    emit StatusChanged(QStringLiteral("結合した動画のエンコードを行っています"));
    emit ProgressRangeChanged(0, ClampedToBar(total));
    Convert(candidates.BuildJointCommand());
    if (cancelled_) return ReportCancelled();
    RenewWorkFolder(settings.WorkDir);
  } else {
    qint64 total = 0;
    if (!CutAll(settings, candidates, total)) return ReportCancelled();
  }
  emit ProgressReset();
  emit StatusChanged(QStringLiteral("全ての処理が完了しました"));
  emit SaveDirReady();
  emit Finished();
}

bool TZoJointJob::CutAll(const JobSettings& settings, const TZoJointMovInfoManager& candidates,
                         qint64& total) {
  const int count = candidates.Count();
  for (int i = 0; i < count; ++i) {
    const TZoJointMovInfo& candidate = candidates.GetJointMovInfo(i);
    const qint64 length = candidate.EndPos - candidate.StartPos;
    total += length;
    emit ProgressRangeChanged(0, ClampedToBar(length));
    emit StatusChanged(ProcessingText(candidate, i, count));
    // An individual output's name is chosen now, after the earlier runs
    // have written theirs.
    Convert(candidates.BuildCutCommand(i));
    if (cancelled_) return false;
    if (settings.SaveMode == TSaveMode::smIndividually) emit SaveDirReady();
  }
  return true;
}

bool TZoJointJob::JoinIntermediates(const JobSettings& settings, int count) {
  QStringList parts;
  for (int i = 0; i < count; ++i)
    parts << settings.WorkDir + QString::number(i) + QStringLiteral(".mpg");
  // The bar's range is set once joint.mpg has been made, before the first part.
  const auto starting = [this, count](int i) {
    if (i == 0) emit ProgressRangeChanged(0, count - 1);
    emit ProgressChanged(i);
  };
  return JoinFiles(parts, settings.WorkDir + QStringLiteral("joint.mpg"), starting,
                   [this] { return cancelled_; });
}

void TZoJointJob::Convert(const QString& commandLine) {
  DosCommand().CommandLine = commandLine;
  DosCommand().RunAndWait();
}

void TZoJointJob::DosCommandNewLine(const QString& line, int) {
  if (!running_) return;
  if (const std::optional<int> position = ReadProgressMilliseconds(line))
    emit ProgressChanged(*position);
  if (cancelled_ && DosCommand().IsRunning()) DosCommand().Stop();
}

void TZoJointJob::DosCommandTerminated(int exitCode) {
  if (!running_ || exitCode == 0) return;
  emit StatusChanged(cancelled_ ? QStringLiteral("キャンセルしました")
                                : QStringLiteral("処理が失敗しました"));
}

void TZoJointJob::ReportCancelled() {
  emit StatusChanged(QStringLiteral("キャンセルしました"));
  emit ProgressChanged(0);
  emit Finished();
}

}  // namespace cliploom
