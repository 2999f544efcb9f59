#include "cliploom/core/ZoJointJob.h"

#include <QDir>
#include <algorithm>
#include <limits>
#include <stdexcept>

#include "cliploom/core/FileJoin.h"
#include "cliploom/core/FolderTree.h"
#include "cliploom/core/JobProgress.h"
#include "cliploom/core/JobSettings.h"
#include "cliploom/core/JobStatusView.h"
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

TZoJointJob::TZoJointJob(QObject* parent) : QObject(parent) {
  dosCommand_.OnNewLine = [this](const QString& line, int outputType) {
    DosCommandNewLine(line, outputType);
  };
  dosCommand_.OnTerminated = [this](int exitCode) { DosCommandTerminated(exitCode); };
  dosCommand_.OnStartFailed = [this](const QString& message) { emit StartFailed(message); };
}

void TZoJointJob::SetConverterFolder(const QString& folder) {
  dosCommand_.SetProgramFolder(folder);
}

void TZoJointJob::RunJob(const TZoJointMovInfoManager& candidates, JobStatusView& view) {
  const TJobSettings& settings = candidates.Settings;
  view_ = &view;
  view.SetSaveDir(settings.SaveDir);
  view.SetFinished(false);
  view.SetOpenDirEnabled(false);
  view.ShowStatus();
  try {
    RunSteps(settings, candidates);
  } catch (const std::exception&) {
    view.SetStatus(QStringLiteral("エラーが発生しました。"));
    view.SetFinished(true);
  }
  view_ = nullptr;
}

void TZoJointJob::RunSteps(const TJobSettings& settings, const TZoJointMovInfoManager& candidates) {
  JobStatusView& view = *view_;
  if (settings.SaveMode == TSaveMode::smJoint) {
    RenewWorkFolder(settings.WorkDir);
    view.SetStatus(QStringLiteral("動画の抜き出し処理を行っています"));
    qint64 total = 0;
    if (!CutAll(settings, candidates, total)) return ReportCancelled();
    view.SetStatus(QStringLiteral("動画の結合を行っています"));
    if (!JoinIntermediates(settings, candidates.Count())) return ReportCancelled();
    view.SetStatus(QStringLiteral("結合した動画のエンコードを行っています"));
    view.SetProgressRange(0, ClampedToBar(total));
    Convert(candidates.BuildJointCommand());
    if (Cancelled()) return ReportCancelled();
    RenewWorkFolder(settings.WorkDir);
  } else {
    qint64 total = 0;
    if (!CutAll(settings, candidates, total)) return ReportCancelled();
  }
  view.ResetProgress();
  view.SetStatus(QStringLiteral("全ての処理が完了しました"));
  view.SetOpenDirEnabled(true);
  view.SetFinished(true);
}

bool TZoJointJob::CutAll(const TJobSettings& settings, const TZoJointMovInfoManager& candidates,
                         qint64& total) {
  JobStatusView& view = *view_;
  const int count = candidates.Count();
  for (int i = 0; i < count; ++i) {
    const TZoJointMovInfo& candidate = candidates.GetJointMovInfo(i);
    const qint64 length = candidate.EndPos - candidate.StartPos;
    total += length;
    view.SetProgressRange(0, ClampedToBar(length));
    view.SetStatus(ProcessingText(candidate, i, count));
    // An individual output's name is chosen now, after the earlier runs
    // have written theirs.
    Convert(candidates.BuildCutCommand(i));
    if (Cancelled()) return false;
    if (settings.SaveMode == TSaveMode::smIndividually) view.SetOpenDirEnabled(true);
  }
  return true;
}

bool TZoJointJob::JoinIntermediates(const TJobSettings& settings, int count) {
  JobStatusView& view = *view_;
  QStringList parts;
  for (int i = 0; i < count; ++i)
    parts << settings.WorkDir + QString::number(i) + QStringLiteral(".mpg");
  // The bar's range is set once joint.mpg has been made, before the first part.
  const auto starting = [&view, count](int i) {
    if (i == 0) view.SetProgressRange(0, count - 1);
    view.SetProgress(i);
  };
  return JoinFiles(parts, settings.WorkDir + QStringLiteral("joint.mpg"), starting,
                   [this] { return Cancelled(); });
}

void TZoJointJob::Convert(const QString& commandLine) {
  dosCommand_.CommandLine = commandLine;
  dosCommand_.RunAndWait();
}

void TZoJointJob::DosCommandNewLine(const QString& line, int) {
  if (!view_) return;
  if (const std::optional<int> position = ReadProgressMilliseconds(line))
    view_->SetProgress(*position);
  if (Cancelled() && dosCommand_.IsRunning()) dosCommand_.Stop();
}

void TZoJointJob::DosCommandTerminated(int exitCode) {
  if (!view_ || exitCode == 0) return;
  view_->SetStatus(Cancelled() ? QStringLiteral("キャンセルしました")
                               : QStringLiteral("処理が失敗しました"));
}

void TZoJointJob::ReportCancelled() {
  view_->SetStatus(QStringLiteral("キャンセルしました"));
  view_->SetProgress(0);
  view_->SetFinished(true);
}

bool TZoJointJob::Cancelled() const { return view_ && view_->IsCancelled(); }

}  // namespace cliploom
